// The device: vibration as state, memory size from the system, addresses opened without a shell.
#include "platform/services/device.h"

#include "platform/engine/log.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

// Vibrations and the quit request are only recorded here, for other code to read later. openURL
// checks an address with isOpenableAddress before passing it to the launcher that was set, or to
// spawnDetached when there is none. The memory size falls through from the override to
// /proc/meminfo to sysconf, and is 0 when none of them answers. POSIX leaves it to the program to
// declare environ, which passes this process's environment on to the programs it starts.
extern char** environ;

namespace df {
namespace {

// The prefix must be given in lower case, as only the text is lowered. The cast matters: tolower
// is undefined for negative char values.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

std::optional<int> memInfoMegabytes() {
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemTotal:", 0) != 0) continue;
        // Skips the 9 characters of "MemTotal:". The number is in kilobytes, so 16384000 gives
        // 16000.
        std::istringstream fields(line.substr(9));
        long long kilobytes = 0;
        if (fields >> kilobytes && kilobytes > 0) return static_cast<int>(kilobytes / 1024);
    }
    return std::nullopt;
}

} // namespace

Device& Device::of(World& world) {
    if (Device* existing = world.system<Device>()) return *existing;
    return world.addSystem<Device>();
}

void Device::vibrate() {
    ++m_pendingVibrations;
    log::info("device: vibrate");
}

// Reading also clears: after three vibrate calls this returns 3, then 0.
int Device::takeVibrations() {
    const int n = m_pendingVibrations;
    m_pendingVibrations = 0;
    return n;
}

int Device::systemMemorySize() const {
    if (m_memoryOverride) return *m_memoryOverride;
    if (const auto fromProc = memInfoMegabytes()) return *fromProc;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying, so the byte count fits even where long has 32 bits: 4194304
    // pages of 4096 bytes give 16384.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024LL * 1024LL));
}

bool isOpenableAddress(std::string_view address) {
    std::size_t hostStart = 0;
    if (startsWithNoCase(address, "https://")) {
        hostStart = 8;
    } else if (startsWithNoCase(address, "http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    if (hostStart >= address.size() || address[hostStart] == '/') return false;
    return std::all_of(address.begin(), address.end(), [](char c) {
        // As unsigned values, bytes of UTF-8 text lie above 0x7f and pass; as negative chars they
        // would fail the comparison.
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u != 0x7f;
    });
}

bool spawnDetached(const std::string& program, const std::vector<std::string>& arguments) {
    // The pointers borrow the callers' strings, which outlive the spawn call. By convention argv
    // starts with the program's name and ends with a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Openers started earlier have usually handed their address over and exited: reap them without
    // waiting, so that none lingers and no frame stalls on one.
    static std::vector<pid_t> started;
    std::erase_if(started, [](pid_t child) {
        int status = 0;
        // 0 means the child is still running and stays listed; its pid (now reaped) or -1 (nothing
        // to wait for) removes it.
        return waitpid(child, &status, WNOHANG) != 0;
    });
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    started.push_back(pid);
    return true;
}

bool Device::openURL(std::string_view address) {
    const std::string text(address);
    if (!isOpenableAddress(address)) {
        log::warning("device: refused to open \"" + text + "\": only http and https addresses are opened");
        return false;
    }
    log::info("device: open \"" + text + "\"");
    // The conditional yields a temporary Launcher, which the reference keeps alive until the
    // function returns.
    const Launcher& launch = m_launcher ? m_launcher : Launcher(spawnDetached);
    if (!launch(kOpener, {text})) {
        log::warning("device: " + std::string(kOpener) + " could not open \"" + text + "\"");
        return false;
    }
    return true;
}

void Device::quit() {
    log::info("device: quit requested");
    m_quitRequested = true;
}

} // namespace df
