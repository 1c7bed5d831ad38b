// The weapon-selection screen's fields, and the operations its controls bind.
#include "menus/menus_script_handler.h"
#include "menus/menus_types.h"
#include "menus/weapon_selection_script.h"
#include "platform/anim/anim_types.h"
#include "platform/audio/audio_types.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/field_rules.h"
#include "platform/engine/schema.h"
#include "platform/graphics/graphics_types.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"

#include <optional>
#include <string>
#include <vector>

namespace df {

namespace {

// Tells the engine how the weapon-selection component is laid out: which fields it has, which of
// them are texture assets, and which methods can be bound by name. The price and stat lists also
// carry range rules, built by one shared template and handed to the type builder along with the
// field. The two overloads here turn a number into text for a rule's message, whichever element
// type the list has. The component itself is registered last, after the engine, graphics,
// animation, audio, interface and main-menu types.
std::string shown(int32_t value) { return std::to_string(value); }
std::string shown(float value) { return describeNumber(value); }

// Every element from `low` to `high`; the message names the first one that is not.
template <class V>
FieldRule<std::vector<V>> eachFrom(V low, V high, const std::string& what) {
    // The captures are copies because the rule outlives this call and its parameters. An empty
    // list passes, having no element to fail. With a range of 0 to 100 named "prices", the list
    // {50, -5, 200} gives "prices from 0 to 100 each, not -5 at element 1"; the 200 goes
    // unreported.
    return [=](const std::vector<V>& values) -> std::optional<std::string> {
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Asks whether the value is inside the range, not outside it, so a float NaN, which
            // fails both comparisons, is refused.
            if (values[i] >= low && values[i] <= high) continue;
            return what + " from " + shown(low) + " to " + shown(high) + " each, not " + shown(values[i]) +
                   " at element " + std::to_string(i);
        }
        return std::nullopt;
    };
}

const FieldRule<std::vector<int32_t>>& prices() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const FieldRule<std::vector<int32_t>> rule =
        eachFrom<int32_t>(0, WeaponSelectionScript::kMaxPrice, "prices");
    return rule;
}

const FieldRule<std::vector<float>>& stats() {
    // Both ends count as inside: exactly 0 or 1 passes, 1.2 does not. The four stat lists share
    // this one rule.
    static const FieldRule<std::vector<float>> rule = eachFrom<float>(0.0f, 1.0f, "stat values");
    return rule;
}

} // namespace

// Pairs names with member pointers: the compiler checks the member, but not the spelling of the
// name.
void WeaponSelectionScript::describe(TypeBuilder<WeaponSelectionScript>& type) {
    using W = WeaponSelectionScript;
    type.field("TotalCashText", &W::TotalCashText)
        .field("PriceText", &W::PriceText)
        .field("_weapons", &W::_weapons)
        .field("_weaponNames", &W::_weaponNames)
        .field("Accuracy", &W::Accuracy, stats())
        .field("Reload", &W::Reload, stats())
        .field("Stability", &W::Stability, stats())
        .field("Damage", &W::Damage, stats())
        .field("StatsImages", &W::StatsImages)
        .field("_skinsParents", &W::_skinsParents)
        .field("_gunsMaterial", &W::_gunsMaterial)
        .field("_prices", &W::_prices, prices())
        .field("_loadingObject", &W::_loadingObject)
        .field("_lockedImage", &W::_lockedImage)
        .field("_buyImage", &W::_buyImage)
        .field("_selectImage", &W::_selectImage)
        .field("_dialogue", &W::_dialogue)
        .field("_notEnoughCoins", &W::_notEnoughCoins)
        .field("_storeDialogue", &W::_storeDialogue)
        .field("maxWeapons", &W::maxWeapons)
        .field("currentTexture", &W::currentTexture)
        .asset("_pistolTextures", &W::_pistolTextures, "texture")
        .asset("_rifleTextures", &W::_rifleTextures, "texture")
        .asset("_thompsonTextures", &W::_thompsonTextures, "texture")
        .asset("_SMG42Textures", &W::_SMG42Textures, "texture")
        .asset("_MG42Textures", &W::_MG42Textures, "texture")
        .asset("_SniperTextures", &W::_SniperTextures, "texture")
        .field("menuScript", &W::menuScript)
        .field("StatNumber", &W::StatNumber)
        // Controls of the scene.
        .op("RightButtonPressed", &W::RightButtonPressed)
        .op("LeftButtonPressed", &W::LeftButtonPressed)
        .op("BuyWeapon", &W::BuyWeapon)
        .op("SelectButtonPressed", &W::SelectButtonPressed)
        .op("TextureChange", &W::TextureChange)
        .op("WatchVideoForSkin", &W::WatchVideoForSkin)
        .op("WatchVideoForCoins", &W::WatchVideoForCoins)
        .op("Fire", &W::Fire)
        .op("onStoreClick", &W::onStoreClick)
        // Internal steps that only redraw (what is paid or unlocked comes only from code and watched videos).
        .op("ChangeCurrentWeapon", &W::ChangeCurrentWeapon)
        .op("SetPrices", &W::SetPrices)
        .op("SetTextures", &W::SetTextures)
        .op("GunStats", &W::GunStats);
}

void registerWeaponSelectionTypes(TypeRegistry& registry) {
    registerEngineTypes(registry);
    registerGraphicsTypes(registry);
    registerAnimTypes(registry);
    registerAudioTypes(registry);
    registerUiTypes(registry);
    registerMainMenuTypes(registry);
    registry.component<WeaponSelectionScript>("WeaponSelectionScript");
}

} // namespace df
