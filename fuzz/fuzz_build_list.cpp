// seeds: assets/build.json
// The build list as the game reads it: the bytes as build.json, loaded as the game does at start and
// checked as `dropfront --check` does against an asset folder that holds the shipped scenes' names.
#include "fuzz_support.h"
#include "platform/engine/asset_catalog.h"
#include "platform/engine/build_list.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// A scratch asset folder: build.json (the input) and scenes/<name>.json for each shipped scene.
const fs::path& assetDir() {
    static const fs::path dir = df::fuzz::scratchDir() / "assets";
    return dir;
}

std::set<std::string>& sceneFiles() {
    static std::set<std::string> names;
    return names;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    df::fuzz::quietLog();
    std::error_code ec;
    fs::create_directories(assetDir() / "scenes", ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(DF_SOURCE_DIR) / "assets" / "scenes", ec)) {
        if (entry.path().extension() != ".json") continue;
        sceneFiles().insert(entry.path().stem().string());
        std::ofstream(assetDir() / "scenes" / entry.path().filename()) << "{}";
    }
    if (sceneFiles().empty()) {
        std::fprintf(stderr, "no scenes under %s/assets/scenes\n", DF_SOURCE_DIR);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path file = assetDir() / "build.json";
    df::fuzz::writeFile(file, data, size);

    auto list = df::loadBuildList(file);
    const std::vector<df::LoadError> checked = df::checkBuildList(assetDir());
    if (!list) {
        DF_FUZZ_CHECK(!list.errors().empty(), "a refused build list says why");
        DF_FUZZ_CHECK(!checked.empty(), "the asset check refuses what the game refuses");
        df::fuzz::forgetLog();
        return 0;
    }
    std::set<std::string> seen;
    std::size_t missing = 0;
    for (const std::string& scene : *list) {
        DF_FUZZ_CHECK(df::isAssetName(scene), "a scene name: " + scene);
        DF_FUZZ_CHECK(seen.insert(scene).second, "each scene once: " + scene);
        missing += sceneFiles().count(scene) == 0 ? 1 : 0;
    }
    // Exactly the names without a scene file are errors of the check, however they are spelt.
    DF_FUZZ_CHECK(checked.size() == missing,
                  std::to_string(checked.size()) + " check errors for " + std::to_string(missing) + " missing scenes");
    for (const df::LoadError& e : checked) DF_FUZZ_CHECK(e.location.rfind("/scenes/", 0) == 0, e.message());
    df::fuzz::forgetLog();
    return 0;
}
