// The weapons' view models: each kind's gun, blade or grenade and the hands holding it, built from
// primitive meshes under the weapon's object, with an emissive muzzle-flash quad at the barrel's end.
#pragma once

#include "platform/kit/weapon.h"

#include <string>

namespace df {

inline constexpr const char* kViewModelName = "ViewModel";
inline constexpr const char* kMuzzleFlashName = "MuzzleFlash"; // directly under the view model, inactive

// Builds the view model of `kind` as a child of `weaponObject` named kViewModelName, textured with the
// procedural texture `skin` ("" = plain colours), and returns it. Nothing in it casts shadows or collides.
GameObject& buildWeaponViewModel(GameObject& weaponObject, WeaponKind kind, const std::string& skin);

} // namespace df
