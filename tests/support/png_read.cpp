// Reading a PNG file back into pixels with libpng's simplified interface.
#include "support/png_read.h"

#include <png.h>

namespace df::test {

// Reads in libpng's two steps: the header gives the size, then the pixels are decoded into a
// buffer of that size.
std::optional<RgbaImage> readPng(const std::filesystem::path& path, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path.string() + ": " + image.message;
        return std::nullopt;
    }
    // Set before PNG_IMAGE_SIZE, which depends on it; libpng converts other colour types to four
    // bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out;
    out.size = {static_cast<int>(image.width), static_cast<int>(image.height)};
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        error = path.string() + ": " + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

} // namespace df::test
