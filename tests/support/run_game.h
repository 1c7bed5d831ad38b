// Runs the dropfront executable as a player or a bot would, with its output and exit code.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace df::test {

struct GameRun {
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

// `environment` goes before the executable on the shell's command line (e.g. "env DISPLAY=:9").
inline GameRun runGame(const std::string& arguments, const std::string& environment = "") {
    GameRun run;
    const std::string command = environment + " " + std::string(DF_EXECUTABLE) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) run.output += buffer.data();
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace df::test
