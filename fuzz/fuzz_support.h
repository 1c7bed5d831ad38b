// What the fuzz targets share: a quiet log, a scratch folder of their own for inputs read as files, and
// the check that turns a broken promise of a reader into a finding.
#pragma once

#include "platform/engine/log.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace df::fuzz {

// A load error is a normal outcome; a reader breaking what its header promises is a finding, reported
// like a crash so that the fuzzer keeps the input.
#define DF_FUZZ_CHECK(condition, what)                                              \
    do {                                                                            \
        if (!(condition)) ::df::fuzz::broken(#condition, what, __FILE__, __LINE__); \
    } while (false)

[[noreturn]] inline void broken(const char* condition, std::string_view what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: broken promise: %.*s (%s)\n", file, line, static_cast<int>(what.size()), what.data(),
                 condition);
    std::abort();
}

// Load errors go nowhere: not to the console (thousands a second would drown the fuzzer's own lines), and
// the capture is emptied after every input (forgetLog) so that memory stays flat. DF_FUZZ_LOG=1 in the
// environment keeps the console, to see what a target makes of one input.
inline void quietLog() {
    const char* keep = std::getenv("DF_FUZZ_LOG");
    log::setEcho(keep != nullptr && *keep != '\0' && *keep != '0');
}
inline void forgetLog() { log::clearCaptured(); }

// The process's own scratch folder, in memory when /dev/shm is there (inputs are written and removed
// thousands of times a second, and the progress store syncs every commit), removed when the process exits.
inline const std::filesystem::path& scratchDir() {
    // Never destroyed: the exit handler below is registered before this is made, so it runs after a
    // static's destructor would have.
    static const std::filesystem::path& dir = *new std::filesystem::path([] {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
        if (base.empty()) base = "/tmp";
        // A crashed run leaves its folder behind (no exit handler runs): the folders of gone processes go.
        constexpr std::string_view kPrefix = "dropfront-fuzz-";
        for (const fs::directory_entry& entry : fs::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(kPrefix, 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + kPrefix.size(), nullptr, 10);
            std::error_code ignored;
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                fs::remove_all(entry.path(), ignored);
        }
        const fs::path made = base / (std::string(kPrefix) + std::to_string(::getpid()));
        fs::remove_all(made, ec);
        fs::create_directories(made, ec);
        if (ec) {
            std::fprintf(stderr, "cannot make the scratch folder %s: %s\n", made.c_str(), ec.message().c_str());
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchDir(), ignored);
        });
        return made;
    }());
    return dir;
}

// Writes the input to `path` as it is, byte for byte.
inline void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write the input to %s\n", path.c_str());
        std::abort();
    }
}

} // namespace df::fuzz
