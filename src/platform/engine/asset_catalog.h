// The asset catalog: which kinds of asset fields may name and how to tell that one exists, which folders
// under assets/ hold what and how each file there is checked; and the check of a whole asset folder.
#pragma once

#include "platform/engine/load_error.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace df {

class AssetLibrary;
class TypeRegistry;

// A name an asset can be found by: not empty, no folder separators, not starting with a dot.
bool isAssetName(std::string_view name);

// How a file is shown in errors: the asset folder's own name, then the path inside it
// ("assets/scenes/Demo.json"), whatever the folder's full path.
std::string assetDisplayName(const std::filesystem::path& assetDir, const std::filesystem::path& relative);

// What a folder's checker gets: the folder being checked, the types, a library to load scenes and
// templates through, and the list the errors go into.
class AssetCheck {
public:
    AssetCheck(std::filesystem::path assetDir, const TypeRegistry& registry, AssetLibrary& library)
        : m_assetDir(std::move(assetDir)), m_registry(&registry), m_library(&library) {}

    const std::filesystem::path& assetDir() const { return m_assetDir; }
    const TypeRegistry& registry() const { return *m_registry; }
    AssetLibrary& library() const { return *m_library; }
    std::string displayName(const std::filesystem::path& relative) const {
        return assetDisplayName(m_assetDir, relative);
    }

    // Errors met again (a broken template seen through every scene that uses it) are kept once.
    void add(LoadError error);
    void add(const std::vector<LoadError>& errors);
    const std::vector<LoadError>& errors() const { return m_errors; }

private:
    std::filesystem::path m_assetDir;
    const TypeRegistry* m_registry;
    AssetLibrary* m_library;
    std::vector<LoadError> m_errors;
};

class AssetCatalog {
public:
    // Whether an asset of a kind with this name exists under the asset folder.
    using Exists = std::function<bool(const std::filesystem::path& assetDir, std::string_view name)>;
    // Checks one file of a folder, given by its path relative to the asset folder.
    using FileChecker = std::function<void(AssetCheck& check, const std::filesystem::path& relative)>;

    // Names of this kind are the files <folder>/<name><extension>.
    static Exists filesIn(std::string folder, std::string extension);

    // Adding a kind or a folder again replaces it.
    void addKind(std::string kind, Exists exists);
    bool hasKind(std::string_view kind) const;
    // "a, b, c" for error messages.
    std::string kindNames() const;
    bool exists(const std::filesystem::path& assetDir, std::string_view kind, std::string_view name) const;

    // `folder` is relative to the asset folder ("scenes"); its checker gets every file directly in it.
    void addFolder(std::string folder, FileChecker checker);
    const FileChecker* checker(std::string_view folder) const;
    std::string folderNames() const;

private:
    std::vector<std::pair<std::string, Exists>> m_kinds;
    std::vector<std::pair<std::string, FileChecker>> m_folders;
};

// Checks every file under the asset folder: build.json, and each file through the checker of its folder.
// A file in a folder no checker claims is an error, so that nothing ships unchecked; names starting with a
// dot are not assets and are skipped.
std::vector<LoadError> checkAssets(const std::filesystem::path& assetDir, const TypeRegistry& registry,
                                   std::size_t* filesChecked = nullptr);

// The `--check` of the executable: each error on its own line to stderr and 1, or "assets ok: N files" to
// stdout and 0.
int runAssetCheck(const std::filesystem::path& assetDir, const TypeRegistry& registry);

} // namespace df
