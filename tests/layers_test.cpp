// The layers hold: nothing under src/platform/ includes a game folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

TEST(Layers, PlatformNeverIncludesTheGame) {
    const std::filesystem::path platform = std::filesystem::path(DF_SOURCE_DIR) / "src" / "platform";
    // The folder name must stand right after the opening quote or bracket and be followed by a
    // slash, so "menus/x.h" matches while "platform/menus/x.h" does not.
    const std::regex gameInclude(R"re(#\s*include\s*["<](progress|mission|enemy|skydive|controls|scripting|menus|sound|app)/)re");
    std::vector<std::string> offenders;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(platform)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (std::regex_search(line, gameInclude))
                offenders.push_back(entry.path().string() + ":" + std::to_string(number) + ": " + line);
        }
    }
    // A folder holding no .h or .cpp files would list no offenders and pass, so at least one
    // scanned file is required.
    EXPECT_GT(files, 0u) << "the platform sources were not found under " << platform;
    // One failure per offending line, so a single run names them all.
    for (const auto& o : offenders) ADD_FAILURE() << o;
}

} // namespace
