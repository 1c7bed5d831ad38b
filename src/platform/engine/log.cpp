// The engine log: one process-wide sink, main loop only.
#include "platform/engine/log.h"

#include <algorithm>
#include <cstdio>

namespace df::log {
namespace {

// The capture keeps the newest lines only, so that a long soak run cannot grow it without bound.
constexpr std::size_t kCaptureLimit = 1 << 16;

struct Sink {
    std::vector<LogLine> lines;
    bool echo = true;
};

Sink& sink() {
    static Sink s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    }
    return "";
}

} // namespace

void write(LogLevel level, std::string_view text) {
    Sink& s = sink();
    if (s.echo) {
        std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    }
    if (s.lines.size() >= kCaptureLimit) {
        s.lines.erase(s.lines.begin(), s.lines.begin() + kCaptureLimit / 2);
    }
    s.lines.push_back({level, std::string(text)});
}

void info(std::string_view text) { write(LogLevel::Info, text); }
void warning(std::string_view text) { write(LogLevel::Warning, text); }
void error(std::string_view text) { write(LogLevel::Error, text); }

const std::vector<LogLine>& captured() { return sink().lines; }
void clearCaptured() { sink().lines.clear(); }

bool contains(std::string_view text) { return count(text) > 0; }

int count(std::string_view text) {
    const auto& lines = sink().lines;
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; }));
}

void setEcho(bool echo) { sink().echo = echo; }
bool echo() { return sink().echo; }

} // namespace df::log
