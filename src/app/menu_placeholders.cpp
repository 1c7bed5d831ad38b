// The stand-in splash and level list, and the levels the gameplay scene holds.
#include "app/menu_placeholders.h"

#include "mission/gameplay_script_handler.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/scene_file.h"
#include "platform/services/device.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "progress/my_game_constants.h"
#include "sound/sound_manager_script.h"

#include <algorithm>

namespace df::app {
namespace {

// Runs a timed splash and a level menu on top of helpers that read the gameplay scene's prepared
// data. The splash waits in a routine and then loads the next scene. The menu collects the held
// levels in awake(), and start() and play() both depend on that list, so it has to be filled
// first. A successful pick stores the level in the preferences before the gameplay scene loads.
// Sounds go through a shared sound manager that may be absent.
SoundManager_Script* soundManager() { return SoundManager_Script::_instance.get(); }

void clickSound() {
    // Without a sound manager the click is skipped and the caller's action still goes ahead.
    if (SoundManager_Script* sound = soundManager()) sound->buttonClickSound();
}

// The first mission controller's fields on the object or below it, template trees included.
const nlohmann::json* missionFields(const PreparedObject& object) {
    // A controller on the object itself wins over one in its template or among its children.
    for (const PreparedComponent& component : object.components) {
        if (component.type == Gameplay_Script_Handler::staticTypeInfo()) return &component.fields;
    }
    // Template content is kept apart from the object's own children, so it needs its own descent.
    // The pointer returned refers into the prepared data and is good only as long as that data
    // lives.
    if (object.instanceOf) {
        if (const nlohmann::json* found = missionFields(object.instanceOf->root)) return found;
    }
    for (const PreparedObject& child : object.children) {
        if (const nlohmann::json* found = missionFields(child)) return found;
    }
    return nullptr;
}

} // namespace

void SplashScreen::describe(TypeBuilder<SplashScreen>& type) {
    type.field("seconds", &SplashScreen::seconds).field("nextScene", &SplashScreen::nextScene);
}

void SplashScreen::start() { startRoutine(moveOn()); }

Routine SplashScreen::moveOn() {
    // Counted in real seconds, not in the game time that waitSeconds uses.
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

// With nothing stored the answer is 1, so a new player can start with the first level.
int LevelList::unlockedLevels() const { return world().prefs().getInt(MyGameConstants::unlockedLevelPref, 1); }

bool LevelList::held(int level) const { return std::ranges::find(m_levels, level) != m_levels.end(); }

// Reads the stored unlock on each call and does not check that the level is held, which is why
// play() tests both.
bool LevelList::open(int level) const { return levelOpen(m_levels, unlockedLevels(), level); }

void LevelList::awake() {
    // Clearing first keeps a second awake() from appending the levels twice.
    m_levels.clear();
    if (AssetLibrary* library = AssetLibrary::of(world())) {
        Result<std::vector<int>> levels = gameplayLevels(*library, kGameplayScene);
        if (levels) {
            m_levels = std::move(*levels);
        } else {
            // The list stays empty after a failure, so start() hides every button and play()
            // refuses every level.
            log::warning("level list: no levels to offer:\n" + df::describe(levels.errors()));
        }
    } else {
        // A menu built without asset files: every button stands for a level.
        for (std::size_t k = 0; k < levelButtons.size(); ++k) m_levels.push_back(static_cast<int>(k) + 1);
    }
}

void LevelList::start() {
    if (SoundManager_Script* sound = soundManager()) sound->playMusic_Sound(sound->mmSound);

    // An empty slot is skipped but still uses up its number: if element 1 is missing, element 2
    // remains level 3.
    for (std::size_t k = 0; k < levelButtons.size(); ++k) {
        Button* button = levelButtons[k].get();
        if (!button) continue;
        const int level = static_cast<int>(k) + 1;
        // A level that is not held is hidden, while a held but locked one stays visible and cannot
        // be pressed.
        button->gameObject().setActive(held(level));
        button->setInteractable(open(level));
    }
    if (Text* cash = cashText.get()) cash->setText("Cash " + std::to_string(MyGameConstants::getCash()));
}

void LevelList::play(int level) {
    // Checked again here because play() is also a named operation and can be given any number.
    // With 1, 2 and 4 held and unlock 2 stored, 3 is refused as not held and 4 as locked.
    // Returning this early leaves the stored selection untouched.
    if (level < 1 || level > static_cast<int>(levelButtons.size()) || !held(level) || !open(level)) {
        log::warning("level " + std::to_string(level) + " cannot be played: it is locked or not in the list");
        return;
    }
    clickSound();
    // Stored before the backup is requested and the scene is loaded, so both come after the new
    // selection.
    world().prefs().setInt(MyGameConstants::currentLevelPref, level);
    // Leaving the menus is a safe moment: what they stored goes into a backup at the end of this frame.
    world().prefs().backUp();
    world().loadScene(kGameplayScene);
}

void LevelList::sandbox() {
    // Leaves the stored level selection as it was.
    clickSound();
    world().loadScene("Sandbox");
}

void LevelList::quit() {
    clickSound();
    Device::of(world()).quit();
}

Result<std::vector<int>> gameplayLevels(AssetLibrary& library, std::string_view scene) {
    Result<const PreparedScene*> prepared = library.scene(scene);
    // The load errors are handed on unchanged, and awake() writes them to the log.
    if (!prepared) return std::move(prepared).errors();
    const std::string file = library.displayName(std::filesystem::path("scenes") / (std::string(scene) + ".json"));
    const nlohmann::json* fields = nullptr;
    for (const PreparedObject& object : (*prepared)->objects) {
        // The assignment is intended: the search ends at the first object whose tree has a
        // controller.
        if ((fields = missionFields(object))) break;
    }
    if (!fields) return LoadError{file, "", "a Gameplay_Script_Handler holding the levels", "none"};
    std::vector<int> levels;
    const auto list = fields->find("totalLevels");
    // A missing or malformed list means no levels and is not reported as an error.
    if (list == fields->end() || !list->is_array()) return levels;
    // Starts at 1 because element 0 stands for no level; null elements leave gaps in the
    // numbering.
    for (std::size_t n = 1; n < list->size(); ++n) {
        if (!(*list)[n].is_null()) levels.push_back(static_cast<int>(n));
    }
    return levels;
}

std::string describeLevels(const std::vector<int>& levels) {
    if (levels.empty()) return "none";
    // Runs of three or more read "1 to 5"; the rest are listed one by one.
    std::vector<std::string> parts;
    // Each pass takes one run of consecutive numbers and jumps to its end, so the input must be
    // ascending.
    for (std::size_t k = 0; k < levels.size();) {
        std::size_t end = k + 1;
        while (end < levels.size() && levels[end] == levels[end - 1] + 1) ++end;
        // A run of two is shorter as single numbers: 4, 5 reads "4 and 5", while 4, 5, 6 reads "4
        // to 6".
        if (end - k >= 3) {
            parts.push_back(std::to_string(levels[k]) + " to " + std::to_string(levels[end - 1]));
        } else {
            for (std::size_t i = k; i < end; ++i) parts.push_back(std::to_string(levels[i]));
        }
        k = end;
    }
    std::string text;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) text += k + 1 == parts.size() ? " and " : ", ";
        text += parts[k];
    }
    return text;
}

bool levelOpen(const std::vector<int>& levels, int unlocked, int level) {
    // Only held levels can block, so gaps are stepped over: with 1, 2 and 4 held, unlock 3 opens
    // 4.
    return std::ranges::none_of(levels, [&](int held) { return held >= unlocked && held < level; });
}

void registerMenuPlaceholderTypes(TypeRegistry& registry) {
    registry.component<SplashScreen>("SplashScreen");
    registry.component<LevelList>("LevelList");
}

} // namespace df::app
