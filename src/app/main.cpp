// dropfront: the executable's entry point. It also finds the assets of an installed game, which sit at a fixed
// place beside the program (bin/../share/dropfront/assets), so that an installed copy needs no source tree.
#include "app/app.h"
#include "app/command_line.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The installed asset folder beside the running program, when there is one: it holds a build list.
std::optional<std::filesystem::path> installedAssets() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    const std::filesystem::path assets = (program.parent_path() / DF_INSTALLED_ASSET_DIR).lexically_normal();
    if (!std::filesystem::is_regular_file(assets / "build.json", ec)) return std::nullopt;
    return assets;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = df::app::parseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "dropfront: %s\n%s", parsed.error.c_str(), df::app::usage());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(df::app::usage(), stdout);
        return 0;
    }
    // --assets wins; without it an installed game uses its own assets, and one run from its build folder the
    // folder it was built from.
    if (!parsed.options.assets) {
        if (auto installed = installedAssets()) parsed.options.assets = installed->string();
    }
    return df::app::run(parsed.options);
}
