// Starting a private Xvfb for tests when the session has no display of its own.
#include "support/display.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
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

// Starts Xvfb on a display number it picks itself; it writes that number to the pipe once it accepts
// clients, which a socket on disk does not yet mean.
bool start(std::string& reason) {
    if (const char* display = std::getenv("DISPLAY"); display && *display) return true;
    std::string xvfb;
    if (!findXvfb(xvfb)) {
        reason = "no display: DISPLAY is unset and Xvfb is not installed";
        return false;
    }
    int ready[2];
    if (pipe(ready) != 0) {
        reason = "no display: cannot make a pipe for Xvfb";
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(ready[0]);
        close(ready[1]);
        reason = "no display: cannot start Xvfb";
        return false;
    }
    if (pid == 0) {
        // The server goes with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(ready[0]);
        // Keep the server's chatter out of the test output.
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        const std::string fd = std::to_string(ready[1]);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    // Up to ten seconds for the server to come up, read a digit at a time until its newline.
    while (poll(&wait, 1, 10000) > 0) {
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(ready[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        if (waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        reason = "no display: Xvfb would not start";
        return false;
    }
    g_server = pid;
    std::atexit(stopServer);
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return true;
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

std::unique_ptr<Window> openHiddenWindow(glm::ivec2 size, std::string& reason) {
    if (!displayAvailable(&reason)) return nullptr;
    return Window::open(WindowOptions{.size = size, .vsync = false, .hidden = true}, reason);
}

} // namespace df::test
