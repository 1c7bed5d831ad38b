// The stand-in splash and level list.
#include "app/menu_placeholders.h"

#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/services/device.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"

namespace df::app {

void SplashScreen::describe(TypeBuilder<SplashScreen>& type) {
    type.field("seconds", &SplashScreen::seconds).field("nextScene", &SplashScreen::nextScene);
}

void SplashScreen::start() { startRoutine(moveOn()); }

Routine SplashScreen::moveOn() {
    co_await waitRealSeconds(seconds);
    world().loadScene(nextScene);
}

void LevelList::describe(TypeBuilder<LevelList>& type) {
    type.field("levelButtons", &LevelList::levelButtons)
        .field("cashText", &LevelList::cashText)
        .op("play", &LevelList::play)
        .op("sandbox", &LevelList::sandbox)
        .op("quit", &LevelList::quit);
}

int LevelList::unlockedLevels() const { return world().prefs().getInt(MyGameConstants::unlockedLevelPref, 1); }

void LevelList::start() {
    const int unlocked = unlockedLevels();
    for (std::size_t k = 0; k < levelButtons.size(); ++k) {
        if (Button* button = levelButtons[k].get()) button->setInteractable(static_cast<int>(k) + 1 <= unlocked);
    }
    if (Text* cash = cashText.get()) cash->setText("Cash " + std::to_string(MyGameConstants::getCash()));
}

void LevelList::play(int level) {
    if (level < 1 || level > static_cast<int>(levelButtons.size()) || level > unlockedLevels()) {
        log::warning("level " + std::to_string(level) + " cannot be played: it is locked or not in the list");
        return;
    }
    world().prefs().setInt(MyGameConstants::currentLevelPref, level);
    world().loadScene("GamePlay");
}

void LevelList::sandbox() { world().loadScene("Sandbox"); }

void LevelList::quit() { Device::of(world()).quit(); }

void registerMenuPlaceholderTypes(TypeRegistry& registry) {
    registry.component<SplashScreen>("SplashScreen");
    registry.component<LevelList>("LevelList");
}

} // namespace df::app
