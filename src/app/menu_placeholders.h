// Stand-ins for the splash and the main menu until the real menus come: the splash moves on to the menu
// after a moment, and the menu lists the levels the gameplay scene holds, lets the unlocked ones be played
// and opens the sandbox. Also which levels the gameplay scene holds, for the menu and the command line.
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/load_error.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

#include <string>
#include <string_view>
#include <vector>

namespace df {
class AssetLibrary;
class Button;
class Text;
} // namespace df

namespace df::app {

class SplashScreen : public Behaviour {
    DF_TYPE(SplashScreen)
public:
    static void describe(TypeBuilder<SplashScreen>& type);

    float seconds = 1.5f; // real seconds on screen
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

    // Plays an unlocked level with a click: stores it as the selected one and loads the gameplay scene. A
    // locked level, one the gameplay scene does not hold or one the list has no button for is refused
    // without a sound.
    void play(int level);
    // The sandbox yard and quitting, each with a click.
    void sandbox();
    void quit();

    // Reads which levels the gameplay scene holds.
    void awake() override;
    // Starts the menu music; shows a button for each level the gameplay scene holds (the others hide),
    // pressable once unlocked.
    void start() override;

private:
    int unlockedLevels() const;
    bool held(int level) const;
    bool open(int level) const; // levelOpen for this scene's levels and the stored unlock

    std::vector<int> m_levels; // the levels the gameplay scene holds
};

// The scene the levels are played in.
inline constexpr const char* kGameplayScene = "GamePlay";

// The levels a gameplay scene holds, in order: each n whose element of the mission controller's
// `totalLevels` names a level object (element 0 belongs to no level). The scene's load errors, or an error
// when the scene has no mission controller, otherwise.
Result<std::vector<int>> gameplayLevels(AssetLibrary& library, std::string_view scene);

// Levels for people: "1 to 5 and 7" (runs of three or more from first to last), "2, 3 and 5"; "none" for none.
std::string describeLevels(const std::vector<int>& levels);

// Whether `level` can be played with `unlocked` stored: it is unlocked, or only levels missing from `levels`
// (the ones the gameplay scene holds) stand between the highest unlocked one and it, so winning the last
// level before a gap opens the next one after it.
bool levelOpen(const std::vector<int>& levels, int unlocked, int level);

// Registers "SplashScreen" and "LevelList".
void registerMenuPlaceholderTypes(TypeRegistry& registry);

} // namespace df::app
