// The asset catalog and the check of a whole asset folder.
#include "platform/engine/asset_catalog.h"

#include "platform/engine/build_list.h"
#include "platform/engine/json_reader.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema.h"

#include <algorithm>
#include <cstdio>

namespace df {

bool isAssetName(std::string_view name) {
    return !name.empty() && name[0] != '.' && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string assetDisplayName(const std::filesystem::path& assetDir, const std::filesystem::path& relative) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(assetDir, ec).lexically_normal();
    if (dir.filename().empty()) dir = dir.parent_path();
    return (dir.filename() / relative).generic_string();
}

void AssetCheck::add(LoadError error) {
    if (std::find(m_errors.begin(), m_errors.end(), error) == m_errors.end()) m_errors.push_back(std::move(error));
}

void AssetCheck::add(const std::vector<LoadError>& errors) {
    for (const LoadError& e : errors) add(e);
}

AssetCatalog::Exists AssetCatalog::filesIn(std::string folder, std::string extension) {
    return [folder = std::move(folder), extension = std::move(extension)](const std::filesystem::path& assetDir,
                                                                          std::string_view name) {
        std::error_code ec;
        return isAssetName(name) &&
               std::filesystem::is_regular_file(assetDir / folder / (std::string(name) + extension), ec);
    };
}

void AssetCatalog::addKind(std::string kind, Exists exists) {
    for (auto& [name, fn] : m_kinds) {
        if (name == kind) {
            fn = std::move(exists);
            return;
        }
    }
    m_kinds.emplace_back(std::move(kind), std::move(exists));
}

bool AssetCatalog::hasKind(std::string_view kind) const {
    return std::any_of(m_kinds.begin(), m_kinds.end(), [&](const auto& k) { return k.first == kind; });
}

std::string AssetCatalog::kindNames() const {
    std::string out;
    for (const auto& k : m_kinds) out += (out.empty() ? "" : ", ") + k.first;
    return out.empty() ? "none" : out;
}

bool AssetCatalog::exists(const std::filesystem::path& assetDir, std::string_view kind, std::string_view name) const {
    for (const auto& [k, fn] : m_kinds) {
        if (k == kind) return fn(assetDir, name);
    }
    return false;
}

void AssetCatalog::addFolder(std::string folder, FileChecker checker) {
    for (auto& [name, fn] : m_folders) {
        if (name == folder) {
            fn = std::move(checker);
            return;
        }
    }
    m_folders.emplace_back(std::move(folder), std::move(checker));
}

const AssetCatalog::FileChecker* AssetCatalog::checker(std::string_view folder) const {
    for (const auto& [name, fn] : m_folders) {
        if (name == folder) return &fn;
    }
    return nullptr;
}

std::string AssetCatalog::folderNames() const {
    std::string out;
    for (const auto& f : m_folders) out += (out.empty() ? "" : ", ") + f.first + "/";
    return out;
}

std::vector<LoadError> checkAssets(const std::filesystem::path& assetDir, const TypeRegistry& registry,
                                   std::size_t* filesChecked) {
    if (filesChecked) *filesChecked = 0;
    std::error_code ec;
    if (!std::filesystem::is_directory(assetDir, ec))
        return {LoadError{assetDisplayName(assetDir, ""), "", "an asset folder", "nothing there"}};

    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(assetDir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(assetDir));
    }
    std::sort(files.begin(), files.end());

    AssetLibrary library(assetDir, registry);
    AssetCheck check(assetDir, registry, library);
    bool sawBuildList = false;
    for (const std::filesystem::path& relative : files) {
        if (relative == "build.json") {
            sawBuildList = true;
            check.add(checkBuildList(assetDir));
            continue;
        }
        const std::string folder = relative.parent_path().generic_string();
        if (const AssetCatalog::FileChecker* checker = registry.assets().checker(folder)) {
            (*checker)(check, relative);
        } else {
            check.add({check.displayName(relative), "",
                       "a file where the asset check looks (build.json, " + registry.assets().folderNames() + ")",
                       folder.empty() ? std::string("one at the top of the asset folder") : "one in " + folder + "/"});
        }
    }
    if (!sawBuildList) check.add({check.displayName("build.json"), "", "the build list", "nothing there"});
    if (filesChecked) *filesChecked = files.size();
    return check.errors();
}

int runAssetCheck(const std::filesystem::path& assetDir, const TypeRegistry& registry) {
    std::size_t files = 0;
    const std::vector<LoadError> errors = checkAssets(assetDir, registry, &files);
    for (const LoadError& e : errors) std::fprintf(stderr, "%s\n", e.message().c_str());
    if (!errors.empty()) return 1;
    std::printf("assets ok: %zu files\n", files);
    return 0;
}

} // namespace df
