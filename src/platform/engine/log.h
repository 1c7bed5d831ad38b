// The engine log: info, warning and error lines to stderr and to a capture buffer that tests read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace df {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace log {

void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);

// Every line written since the last clear, oldest first.
const std::vector<LogLine>& captured();
void clearCaptured();
// True when a captured line equals text exactly.
bool contains(std::string_view text);
// How many captured lines equal text exactly.
int count(std::string_view text);

// Whether lines are echoed to stderr (on by default; tests turn it off to keep their output short).
void setEcho(bool echo);
bool echo();

} // namespace log
} // namespace df
