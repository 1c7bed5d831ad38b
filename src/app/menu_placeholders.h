// Stand-ins for the splash and the main menu until the real menus come: the splash moves on to the menu
// after a moment, and the menu lists the levels, lets the unlocked ones be played and opens the sandbox.
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <string>
#include <vector>

namespace df {
class Button;
class Text;
} // namespace df

namespace df::app {

class SplashScreen : public Behaviour {
    DF_TYPE(SplashScreen)
public:
    static void describe(TypeBuilder<SplashScreen>& type);

    float seconds = 1.5f;            // real seconds on screen
    std::string nextScene = "MainMenu";

    void start() override;

private:
    Routine moveOn();
};

class LevelList : public Behaviour {
    DF_TYPE(LevelList)
public:
    static void describe(TypeBuilder<LevelList>& type);

    std::vector<Handle<Button>> levelButtons; // element k plays level k + 1
    Handle<Text> cashText;

    // Plays an unlocked level: stores it as the selected one and loads the gameplay scene. A locked level,
    // or one the list has no button for, is refused.
    void play(int level);
    void sandbox();
    void quit();

    void start() override;

private:
    int unlockedLevels() const;
};

// Registers "SplashScreen" and "LevelList".
void registerMenuPlaceholderTypes(TypeRegistry& registry);

} // namespace df::app
