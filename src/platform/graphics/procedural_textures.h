// Textures made in code by name: RGBA8 pixels, the same on every run and seamless when tiled.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace df {

struct TextureImage {
    int size = 0;                     // pixels along each side (square)
    std::vector<std::uint8_t> pixels; // RGBA8, rows top to bottom
    glm::u8vec4 at(int x, int y) const;
};

class ProceduralTextures {
public:
    static constexpr int kDefaultSize = 256; // pixels; a power of two for mipmaps

    // "checker", "concrete", "bricks", "planks", "grass", "dirt", "metal", "camo_woodland",
    // "camo_desert", "camo_urban", "gold", "carbon".
    static const std::vector<std::string>& names();
    static bool exists(std::string_view name);
    // The texture at `size` pixels a side (a power of two, at least 16); empty for an unknown name.
    static std::optional<TextureImage> generate(std::string_view name, int size = kDefaultSize);
};

} // namespace df
