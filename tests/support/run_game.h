// Runs the dropfront executable as a player or a bot would, with its output and exit code.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace df::test {

struct GameRun {
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

// The log folder ($XDG_STATE_HOME) of the games this test process runs: under the temporary folder, never the
// real home, and removed when the process ends.
inline const std::filesystem::path& gameStateHome() {
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("dropfront-state-" + std::to_string(::getpid()));
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

// `environment` goes before the executable on the shell's command line (e.g. "env DISPLAY=:9"); it may set
// XDG_STATE_HOME itself.
inline GameRun runGame(const std::string& arguments, const std::string& environment = "") {
    GameRun run;
    const std::string command = "XDG_STATE_HOME='" + gameStateHome().string() + "' " + environment + " " +
                                std::string(DF_EXECUTABLE) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) run.output += buffer.data();
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace df::test
