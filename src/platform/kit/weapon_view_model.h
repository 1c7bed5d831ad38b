// The weapons' view models: each weapon's gun, blade or grenade and the gloved hands holding it, one builder
// per weapon with named parts that the view model's animation drives, and what the animation needs to know
// about each (where it sits, how it reloads, how hard it kicks).
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace df {

class GameObject;
class Transform;
enum class WeaponKind : std::uint8_t;

inline constexpr const char* kViewModelName = "ViewModel";
// The named parts under the view model. A view model drawn from a model file names its nodes the same, so
// that the same animation drives either.
inline constexpr const char* kMagazinePart = "Magazine";   // what a reload takes out and puts back
inline constexpr const char* kMuzzlePart = "Muzzle";       // the barrel's end, +Z out of the bore
inline constexpr const char* kEjectionPart = "Ejection";   // the ejection port, cases leave along its +X
inline constexpr const char* kLeftHandPart = "LeftHand";   // the support hand, sleeve and all
inline constexpr const char* kRightHandPart = "RightHand"; // the trigger hand
inline constexpr const char* kActionPart = "Action";       // slide, bolt, pump or charging handle: pulled back
inline constexpr const char* kShellPart = "Shell";         // a round in the left hand while it loads one by one
inline constexpr const char* kMuzzleFlashName = "MuzzleFlash"; // under the muzzle, inactive until a round

// How a reload looks.
enum class ReloadStyle : std::uint8_t {
    None,     // hands, blades, grenades
    Magazine, // the magazine drops out, the left hand brings a new one and seats it, the action is worked
    Shells,   // rounds pushed in one at a time, the pump worked at the end
    Bolt,     // a crossbow: the string drawn back and a new bolt laid on the rail
};

// What the animation knows of a weapon's view model. Lengths are metres in the camera's frame (+X right,
// +Y up, +Z along the view).
struct ViewModelTuning {
    std::string_view model;          // its name: "m1911", "ak47", …; also the model file's name
    glm::vec3 restPosition{0.0f};    // the view model's root under the weapon's object, from the hip
    float restPitch = 0.0f;          // degrees the muzzle dips from the hip, so that it points in at the view
    glm::vec3 aimPosition{0.0f};     // the root while aiming: the sights on the view's centre line
    ReloadStyle reload = ReloadStyle::None;
    float kickBack = 0.0f;           // metres a round pushes it towards the eye
    float kickUp = 0.0f;             // degrees a round tips the muzzle up, on top of the weapon's recoil
    float recovery = 9.0f;           // how fast the kick wears off (per second); heavier guns settle slower
    float actionTravel = 0.0f;       // metres the action moves back when worked
    bool cycles = false;             // the action is worked after every round (pump, bolt)
    bool scoped = false;             // zooming looks through a scope: the overlay shows, the view model hides
    bool swings = false;             // a round is a slash across the view rather than a kick
    float caseLength = 0.0f;         // metres; 0: no case is thrown out
    glm::vec4 caseColour{0.0f};
};

// The view model names the game knows, one per weapon of the standard loadout.
std::span<const std::string_view> viewModelNames();
// The view model `model` names, or the one of `kind` when `model` is empty; nullopt for an unknown name.
std::optional<ViewModelTuning> findViewModelTuning(WeaponKind kind, std::string_view model);
// As findViewModelTuning, falling back to the kind's own for an unknown name.
const ViewModelTuning& viewModelTuning(WeaponKind kind, std::string_view model);

// Builds the view model of `kind` (or of `model` when it is not empty) as a child of `weaponObject` named
// kViewModelName, textured with the procedural texture `skin` ("" = plain colours), and returns it. Nothing
// in it casts shadows or collides.
GameObject& buildWeaponViewModel(GameObject& weaponObject, WeaponKind kind, const std::string& skin,
                                 std::string_view model = {});

// The first object named `name` at or below `root`, depth first; null when there is none.
Transform* findPart(Transform& root, std::string_view name);

} // namespace df
