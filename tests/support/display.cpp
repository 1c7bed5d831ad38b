// Starting a private Xvfb for tests when the session has no display of its own.
#include "support/display.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace df::test {
namespace {

pid_t g_server = 0;

void stopServer() {
    if (g_server > 0) {
        kill(g_server, SIGTERM);
        waitpid(g_server, nullptr, 0);
        g_server = 0;
    }
}

bool findXvfb(std::string& path) {
    const char* envPath = std::getenv("PATH");
    std::string dirs = envPath ? envPath : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / "Xvfb";
        if (access(candidate.c_str(), X_OK) == 0) {
            path = candidate.string();
            return true;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

bool displayInUse(int n) {
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    return access(lock.c_str(), F_OK) == 0 || access(socket.c_str(), F_OK) == 0;
}

bool start(std::string& reason) {
    if (const char* display = std::getenv("DISPLAY"); display && *display) return true;
    std::string xvfb;
    if (!findXvfb(xvfb)) {
        reason = "no display: DISPLAY is unset and Xvfb is not installed";
        return false;
    }
    // Numbers well above the ones desktops and CI runners use; the process id spreads parallel runs.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int n = 100 + static_cast<int>((static_cast<unsigned>(getpid()) * 7u + static_cast<unsigned>(attempt)) % 800u);
        if (displayInUse(n)) continue;
        const std::string name = ":" + std::to_string(n);
        const pid_t pid = fork();
        if (pid < 0) {
            reason = "no display: cannot start Xvfb";
            return false;
        }
        if (pid == 0) {
            // Keep the server's chatter out of the test output.
            const int devNull = ::open("/dev/null", O_WRONLY);
            if (devNull >= 0) {
                dup2(devNull, STDOUT_FILENO);
                dup2(devNull, STDERR_FILENO);
            }
            execl(xvfb.c_str(), "Xvfb", name.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Ready once its socket exists; it gives up within a few seconds if the number was taken.
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        for (int wait = 0; wait < 100; ++wait) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) break; // it exited: try another number
            if (access(socket.c_str(), F_OK) == 0) {
                g_server = pid;
                std::atexit(stopServer);
                setenv("DISPLAY", name.c_str(), 1);
                setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    reason = "no display: Xvfb would not start";
    return false;
}

} // namespace

bool displayAvailable(std::string* reason) {
    static std::once_flag once;
    static bool available = false;
    static std::string why;
    std::call_once(once, [] { available = start(why); });
    if (!available && reason) *reason = why;
    return available;
}

} // namespace df::test
