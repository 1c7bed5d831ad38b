// The shipped assets played headless as the app builds them: every type registered, the asset library, the
// build list, the engine systems of a run without a window, and the cash ledger on the world's progress. Objects are found by their path from a root
// (inactive ones too), interface elements by the centre of their rectangle on the screen.
#pragma once

#include "app/app.h"
#include "app/type_registration.h"
#include "platform/engine/build_list.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/world.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/nav/nav_cache.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"
#include "progress/my_game_constants.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace df::test {

inline const std::filesystem::path kShippedAssets = std::filesystem::path(DF_SOURCE_DIR) / "assets";

// Every captured log line, one a line, for failure messages.
inline std::string loggedLines() {
    std::string text;
    for (const LogLine& line : log::captured()) text += line.text + "\n";
    return text;
}

// One navigation cache for a test suite, under the temporary folder: the suite's first test bakes each
// surface, the later ones load it. Open it in SetUpTestSuite, close it in TearDownTestSuite.
class SuiteNavCache {
public:
    static void open(std::string_view name) {
        s_dir = std::filesystem::temp_directory_path() /
                ("df_" + std::string(name) + "_nav_" + std::to_string(::getpid()));
        std::filesystem::remove_all(s_dir);
        setNavCacheDirectory(s_dir);
    }
    static void close() {
        setNavCacheDirectory({});
        std::filesystem::remove_all(s_dir);
    }

private:
    static inline std::filesystem::path s_dir;
};

class ShippedGame {
public:
    static constexpr float kStep = 1.0f / 60.0f;

    // `prefs` may be null: the world then keeps its progress in memory.
    explicit ShippedGame(std::uint64_t seed = 1, PrefsStore* prefs = nullptr) {
        log::setEcho(false);
        log::clearCaptured();
        app::registerAllTypes(TypeRegistry::global());
        m_library = std::make_unique<AssetLibrary>(kShippedAssets);
        auto buildList = loadBuildList(kShippedAssets / "build.json");
        if (!buildList.ok()) throw std::runtime_error(describe(buildList.errors()));
        m_world = std::make_unique<World>(WorldOptions{
            .seed = seed, .prefs = prefs, .buildList = *buildList, .sceneResolver = m_library->resolver()});
        m_library->attach(*m_world);
        app::addEngineSystems(*m_world, kShippedAssets, false);
        MyGameConstants::bindStore(&m_world->prefs());
    }
    ~ShippedGame() {
        MyGameConstants::bindStore(nullptr);
        m_world.reset();
        m_library.reset();
    }
    ShippedGame(const ShippedGame&) = delete;
    ShippedGame& operator=(const ShippedGame&) = delete;

    World& world() { return *m_world; }
    ScriptedInput& script() { return TouchInput::of(world()).script(); }

    // A missing object or component ends the test with its path.
    GameObject& object(std::string_view path) {
        const std::string_view rootName = path.substr(0, path.find('/'));
        for (GameObject* root : m_world->rootObjects()) {
            if (root->name() != rootName) continue;
            if (rootName.size() == path.size()) return *root;
            if (Transform* t = root->transform().find(path.substr(rootName.size() + 1))) return t->gameObject();
        }
        throw std::runtime_error("no object " + std::string(path));
    }
    template <typename T>
    T& component(std::string_view path) {
        T* found = object(path).getComponent<T>();
        if (!found) throw std::runtime_error("no such component on " + std::string(path));
        return *found;
    }
    // The centre of an interface element on the screen, in pixels.
    glm::vec2 centreOf(std::string_view path) {
        return object(path).getComponent<RectTransform>()->screenRect().center();
    }
    // A finger's tap on an interface element: down on its centre in the next frame, up in the one after;
    // both frames run.
    void tap(std::string_view path, int finger = 9) {
        script().touchDown(frame() + 1, finger, centreOf(path)).touchUp(frame() + 2, finger);
        runFrames(2);
    }

    // The button a person could press now whose click calls `operation` (with the fixed `argument`, when
    // given): shown, answering and not covered at its centre. The test ends naming the operation when
    // there is none.
    Button& buttonCalling(std::string_view operation, std::optional<Argument> argument = {}) {
        const UiEventSystem& ui = UiEventSystem::of(*m_world);
        for (Button* button : m_world->findObjectsOfType<Button>()) {
            const bool calls = std::ranges::any_of(button->onClick.bindings(), [&](const EventBinding& b) {
                return b.op && b.op->name() == operation && (!argument || (!b.dynamic && b.argument == *argument));
            });
            const RectTransform* rect = button->gameObject().getComponent<RectTransform>();
            if (calls && rect && ui.controlAt(rect->screenRect().center()) == button) return *button;
        }
        throw std::runtime_error("no button to press that calls " + std::string(operation) +
                                 (argument ? "(" + argument->toJson().dump() + ")" : std::string()));
    }
    // A finger's tap on that button, as tap() taps an element.
    void tapCalling(std::string_view operation, std::optional<Argument> argument = {}, int finger = 9) {
        const glm::vec2 at =
            buttonCalling(operation, argument).gameObject().getComponent<RectTransform>()->screenRect().center();
        script().touchDown(frame() + 1, finger, at).touchUp(frame() + 2, finger);
        runFrames(2);
    }

    // Loads the gameplay scene for `level`, stored as picked in the level selection and unlocked; whether
    // the scene loaded.
    bool loadLevel(int level) {
        m_world->prefs().setInt(MyGameConstants::currentLevelPref, level);
        m_world->prefs().setInt(MyGameConstants::unlockedLevelPref, level);
        return m_world->loadSceneNow("GamePlay");
    }

    std::uint64_t frame() const { return m_world->time().frameCount(); }
    void runTo(std::uint64_t frame) {
        while (m_world->time().frameCount() < frame) m_world->step(kStep);
    }
    void runFrames(std::uint64_t frames) { runTo(frame() + frames); }
    void runFor(double seconds) { runFrames(static_cast<std::uint64_t>(std::lround(seconds / kStep))); }
    // Runs until `done` holds, at most `seconds` of game time, calling `each` after every frame; whether it
    // came.
    bool runUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& each = {}) {
        for (auto n = std::lround(seconds / kStep); n > 0; --n) {
            if (done()) return true;
            runFrames(1);
            if (each) each();
        }
        return done();
    }

private:
    std::unique_ptr<AssetLibrary> m_library;
    std::unique_ptr<World> m_world;
};

} // namespace df::test
