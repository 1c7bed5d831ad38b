// The engine log: one process-wide sink feeding the console, the run's rotated log file and the capture.
// Lines come from the main loop, and now and then from a navigation bake's worker threads, so the sink locks.
#include "platform/engine/log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <system_error>

namespace df::log {
namespace {

namespace fs = std::filesystem;

// The capture keeps the newest lines only, so that a long soak run cannot grow it without bound.
constexpr std::size_t kCaptureLimit = 1 << 16;
constexpr const char* kFileName = "dropfront.log";

// Plain lines show on a quiet console when they are warnings or errors; notices always; the game's own
// error-level diagnostics only when verbose.
enum class Kind { Plain, Notice, Diagnostic };

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct Sink {
    std::mutex mutex;
    std::vector<LogLine> lines;
    bool echo = true;
    bool verbose = true;
    std::unique_ptr<std::FILE, CloseFile> file;
    fs::path directory;
    FileOptions options;
    std::uintmax_t fileBytes = 0;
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

fs::path numbered(const fs::path& base, int n) { return base.string() + "." + std::to_string(n); }

// dropfront.log.(keep-1) -> .keep, ..., dropfront.log -> .1; whatever was at .keep is gone.
void rotate(const fs::path& directory, int keep) {
    const fs::path base = directory / kFileName;
    std::error_code ec;
    if (keep <= 0) {
        fs::remove(base, ec);
        return;
    }
    fs::remove(numbered(base, keep), ec);
    for (int n = keep - 1; n >= 1; --n) {
        if (fs::exists(numbered(base, n), ec)) fs::rename(numbered(base, n), numbered(base, n + 1), ec);
    }
    if (fs::exists(base, ec)) fs::rename(base, numbered(base, 1), ec);
}

// "2026-05-04 13:02:07.250" in local time; `withDate` false leaves the date out.
std::string timestamp(bool withDate) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[40];
    const std::size_t used = std::strftime(text, sizeof text, withDate ? "%Y-%m-%d %H:%M:%S" : "%H:%M:%S", &local);
    std::snprintf(text + used, sizeof text - used, ".%03d", static_cast<int>(millis));
    return text;
}

// Opens a fresh dropfront.log in s.directory after rotating; the error text, or empty.
std::string startFile(Sink& s, std::string_view firstLine) {
    s.file.reset();
    rotate(s.directory, s.options.keep);
    const fs::path path = s.directory / kFileName;
    s.file.reset(std::fopen(path.c_str(), "w"));
    if (!s.file) return "cannot open the log file " + path.string() + ": " + std::strerror(errno);
    s.fileBytes = 0;
    const std::string header = timestamp(true) + " " + std::string(firstLine) + "\n";
    if (std::fputs(header.c_str(), s.file.get()) == EOF || std::fflush(s.file.get()) != 0) {
        s.file.reset();
        return "cannot write the log file " + path.string() + ": " + std::strerror(errno);
    }
    s.fileBytes = header.size();
    return {};
}

// Appends one line, rotating first when it would take the file past its cap; the error text, or empty.
std::string fileLine(Sink& s, LogLevel level, std::string_view text) {
    std::string line = timestamp(false) + " " + prefix(level);
    line.append(text);
    line += '\n';
    if (s.fileBytes > 0 && s.fileBytes + line.size() > s.options.maxBytes) {
        const std::string failed = startFile(s, "dropfront log, continued from " + std::string(kFileName) + ".1");
        if (!failed.empty()) return failed;
    }
    if (std::fputs(line.c_str(), s.file.get()) == EOF || std::fflush(s.file.get()) != 0) {
        s.file.reset();
        return "cannot write the log file " + (s.directory / kFileName).string() + ": " + std::strerror(errno);
    }
    s.fileBytes += line.size();
    return {};
}

void put(LogLevel level, std::string_view text, Kind kind) {
    Sink& s = sink();
    std::string fileFailed;
    {
        const std::lock_guard lock(s.mutex);
        const bool console =
            s.echo && (s.verbose || kind == Kind::Notice || (kind == Kind::Plain && level != LogLevel::Info));
        if (console) std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
        if (s.file) fileFailed = fileLine(s, level, text);
        if (s.lines.size() >= kCaptureLimit) {
            s.lines.erase(s.lines.begin(), s.lines.begin() + kCaptureLimit / 2);
        }
        s.lines.push_back({level, std::string(text)});
    }
    // The file is closed by now, so this warning goes to the console and the capture only.
    if (!fileFailed.empty())
        put(LogLevel::Warning, "log: " + fileFailed + "; the log goes on without its file", Kind::Plain);
}

} // namespace

void write(LogLevel level, std::string_view text) { put(level, text, Kind::Plain); }

void info(std::string_view text) { write(LogLevel::Info, text); }
void warning(std::string_view text) { write(LogLevel::Warning, text); }
void error(std::string_view text) { write(LogLevel::Error, text); }
void notice(std::string_view text) { put(LogLevel::Info, text, Kind::Notice); }
void diagnosticError(std::string_view text) { put(LogLevel::Error, text, Kind::Diagnostic); }

const std::vector<LogLine>& captured() { return sink().lines; }
void clearCaptured() {
    const std::lock_guard lock(sink().mutex);
    sink().lines.clear();
}

bool contains(std::string_view text) { return count(text) > 0; }

int count(std::string_view text) {
    const std::lock_guard lock(sink().mutex);
    const auto& lines = sink().lines;
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; }));
}

void setEcho(bool echo) { sink().echo = echo; }
bool echo() { return sink().echo; }
void setVerbose(bool verbose) { sink().verbose = verbose; }
bool verbose() { return sink().verbose; }

fs::path defaultFileDirectory() {
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "dropfront";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "state" / "dropfront";
    return fs::temp_directory_path() / "dropfront";
}

std::string openFile(const fs::path& directory, FileOptions options) {
    Sink& s = sink();
    const std::lock_guard lock(s.mutex);
    s.file.reset();
    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) return "cannot create the log folder " + directory.string() + ": " + ec.message();
    s.directory = directory;
    s.options = options;
    return startFile(s, "dropfront log");
}

void closeFile() {
    const std::lock_guard lock(sink().mutex);
    sink().file.reset();
}

fs::path filePath() {
    Sink& s = sink();
    const std::lock_guard lock(s.mutex);
    return s.file ? s.directory / kFileName : fs::path();
}

} // namespace df::log
