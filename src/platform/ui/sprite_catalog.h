// Sprites: the named pictures images show. They are drawn by the window from a shape and a tint, so the
// catalog is a fixed list of procedural pictures that files name.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <string_view>

namespace df {

// Target: a ring with four ticks and a centre dot (a sight). Grenade: a hand grenade, its lever to the right.
// Arc: a curved band across the top of its rectangle with a point in its middle, pointing up (a hit marker).
// Coin: a disc with a darker rim and a darker ring inside it (cash).
enum class SpriteShape : std::uint8_t {
    Rectangle,
    RoundedRectangle,
    Circle,
    Ring,
    Triangle,
    Check,
    Cross,
    Padlock,
    Target,
    Grenade,
    Arc,
    Coin,
};

struct Sprite {
    std::string_view name;
    SpriteShape shape;
    glm::vec4 tint; // multiplied with the image's colour
};

class SpriteCatalog {
public:
    // Every sprite, in a fixed order.
    static std::span<const Sprite> all();
    // Null when no sprite has that name.
    static const Sprite* find(std::string_view name);
};

} // namespace df
