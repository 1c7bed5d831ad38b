// The device: vibration, the system's memory size, opening a web address with the system's handler, and
// the request to quit.
#pragma once

#include "platform/engine/world.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace df {

class Device final : public WorldSystem {
public:
    // Starts `program` with `arguments` (argv[1..]) without a shell; false when it could not be started.
    using Launcher = std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;
    static constexpr const char* kOpener = "xdg-open";

    Device() = default;
    // The world's device, added on first use.
    static Device& of(World& world);

    // Headless: a log line. The window takes the pulses to rumble the gamepad.
    void vibrate();
    int pendingVibrations() const { return m_pendingVibrations; }
    int takeVibrations();

    // Megabytes of memory the system has: the override when set, else /proc/meminfo, else sysconf.
    int systemMemorySize() const;
    void overrideSystemMemorySize(std::optional<int> megabytes) { m_memoryOverride = megabytes; }

    // Opens an http or https address with the system's handler, the address passed as one argument.
    // Anything else (other schemes, no host, spaces or control characters) is refused with a log line.
    bool openURL(std::string_view address);
    // Tests replace the launcher to see the call instead of starting a program.
    void setLauncher(Launcher launcher) { m_launcher = std::move(launcher); }

    // The app loop ends the run at the end of the frame in which this was asked.
    void quit();
    bool quitRequested() const { return m_quitRequested; }

private:
    int m_pendingVibrations = 0;
    std::optional<int> m_memoryOverride;
    Launcher m_launcher;
    bool m_quitRequested = false;
};

// True for "http://host..." and "https://host..." (scheme in any case) made of printable characters
// without spaces.
bool isOpenableAddress(std::string_view address);

// Starts a program found on PATH with posix_spawnp, not waiting for it (it is reaped by a later call).
// The default launcher.
bool spawnDetached(const std::string& program, const std::vector<std::string>& arguments);

} // namespace df
