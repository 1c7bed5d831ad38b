// Sprites: the named pictures images show. They are drawn by the window from a shape and a tint, so the
// catalog is a fixed list of procedural pictures that files name.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <string_view>

namespace df {

// Target: a ring with four ticks and a centre dot (a sight). Grenade: a hand grenade, its lever to the right.
// Arc: a curved band across the top of its rectangle with a point in its middle, pointing up (a damage marker at
// the screen's edge, showing where a hit on the player came from).
// Coin: a disc with a darker rim and a darker ring inside it (cash).
// The on-screen controls' pictures: ControlDisc, the face of a round control with a light rim (so that it shows
// on a bright sky and on dark ground alike); StickBase, a stick's disc with a light rim and four arrows at its
// edge; and the light glyphs drawn on them: Cartridge (fire), CircleArrow (reload, turning counter-clockwise),
// ChevronsUp (jump), ChevronDown (crouch: down onto a bar), SwapArrows (the next weapon), PauseBars,
// Hourglass (bullet time), ArrowUp (climb; turned 180 degrees, descend), TurnLeft and TurnRight (a curved
// arrow over the top). Skull: the kill counter's. HitTicks: four short diagonal ticks round the centre, each
// with a dark edge (the cross-hair's hit marker); HeadShotTicks the same round a ring.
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
    ControlDisc,
    StickBase,
    Cartridge,
    CircleArrow,
    ChevronsUp,
    ChevronDown,
    SwapArrows,
    PauseBars,
    Hourglass,
    ArrowUp,
    TurnLeft,
    TurnRight,
    Skull,
    HitTicks,
    HeadShotTicks,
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
