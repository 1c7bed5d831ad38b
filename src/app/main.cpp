// dropfront: the executable's entry point.
#include "app/app.h"
#include "app/command_line.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = df::app::parseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "dropfront: %s\n%s", parsed.error.c_str(), df::app::usage());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(df::app::usage(), stdout);
        return 0;
    }
    return df::app::run(parsed.options);
}
