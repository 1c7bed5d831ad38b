// Decoding PNG pictures with libpng's simplified interface, and keeping them by name.
#include "platform/ui/picture_library.h"

#include "platform/engine/asset_catalog.h"
#include "platform/engine/log.h"

#include <png.h>

#include <system_error>

namespace df {

// Turns a picture's name into decoded RGBA pixels and remembers the outcome.
// PictureLibrary::picture looks in its map first, then checks the name, builds the path here and
// has loadPicture decode the file. Failures are remembered as null pointers, so a bad picture is
// read and logged once and callers must expect null.
std::filesystem::path picturePath(std::string_view name) {
    return std::filesystem::path("pictures") / (std::string(name) + ".png");
}

Result<Picture> loadPicture(const std::filesystem::path& path, const std::string& display) {
    if (std::error_code ec; !std::filesystem::is_regular_file(path, ec))
        return LoadError{display, "", "a PNG picture", "no such file"};
    png_image png{};
    // libpng requires the structure zeroed and its version set before the first call.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return LoadError{display, "", "a PNG picture", std::string("a file libpng cannot read (") + png.message + ")"};
    // Only the header has been read so far, so an oversized picture is turned away before memory
    // is set aside for its pixels.
    if (png.width == 0 || png.height == 0 || png.width > kMaxPictureSide || png.height > kMaxPictureSide) {
        const std::string found = std::to_string(png.width) + "x" + std::to_string(png.height);
        png_image_free(&png);
        return LoadError{display, "",
                         "a picture from 1x1 to " + std::to_string(kMaxPictureSide) + "x" +
                             std::to_string(kMaxPictureSide) + " pixels",
                         found};
    }
    // Set after the header is read, since that fills in the file's own format. libpng converts to
    // four 8-bit channels, and PNG_IMAGE_SIZE follows this choice: 2x3 pixels need 24 bytes.
    png.format = PNG_FORMAT_RGBA;
    Picture picture;
    picture.size = {static_cast<int>(png.width), static_cast<int>(png.height)};
    picture.pixels.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows, matching the buffer's size.
    if (!png_image_finish_read(&png, nullptr, picture.pixels.data(), 0, nullptr)) {
        const std::string reason = png.message;
        png_image_free(&png);
        return LoadError{display, "", "a whole PNG picture", "a damaged one (" + reason + ")"};
    }
    return picture;
}

std::shared_ptr<const Picture> PictureLibrary::picture(std::string_view name) {
    if (auto it = m_pictures.find(name); it != m_pictures.end()) return it->second;
    std::shared_ptr<const Picture> found;
    // Checked before a path is built, so a refused name never reaches the disk.
    if (!isAssetName(name)) {
        log::error("picture \"" + std::string(name) + "\": not a usable asset name");
    } else {
        const std::filesystem::path relative = picturePath(name);
        Result<Picture> loaded = loadPicture(m_assetDir / relative, assetDisplayName(m_assetDir, relative));
        if (loaded) {
            found = std::make_shared<const Picture>(std::move(loaded).value());
        } else {
            for (const LoadError& e : loaded.errors())
                log::error("picture \"" + std::string(name) + "\": " + e.message());
        }
    }
    // Stored even when null, which is what stops a second attempt at the same name.
    m_pictures.emplace(std::string(name), found);
    return found;
}

} // namespace df
