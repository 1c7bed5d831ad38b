// The store screen's fields, and the operations its controls bind.
#include "menus/menus_types.h"
#include "menus/store_handler_script.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/field_rules.h"
#include "platform/engine/schema.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"

namespace df {

void StoreHandlerScript::describe(TypeBuilder<StoreHandlerScript>& type) {
    using S = StoreHandlerScript;
    // A price past the largest stock a file may give would be out of every player's reach anyway.
    const FieldRule<int> price = rules::whole(0, kMaxStock);
    type.field("testing", &S::testing)
        .field("priceOfHealth", &S::priceOfHealth, price)
        .field("priceOfGernades", &S::priceOfGernades, price)
        .field("DoubleHealthBtn", &S::DoubleHealthBtn)
        .field("WarningText", &S::WarningText)
        .field("TextDialogue", &S::TextDialogue)
        .field("cashText", &S::cashText)
        .field("gernadeText", &S::gernadeText)
        .field("forCash", &S::forCash)
        .field("forGernade", &S::forGernade)
        .op("Buy3Gernades", &S::Buy3Gernades)
        .op("DoubleHealth", &S::DoubleHealth)
        .op("WatchVideoClickedForCash", &S::WatchVideoClickedForCash)
        .op("WatchVideoClickedForGernades", &S::WatchVideoClickedForGernades)
        .op("WarningDialogue", &S::WarningDialogue)
        .op("Disable", &S::Disable);
}

void registerStoreTypes(TypeRegistry& registry) {
    registerEngineTypes(registry);
    registerUiTypes(registry);
    registry.component<StoreHandlerScript>("StoreHandlerScript");
}

} // namespace df
