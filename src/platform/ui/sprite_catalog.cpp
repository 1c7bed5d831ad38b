// The sprites that interface files may name.
#include "platform/ui/sprite_catalog.h"

#include <array>

namespace df {
namespace {

// Pairs each sprite name with a shape and a tint in one constant table, and looks names up in it.
// all() and find() both hand out views into that table, which lasts for the whole run, so callers
// may keep them and own nothing.
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// kOn and kOff are what tells ButtonOn from ButtonOff: both are the same rounded rectangle.
constexpr glm::vec4 kOn{0.35f, 0.85f, 0.35f, 1.0f};
constexpr glm::vec4 kOff{0.45f, 0.45f, 0.45f, 1.0f};
constexpr glm::vec4 kGold{1.0f, 0.78f, 0.2f, 1.0f};

// The array takes its length from the rows, so a new sprite needs no count changed. Names must be
// unique, since find() stops at the first match; shapes need not be, as with Target and IconAim.
constexpr std::array kSprites{
    Sprite{"UISprite", SpriteShape::RoundedRectangle, kWhite},
    Sprite{"Background", SpriteShape::RoundedRectangle, kWhite},
    Sprite{"Panel", SpriteShape::Rectangle, kWhite},
    Sprite{"White", SpriteShape::Rectangle, kWhite},
    Sprite{"Knob", SpriteShape::Circle, kWhite},
    Sprite{"Circle", SpriteShape::Circle, kWhite},
    Sprite{"JoystickBase", SpriteShape::Ring, kWhite},
    Sprite{"JoystickHandle", SpriteShape::Circle, kWhite},
    Sprite{"Arrow", SpriteShape::Triangle, kWhite},
    Sprite{"Checkmark", SpriteShape::Check, kWhite},
    Sprite{"Close", SpriteShape::Cross, kWhite},
    Sprite{"Lock", SpriteShape::Padlock, kWhite},
    Sprite{"Target", SpriteShape::Target, kWhite},
    Sprite{"Grenade", SpriteShape::Grenade, kWhite},
    Sprite{"DamageArc", SpriteShape::Arc, kWhite},
    Sprite{"Coin", SpriteShape::Coin, kGold},
    Sprite{"ControlDisc", SpriteShape::ControlDisc, kWhite},
    Sprite{"StickBase", SpriteShape::StickBase, kWhite},
    Sprite{"IconFire", SpriteShape::Cartridge, kWhite},
    Sprite{"IconAim", SpriteShape::Target, kWhite},
    Sprite{"IconReload", SpriteShape::CircleArrow, kWhite},
    Sprite{"IconJump", SpriteShape::ChevronsUp, kWhite},
    Sprite{"IconCrouch", SpriteShape::ChevronDown, kWhite},
    Sprite{"IconGrenade", SpriteShape::Grenade, kWhite},
    Sprite{"IconNextWeapon", SpriteShape::SwapArrows, kWhite},
    Sprite{"IconPause", SpriteShape::PauseBars, kWhite},
    Sprite{"IconSlowMotion", SpriteShape::Hourglass, kWhite},
    Sprite{"IconUp", SpriteShape::ArrowUp, kWhite},
    Sprite{"IconTurnLeft", SpriteShape::TurnLeft, kWhite},
    Sprite{"IconTurnRight", SpriteShape::TurnRight, kWhite},
    Sprite{"Skull", SpriteShape::Skull, kWhite},
    Sprite{"HitMarker", SpriteShape::HitTicks, kWhite},
    Sprite{"HeadShotMarker", SpriteShape::HeadShotTicks, kWhite},
    Sprite{"ButtonOn", SpriteShape::RoundedRectangle, kOn},
    Sprite{"ButtonOff", SpriteShape::RoundedRectangle, kOff},
};

} // namespace

std::span<const Sprite> SpriteCatalog::all() { return kSprites; }

// Names match exactly, case included: "Coin" is found and "coin" gives null.
const Sprite* SpriteCatalog::find(std::string_view name) {
    // The loop variable must stay a reference: the address of a copied row would dangle once the
    // function returns.
    for (const Sprite& s : kSprites) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

} // namespace df
