// The touch-input kit's schemas and the input map's asset check.
#include "platform/input/input_types.h"

#include "platform/engine/asset_catalog.h"
#include "platform/engine/json_reader.h"
#include "platform/engine/schema.h"
#include "platform/input/input_map.h"
#include "platform/input/on_screen_joystick.h"
#include "platform/input/touch_button.h"
#include "platform/input/touch_swipe_area.h"

namespace df {

void OnScreenJoystick::describe(TypeBuilder<OnScreenJoystick>& type) {
    type.field("interactable", &OnScreenJoystick::m_interactable)
        .field("joystickName", &OnScreenJoystick::joystickName)
        .field("radius", &OnScreenJoystick::radius);
}

void TouchButton::describe(TypeBuilder<TouchButton>& type) {
    type.field("interactable", &TouchButton::m_interactable).field("buttonName", &TouchButton::buttonName);
}

void TouchSwipeArea::describe(TypeBuilder<TouchSwipeArea>& type) {
    type.field("interactable", &TouchSwipeArea::m_interactable);
}

void registerInputTypes(TypeRegistry& registry) {
    // Runs for files at the top of the asset folder. It sorts them by relative path: input.json is
    // read and checked, and whatever else arrives here is reported as stray.
    registry.assets().addFolder("", [](AssetCheck& check, const std::filesystem::path& relative) {
        const std::string display = check.displayName(relative);
        if (relative != "input.json") {
            // Any other file at the top is stray, reported as the check reports files nobody claims.
            std::string folders = check.registry().assets().folderNames();
            // Takes the entry "/" out of the folder list together with one separator: "a/, /"
            // becomes "a/", and "/, a/" becomes "a/". The order matters: in "a/, b/, /" the second
            // pattern would match first after "a" and run two names together, but ", /" has
            // already found the end. The bare "/" is removed only when it is the entire text,
            // since otherwise it could be cut out of a folder's name.
            for (const std::string root : {", /", "/, ", "/"}) {
                if (const auto at = folders.find(root); at != std::string::npos && (root != "/" || folders == "/")) {
                    folders.erase(at, root.size());
                    break;
                }
            }
            check.add({display, "", "a file where the asset check looks (build.json, input.json, " + folders + ")",
                       "one at the top of the asset folder"});
            return;
        }
        // The map itself is dropped and only its errors are kept. Going through loadInputMap()
        // holds the asset check to the very rules the loader applies.
        check.add(loadInputMap(check.assetDir() / relative, display).errors());
    });
    registry.component<OnScreenJoystick>("OnScreenJoystick");
    registry.component<TouchButton>("TouchButton");
    registry.component<TouchSwipeArea>("TouchSwipeArea");
}

} // namespace df
