// The engine log: info, warning and error lines to the console, to the run's log file and to a capture buffer
// that tests read.
#pragma once

#include <cstdint>
#include <filesystem>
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
// A front-end message for the person at the terminal ("dropfront: running scene ..."): on the console even
// when it is quiet, filed and captured as info.
void notice(std::string_view text);
// A diagnostic that the game itself writes at error level (the "Uff" of every hit the player
// takes): filed and captured as an error, but on the console only when it is verbose, as it reports no fault.
void diagnosticError(std::string_view text);

// Every line written since the last clear, oldest first. Read it on the main loop while no worker thread
// can write (a navigation bake's workers are done before the bake returns).
const std::vector<LogLine>& captured();
void clearCaptured();
// True when a captured line equals text exactly.
bool contains(std::string_view text);
// How many captured lines equal text exactly.
int count(std::string_view text);

// Whether lines are echoed to stderr (on by default; tests turn it off to keep their output short).
void setEcho(bool echo);
bool echo();
// What the console shows: every line when verbose (the default), else only warnings, errors and notices.
// The log file always gets every line.
void setVerbose(bool verbose);
bool verbose();

struct FileOptions {
    std::uintmax_t maxBytes = 4u << 20; // a file that would grow past this is rotated, mid-run too
    int keep = 4;                       // earlier files kept: dropfront.log.1 (the newest) to .keep
};

// $XDG_STATE_HOME/dropfront when XDG_STATE_HOME is an absolute path, else ~/.local/state/dropfront.
std::filesystem::path defaultFileDirectory();
// Starts this run's file, directory/dropfront.log, after moving the earlier ones along (dropfront.log becomes
// dropfront.log.1, and so on; the oldest beyond `keep` is removed). Every later line is appended and flushed
// at once, so a crash loses nothing. Returns an empty string, or what failed and where; the log then goes on
// without a file.
std::string openFile(const std::filesystem::path& directory, FileOptions options = {});
void closeFile();
// The file being written, or an empty path.
std::filesystem::path filePath();

} // namespace log
} // namespace df
