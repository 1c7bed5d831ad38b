// Pictures: PNG files under assets/pictures/ that images show (a mission's card in the level selection).
// The library decodes them on first use and keeps them; the window turns them into textures. Headless
// runs never ask for one, so only the asset check and scene loading look at the files.
#pragma once

#include "platform/engine/load_error.h"
#include "platform/engine/world.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace df {

// The widest and tallest picture read, in pixels: larger files are refused before any pixels are read.
constexpr int kMaxPictureSide = 4096;

// A decoded picture: RGBA8, rows from the top.
struct Picture {
    glm::ivec2 size{0};
    std::vector<std::uint8_t> pixels;
};

// The file of a picture under the asset folder: "pictures/<name>.png".
std::filesystem::path picturePath(std::string_view name);

// Reads a PNG of any colour type into RGBA8. `display` names the file in errors.
Result<Picture> loadPicture(const std::filesystem::path& path, const std::string& display);

// Added to a world (world.addSystem<PictureLibrary>(assetDir)) so that the window finds the pictures
// images name. A picture that fails to load is reported once, with its reason, and reads as missing from
// then on.
class PictureLibrary : public WorldSystem {
public:
    explicit PictureLibrary(std::filesystem::path assetDir) : m_assetDir(std::move(assetDir)) {}

    const std::filesystem::path& assetDir() const { return m_assetDir; }

    // Null (after logging why, the first time) when missing or broken.
    std::shared_ptr<const Picture> picture(std::string_view name);

private:
    std::filesystem::path m_assetDir;
    std::map<std::string, std::shared_ptr<const Picture>, std::less<>> m_pictures;
};

} // namespace df
