// The schemas of the weapons, the inventory, grenades, bullet marks and the object pool.
#include "platform/engine/event.h"
#include "platform/engine/schema.h"
#include "platform/kit/bullet_mark.h"
#include "platform/kit/case_ejector.h"
#include "platform/kit/kit_arrow.h"
#include "platform/kit/kit_grenade.h"
#include "platform/kit/kit_types.h"
#include "platform/kit/object_pool.h"
#include "platform/kit/scope_overlay.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/kit/weapon_view_model.h"

#include <optional>
#include <string>

namespace df {

namespace detail {

// A fire mode as a list element: its name ("auto", "semi", "burst") or its number, checked like any
// enumeration field.
struct FireModeCodec {
    using Value = FireMode;
    static constexpr FieldKind kKind = FieldKind::Enum;
    // The numbers must stay equal to the values of the FireMode enumerators, because read() and
    // write() cast straight between the two. A new mode needs its entry here as well as in the
    // enumeration.
    EnumNames names{{{"auto", 0}, {"semi", 1}, {"burst", 2}}};
    std::string expected() const { return names.expected(); }
    // Runs the same parse as read() but drops the result, so whatever is wrong with a value is
    // reported the same way whether it is only checked or loaded.
    void check(const nlohmann::json& v, FieldCheck& c) const { names.parse(v, c); }
    void read(FireMode& out, const nlohmann::json& v, FieldRead& r) const {
        // A value that does not parse leaves the element as it was; only a recognised name or
        // number is cast and stored.
        if (auto n = names.parse(v, r)) out = static_cast<FireMode>(*n);
    }
    // The cast to a 64-bit integer is there because the name table works on plain numbers, not on
    // the enumeration type.
    nlohmann::json write(const FireMode& v) const { return names.write(static_cast<std::int64_t>(v)); }
    // A fire mode refers to no other object, so copying one has nothing to remap and the last
    // parameter goes unused.
    void copy(FireMode& to, const FireMode& from, const Remap&) const { to = from; }
};

// Lets the schema find the codec from the element type alone. The specialisation has to stand
// before Weapon::describe, where registering the fireModes field needs it.
template <>
struct CodecFor<FireMode> {
    using type = FireModeCodec;
};

} // namespace detail

namespace {

// A view model's name: one the game builds, or "" for the weapon kind's own.
std::optional<std::string> knownViewModel(const std::string& name) {
    // The result works the opposite way round from a yes or no: nothing returned means the name is
    // accepted, and a string returned says what was expected instead.
    if (name.empty()) return std::nullopt;
    std::string expected = "\"\" or one of";
    // The names come from the table of view models, so a weapon added there is accepted here with
    // no change. "ak47" returns nothing at its own row, while an unknown name runs through the
    // whole list and collects it, starting with "hands" and "knife".
    for (std::string_view known : viewModelNames()) {
        if (known == name) return std::nullopt;
        expected += " \"" + std::string(known) + "\"";
    }
    // Reached only when no name matched, so by now the text holds the complete list of choices.
    return expected;
}

} // namespace

// The strings are the names the fields have in data, so renaming one breaks whatever refers to it,
// while the C++ member can be renamed freely. The third argument of a field limits its values:
// pellets must be a whole number from 0 to Weapon::kMaxPellets, and model has to pass
// knownViewModel. The three operations at the end are callable by name.
void Weapon::describe(TypeBuilder<Weapon>& type) {
    type.enumField("kind", &Weapon::kind,
                   {{"Unarmed", WeaponKind::Unarmed},
                    {"Melee", WeaponKind::Melee},
                    {"Pistol", WeaponKind::Pistol},
                    {"Shotgun", WeaponKind::Shotgun},
                    {"Smg", WeaponKind::Smg},
                    {"Rifle", WeaponKind::Rifle},
                    {"Sniper", WeaponKind::Sniper},
                    {"MachineGun", WeaponKind::MachineGun},
                    {"Grenade", WeaponKind::Grenade},
                    {"Crossbow", WeaponKind::Crossbow}})
        .field("owned", &Weapon::owned)
        .field("ammo", &Weapon::ammo, rules::stock())
        .field("magazineSize", &Weapon::magazineSize, rules::stock())
        .field("inMagazine", &Weapon::inMagazine, rules::stock())
        .field("damage", &Weapon::damage)
        .field("fireRate", &Weapon::fireRate)
        .field("range", &Weapon::range, rules::length())
        .field("spread", &Weapon::spread)
        .field("pellets", &Weapon::pellets, rules::whole(0, Weapon::kMaxPellets))
        .field("reloadTime", &Weapon::reloadTime, rules::seconds())
        .field("fireModes", &Weapon::fireModes)
        .field("burstCount", &Weapon::burstCount, rules::stock())
        .field("zoomFieldOfView", &Weapon::zoomFieldOfView)
        .field("zoomTime", &Weapon::zoomTime, rules::seconds())
        .field("pushForce", &Weapon::pushForce)
        .field("recoil", &Weapon::recoil)
        .field("noiseRadius", &Weapon::noiseRadius, rules::length())
        .asset("skin", &Weapon::skin, "texture")
        .field("model", &Weapon::model, knownViewModel)
        .asset("fireSound", &Weapon::fireSound, "clip")
        .asset("reloadSound", &Weapon::reloadSound, "clip")
        .field("hitLayers", &Weapon::hitLayers)
        .field("throwSpeed", &Weapon::throwSpeed)
        .field("blastRadius", &Weapon::blastRadius, rules::length())
        .field("fuseTime", &Weapon::fuseTime, rules::seconds())
        .field("projectileSpeed", &Weapon::projectileSpeed)
        .asset("impactSound", &Weapon::impactSound, "clip")
        .asset("pickupSound", &Weapon::pickupSound, "clip")
        .op("setOwned", &Weapon::setOwned)
        .op("addAmmo", &Weapon::addAmmo)
        .op("cycleFireMode", &Weapon::cycleFireMode);
}

// Only the settings are fields. The slot drawn, the running reload, the burst and the shot counts
// are private run-time state and stay out of the schema, so they are reached through the
// operations instead. toggleHolster is not among these; a caller by name uses setHolstered with
// the state it wants.
void WeaponInventory::describe(TypeBuilder<WeaponInventory>& type) {
    type.field("weapons", &WeaponInventory::weapons)
        .field("firstWeapon", &WeaponInventory::firstWeapon)
        .field("switchTime", &WeaponInventory::switchTime, rules::seconds())
        .field("bulletMarks", &WeaponInventory::bulletMarks)
        .field("pool", &WeaponInventory::pool)
        .op("selectWeapon", &WeaponInventory::selectWeapon)
        .op("selectNext", &WeaponInventory::selectNext)
        .op("selectPrevious", &WeaponInventory::selectPrevious)
        .op("selectGrenades", &WeaponInventory::selectGrenades)
        .op("setHolstered", &WeaponInventory::setHolstered)
        .op("reload", &WeaponInventory::reload)
        .op("cycleFireMode", &WeaponInventory::cycleFireMode)
        .op("throwGrenade", &WeaponInventory::throwGrenade)
        .op("melee", &WeaponInventory::melee)
        .op("buildStandardLoadout", &WeaponInventory::buildStandardLoadout);
}

// The grenade carries its own damage, radius, fuse and push instead of looking them up in a
// weapon, so one can be set up without any inventory. The explode operation sets it off by name.
void KitGrenade::describe(TypeBuilder<KitGrenade>& type) {
    type.field("damage", &KitGrenade::damage)
        .field("radius", &KitGrenade::radius, rules::length())
        .field("fuseTime", &KitGrenade::fuseTime, rules::seconds())
        .field("explodeOnContact", &KitGrenade::explodeOnContact)
        .field("pushForce", &KitGrenade::pushForce)
        .field("fromPlayer", &KitGrenade::fromPlayer)
        .field("damagesPlayer", &KitGrenade::damagesPlayer)
        .field("hitLayers", &KitGrenade::hitLayers)
        .asset("explosionSound", &KitGrenade::explosionSound, "clip")
        .field("noiseRadius", &KitGrenade::noiseRadius, rules::length())
        .field("thrower", &KitGrenade::thrower)
        .field("onExploded", &KitGrenade::onExploded)
        .op("explode", &KitGrenade::explode);
}

// Like the grenade, the arrow holds its own damage and push, together with who shot it. The
// release operation is the one action callable by name.
void KitArrow::describe(TypeBuilder<KitArrow>& type) {
    type.field("damage", &KitArrow::damage)
        .field("pushForce", &KitArrow::pushForce)
        .field("gravityModifier", &KitArrow::gravityModifier)
        .field("flightTime", &KitArrow::flightTime, rules::seconds())
        .field("pickupRadius", &KitArrow::pickupRadius, rules::length())
        .field("fromPlayer", &KitArrow::fromPlayer)
        .field("hitLayers", &KitArrow::hitLayers)
        .asset("impactSound", &KitArrow::impactSound, "clip")
        .asset("pickupSound", &KitArrow::pickupSound, "clip")
        .field("shooter", &KitArrow::shooter)
        .op("release", &KitArrow::release);
}

void BulletMark::describe(TypeBuilder<BulletMark>& type) { type.field("size", &BulletMark::size, rules::length()); }

void ObjectPool::describe(TypeBuilder<ObjectPool>& type) { type.field("capacity", &ObjectPool::capacity); }

// Describing a type does not make it known; it also needs its line here. The string is the name
// the component is registered under, so changing it affects whatever names the type in data.
void registerKitWeaponTypes(TypeRegistry& registry) {
    registry.component<Weapon>("Weapon");
    registry.component<WeaponInventory>("WeaponInventory");
    registry.component<KitGrenade>("KitGrenade");
    registry.component<KitArrow>("KitArrow");
    registry.component<BulletMark>("BulletMark");
    registry.component<ObjectPool>("ObjectPool");
    registry.component<CaseEjector>("CaseEjector");
    registry.component<ScopeOverlay>("ScopeOverlay");
}

} // namespace df
