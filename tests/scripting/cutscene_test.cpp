// The scripted ends of a mission in the gameplay scene: the bomb cut scene (the player's controls gone, the
// line shown for 5 s of real time, pause or no pause, then 4 s of game time to the complete dialog), the
// breakable objective completing the mission once, a second after the hit that breaks it, its break sound
// following the time scale, and the dialogue animations' end event revealing the children of its object.
#include "breakable_scene.h"
#include "mission/mission_scene.h"
#include "scripting/animation_event_handler.h"
#include "scripting/cutscene_bomb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace df::test {
namespace {

// Drives the cut scene, breakable and dialogue scripts through a stepped world and checks what
// they switch on or off and at which moment. ScriptedEnd installs the `configure` hook, which
// calls `content`, so a derived fixture assigns `content` in SetUp and its tests call startMission
// before touching the pointers that hook fills in. Time moves only through run and steps: run
// counts real seconds, and the world's time scale decides how much game time passes in them.
// DialogueAnimation needs no mission and builds its objects inside the test.
constexpr float kPausedTimeScale = 0.0000001f;

class ScriptedEnd : public MissionScene {
protected:
    void SetUp() override {
        MissionScene::SetUp();
        prefs().setInt("SelectedLevelPrefs", 2);
        prefs().setInt("UnlockedLevelsPrefs", 2);
        // The hook reads `content` when it runs, not here, so a derived SetUp can assign it after
        // calling this one. It has to be assigned before load(), and left empty it adds nothing to
        // the level.
        configure = [this](MissionObjects& objects) {
            World& w = *world;
            conversation = &w.createObject("Conversation Dialogue");
            conversation->setActive(false);
            line = &w.createObject("Panel", conversation).addComponent<Text>();
            objects.gsh->ConversationDialogue = *conversation;
            if (content) content(w, objects);
        };
    }
    // After the loading overlay, the objectives confirmed: the mission is on.
    void startMission() {
        load();
        run(2.1);
        gsh().Ok_dailoug_pressed();
        steps(1);
    }
    bool completed() const { return m.completeDialog->activeSelf(); }

    std::function<void(World&, MissionObjects&)> content; // level content of one test
    GameObject* conversation = nullptr;
    Text* line = nullptr;
};

// The bomb volume 12 m ahead of level 2's start, with the cut scene's objects and the player's canvas.
class BombCutscene : public ScriptedEnd {
protected:
    void SetUp() override {
        ScriptedEnd::SetUp();
        content = [this](World& w, MissionObjects& objects) {
            canvas = &w.createObject("Player Canvas");
            cutscene = &w.createObject("Cutscene");
            cutscene->setActive(false);
            // With its centre raised by 1.5, the box covers x -2 to 2, y 0 to 3 and z 10 to 14.
            // The drop point in walkIn lies inside it; the player's start and the crate's resting
            // place at z = 30 lie outside.
            volume = &w.createObject("Bomb Volume");
            volume->transform().setPosition({0.0f, 0.0f, 12.0f});
            auto& box = volume->addComponent<BoxCollider>();
            box.isTrigger = true;
            box.size = {4.0f, 3.0f, 4.0f};
            box.center = {0.0f, 1.5f, 0.0f};
            bomb = &volume->addComponent<cutscenebomb>();
            bomb->Next_point_spawn = *cutscene;
            bomb->Dialouge_text = "The charge is set. Fall back!";
            bomb->Player_Canvas = *canvas;
            // This is the whole first-person object, which the cut scene switches off; the tests
            // look for that on m.mainFps.
            bomb->Player = *objects.mainFps;
            // Something else wanders in first: a loose crate is no player.
            crate = &w.createObject("Crate");
            crate->transform().setPosition({0.0f, 0.5f, 30.0f});
            crate->addComponent<BoxCollider>().size = glm::vec3(0.5f);
            // Kinematic, so it takes part in the physics without falling and stays exactly where
            // walkIn puts it.
            crate->addComponent<Rigidbody>().isKinematic = true;
        };
    }
    // Places the body straight inside the volume, then gives physics two steps to report the
    // entry. The body must have been outside before, or there is no new entry to report.
    void walkIn(GameObject& who) {
        who.transform().setPosition({0.0f, 0.2f, 12.0f});
        steps(2);
    }

    GameObject* canvas = nullptr;
    GameObject* cutscene = nullptr;
    GameObject* volume = nullptr;
    GameObject* crate = nullptr;
    cutscenebomb* bomb = nullptr;
};

TEST_F(BombCutscene, ThePlayerEnteringEndsTheMissionFiveRealSecondsPlusFourGameSecondsLater) {
    startMission();
    walkIn(*crate);
    EXPECT_FALSE(cutscene->activeSelf()) << "only the player sets it off";
    EXPECT_TRUE(canvas->activeSelf());

    walkIn(m.player->gameObject());
    EXPECT_FALSE(canvas->activeSelf());
    EXPECT_FALSE(m.mainFps->activeSelf());
    EXPECT_TRUE(cutscene->activeSelf());
    EXPECT_TRUE(conversation->activeSelf());
    EXPECT_EQ(line->text, "The charge is set. Fall back!");
    EXPECT_TRUE(m.gp[3]->activeSelf());

    // The line is due down 5 s after entry: 4.9 s is just short of it, and the next 0.2 s takes
    // the clock to about 5.1 s.
    run(4.9);
    EXPECT_TRUE(conversation->activeSelf());
    run(0.2);
    EXPECT_FALSE(conversation->activeSelf()) << "down after 5 s";
    EXPECT_FALSE(m.gp[3]->activeSelf()) << "the controls go as the wait for the dialog begins";
    EXPECT_FALSE(completed());
    // About 8.8 s after entry, with the dialog due at 5 + 4 = 9 s.
    run(3.7);
    EXPECT_FALSE(completed());
    world->time().setTimeScale(0.5f); // the last stretch in slow motion: still 4 s of game time
    // At half speed 0.2 s adds 0.1 s of game time, to about 8.9 s. The 0.3 s that follows adds
    // 0.15 s and passes 9 s; a wait on real time would already have ended within this first
    // stretch.
    run(0.2);
    EXPECT_FALSE(completed());
    run(0.3);
    EXPECT_TRUE(completed());
    EXPECT_FLOAT_EQ(timeScale(), 1.0f) << "set back to 1 before the dialog";
}

TEST_F(BombCutscene, TheLineComesDownOnRealTimeUnderAPauseButTheDialogWaitsForTheGame) {
    startMission();
    walkIn(m.player->gameObject());
    ASSERT_TRUE(conversation->activeSelf());
    gsh().pause_game_play();
    run(1.0);
    // Checked after a second has run, so the pause has taken hold. That second still counts
    // towards the line's 5 s: 1.0 + 4.1 = 5.1 s.
    ASSERT_FLOAT_EQ(timeScale(), kPausedTimeScale);
    run(4.1);
    EXPECT_FALSE(conversation->activeSelf()) << "5 s of real time, paused or not";
    EXPECT_FALSE(m.gp[3]->activeSelf());
    // 20 s at this scale is 0.000002 s of game time, so nearly the whole 4 s wait is left when
    // play resumes.
    run(20.0);
    EXPECT_FALSE(completed()) << "the game's clock stands still";
    gsh().resume_game_play();
    ASSERT_FLOAT_EQ(timeScale(), 1.0f);
    run(3.9);
    EXPECT_FALSE(completed());
    run(0.2);
    EXPECT_TRUE(completed());
}

TEST_F(BombCutscene, EnteringAgainStartsItAgainAndTheMissionStillCompletesOnce) {
    startMission();
    walkIn(m.player->gameObject());
    run(3.0);
    // The level brings the player back and it walks in a second time.
    m.mainFps->setActive(true);
    // Moved out of the box and stepped there, so that the next walkIn counts as a fresh entry.
    m.player->gameObject().transform().setPosition({0.0f, 0.2f, 0.0f});
    steps(2);
    // Emptied so that the check below can pass only if the second entry writes the text again.
    line->text.clear();
    walkIn(m.player->gameObject());
    EXPECT_EQ(line->text, "The charge is set. Fall back!") << "shown again";
    EXPECT_FALSE(m.mainFps->activeSelf());
    // The second entry comes about 3.1 s after the first, so this reaches about 5.1 s: the first
    // run hides the box while the second is only 2 s old.
    run(2.0);
    EXPECT_FALSE(conversation->activeSelf()) << "the first run's 5 s are up";
    run(4.0);
    EXPECT_TRUE(completed()) << "by the first run, 5 + 4 s after the first entry";
    // Read after the first completion, so its reward is already included.
    const int cash = prefs().getInt("cashEarned");
    // The second run is due about 3.1 + 9 = 12.1 s after the first entry; this runs to about 13.1
    // s, past its end.
    run(4.0);
    EXPECT_EQ(prefs().getInt("cashEarned"), cash) << "the second run's end pays nothing more";
    EXPECT_EQ(log::count("device: vibrate"), 1) << "one completion";
}

class BreakableEnd : public ScriptedEnd {
protected:
    void SetUp() override {
        ScriptedEnd::SetUp();
        content = [this](World& w, MissionObjects&) {
            // One-metre boxes 3 m apart, so they don't touch. The array holds null pointers until
            // the level has loaded.
            for (std::size_t i = 0; i < targets.size(); ++i) {
                targets[i] = makeBreakable(w, "Transmitter " + std::to_string(i),
                                           {3.0f * static_cast<float>(i), 1.0f, 10.0f}, glm::vec3(1.0f));
            }
        };
    }
    std::array<Breakable, 12> targets;
};

TEST_F(BreakableEnd, TheHitThatBringsTheDamageTo150BreaksItAndTheDialogOpensASecondLater) {
    startMission();
    Breakable& b = targets[0];
    b.breakable->ApplyDamage(100.0f);
    // 100 + 49.5 = 149.5, half a point short of breaking; the next hit of 0.5 lands exactly on
    // 150.
    b.breakable->ApplyDamage(49.5f);
    EXPECT_FALSE(b.breakable->broken);
    EXPECT_TRUE(b.object->getComponent<MeshRenderer>()->enabled());
    EXPECT_FALSE(b.target->activeSelf());
    EXPECT_EQ(b.particles->particleCount(), 0u);

    b.breakable->ApplyDamage(0.5f);
    EXPECT_TRUE(b.breakable->broken);
    // The helper's default rate of 24.4 rounds to 24.
    EXPECT_EQ(b.particles->particleCount(), 24u) << "its emission rate, rounded";
    EXPECT_TRUE(b.sound->isPlaying());
    EXPECT_FALSE(b.object->getComponent<MeshRenderer>()->enabled());
    EXPECT_FALSE(b.object->getComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(b.target->activeSelf());
    EXPECT_FALSE(m.gp[3]->activeSelf());

    // A second hit: the points go on down, nothing else happens again.
    m.gp[3]->setActive(true);
    const float pitch = b.sound->pitch();
    b.breakable->ApplyDamage(30.0f);
    // The 150 points were used up by the break, so 30 more leaves -30.
    EXPECT_FLOAT_EQ(b.breakable->hitPoints, -30.0f);
    // A second burst would show as 48, since no time passes in which the first could expire and
    // the limit is 200.
    EXPECT_EQ(b.particles->particleCount(), 24u);
    EXPECT_TRUE(m.gp[3]->activeSelf()) << "no second completion started";
    // The pitch is drawn at random for each break, so an unchanged value shows the sound was not
    // started again.
    EXPECT_EQ(b.sound->pitch(), pitch);

    world->time().setTimeScale(0.25f); // a slow-motion break: the second is of game time
    // At quarter speed 3.9 s is 0.975 s of game time, and 0.2 s more makes 1.025 s, past the
    // one-second delay.
    run(3.9);
    EXPECT_FALSE(completed());
    run(0.2);
    EXPECT_TRUE(completed());
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(b.target->transform().position().y >= 1.0f) << "the wreck fell";
    EXPECT_EQ(log::count("BreakableObject"), 0) << "complete level content: nothing to warn about";
}

TEST_F(BreakableEnd, TheBreakSoundPlaysBetween95PercentOfTheTimeScaleAndTheTimeScale) {
    startMission();
    world->time().setTimeScale(0.5f);
    std::set<float> pitches;
    for (Breakable& b : targets) {
        // One hit of the full 150 breaks it outright. No time is stepped in this loop, so the
        // scale stays at 0.5 and the range is 0.475 to 0.5 for each sound.
        b.breakable->ApplyDamage(150.0f);
        ASSERT_TRUE(b.breakable->broken);
        const float pitch = b.sound->pitch();
        EXPECT_GE(pitch, 0.475f);
        EXPECT_LE(pitch, 0.5f);
        pitches.insert(pitch);
    }
    // At least 7 different values out of 12, which leaves room for a chance repeat.
    EXPECT_GT(pitches.size(), targets.size() / 2) << "drawn afresh for each break";
    // The set is sorted, so this is highest minus lowest: at least a fifth of the 0.025 wide
    // range.
    EXPECT_GT(*pitches.rbegin() - *pitches.begin(), 0.005f) << "spread over the range";
}

TEST_F(BreakableEnd, ATargetMissingOrWithoutABodyIsNamedInTheLogAndTheObjectStillBreaks) {
    startMission();
    Breakable& b = targets[1];
    // An empty reference: the break has no wreck to show but must still go through.
    b.breakable->Target = {};
    b.breakable->ApplyDamage(200.0f);
    EXPECT_TRUE(b.breakable->broken);
    EXPECT_TRUE(log::contains("BreakableObject on Transmitter 1: no Target to show when it breaks"));
    Breakable& c = targets[2];
    // Has no Rigidbody, so it can be shown but not fall; the warning must not stop it being
    // switched on.
    GameObject& bare = world->createObject("Loose Panel");
    bare.setActive(false);
    c.breakable->Target = bare;
    c.breakable->ApplyDamage(200.0f);
    EXPECT_TRUE(bare.activeSelf());
    EXPECT_TRUE(log::contains("BreakableObject on Transmitter 2: its Target Loose Panel has no Rigidbody to fall with"));
}

// Writes down the names of the objects whose recorder wakes, in order.
class EnableRecorder final : public Behaviour {
public:
    // Writes through `log`, so that pointer must be set before the object first wakes.
    void onEnable() override { log->push_back(gameObject().name()); }
    std::vector<std::string>* log = nullptr;
};

class DialogueAnimation : public KitScene {};

TEST_F(DialogueAnimation, TheEndEventRevealsEveryDirectChildInOrderAndNothingWithoutChildren) {
    std::vector<std::string> woke;
    // The batch holds back waking until endBatch, which gives each recorder its log pointer in
    // time.
    world->beginBatch();
    GameObject& box = world->createObject("Dialogue Box");
    auto& handler = box.addComponent<AnimationEventHandler>();
    std::vector<GameObject*> children;
    for (int i = 0; i < 4; ++i) {
        GameObject& child = world->createObject("Line " + std::to_string(i), &box);
        child.addComponent<EnableRecorder>().log = &woke;
        child.setActive(i == 1);
        children.push_back(&child);
    }
    GameObject& deeper = world->createObject("Portrait", children[0]);
    deeper.setActive(false);
    world->endBatch();
    woke.clear();

    handler.DialogueAnimationCompleted();
    for (GameObject* child : children) EXPECT_TRUE(child->activeSelf()) << child->name();
    EXPECT_EQ(woke, (std::vector<std::string>{"Line 0", "Line 2", "Line 3"})) << "in child order";
    EXPECT_FALSE(deeper.activeSelf()) << "only the direct children";

    // A hidden object outside the holder, to show that a handler with no children does not reach
    // further into the scene.
    GameObject& other = world->createObject("Elsewhere");
    other.setActive(false);
    GameObject& holder = world->createObject("Holder");
    auto& lone = holder.addComponent<AnimationEventHandler>();
    lone.DialogueAnimationCompleted();
    EXPECT_TRUE(holder.activeSelf());
    EXPECT_EQ(holder.transform().childCount(), 0u);
    EXPECT_FALSE(other.activeSelf()) << "nothing else in the scene is touched";
}

} // namespace
} // namespace df::test
