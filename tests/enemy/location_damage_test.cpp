// LocationDamage on the hit colliders of kit NPCs: what each kind of hit costs the NPC, when the killing shot
// is a head shot (sound, label, the level's head-shot count, slow motion), once per part until it is enabled
// again, and the live NPC's parts letting a dead body's parts through.
#include "platform/kit/npc_scene.h"

#include "enemy/enemy_types.h"
#include "enemy/location_damage.h"
#include "mission/level_model.h"
#include "platform/audio/audio_clip_library.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/kit/kit_hits.h"
#include "platform/kit/npc_body_part.h"
#include "platform/kit/slow_motion.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace df::test {
namespace {

// Paths are looked up with Transform::find from the NPC's own transform, and kChest again from the
// ragdoll's, so both hierarchies must keep these bone names.
constexpr const char* kHead = "pelvis/chest/head";
constexpr const char* kChest = "pelvis/chest";
// Only an expectation: the multiplier in force is copied from the template's own part in
// spawnSoldier, so changing it in the template means changing it here too.
constexpr float kHeadMultiplier = 3.0f; // the template's head part

// Builds on the kit's NPC scene and adds what a head shot touches outside the NPC: a label, the
// level's counter and the sound. Tests spawn a soldier, adjust its parts, run a frame, then strike
// a part through hit and read the results from the NPC, the level and the audio backend.
class LocationDamageTest : public NpcScene {
protected:
    void SetUp() override {
        NpcScene::SetUp();
        registerEnemyTypes(TypeRegistry::global());
        // The shipped head-shot sound, so that playing it can be heard by the silent backend.
        AudioClipLibrary shipped(std::filesystem::path(DF_SOURCE_DIR) / "assets");
        world->system<AudioSystem>()->clips().add(shipped.clip("head_shot"));

        GameObject& label = world->createObject("HeadShotLabel");
        headShotLabel = &label.addComponent<Text>();
        // Starts hidden, so an active label later means that a head shot has shown it.
        label.setActive(false);
        level = &world->createObject("Level").addComponent<LevelModel>();
        // An objective of one head shot: the first takes the count to 0 and sets Headshot_level,
        // and a second takes it to -1.
        level->TotalHeadshotsEnemies = 1;
        shooter = target({0, 0, -20});
    }

    // A kit NPC from the shipped template whose hit colliders carry LocationDamage in place of the kit's own
    // body parts, with the same multipliers; its head makes head shots. With `ragdoll` false it goes limp where
    // it stands and keeps its parts.
    KitNpc& spawnSoldier(const glm::vec3& at, bool ragdoll = true) {
        KitNpc& npc = spawnNpc(at);
        // Must be cleared before the NPC dies: with a ragdoll the struck parts would not stay for
        // a test that shoots the same head twice.
        if (!ragdoll) npc.ragdollTemplate = {};
        for (NpcBodyPart* kitPart : npc.gameObject().getComponentsInChildren<NpcBodyPart>()) {
            auto& location = kitPart->gameObject().addComponent<LocationDamage>();
            location.AIComponent = npc;
            // Read from the kit part before that part is destroyed below, so the damage figures
            // stay those of the template.
            location.damageMultiplier = kitPart->damageMultiplier;
            world->destroy(*kitPart);
        }
        LocationDamage& head = part(npc, kHead);
        head.headShot = "head_shot";
        // All soldiers of a test share this one label, so it tells that a head shot was made but
        // not by which soldier.
        head.headShotText = *headShotLabel;
        return npc;
    }
    // The path must lead to a bone that carries a LocationDamage, as the result is dereferenced.
    // Call it on a soldier from spawnSoldier, since a plain kit NPC has other components on its
    // bones.
    static LocationDamage& part(KitNpc& npc, const char* path) {
        Transform* bone = npc.transform().find(path);
        EXPECT_NE(bone, nullptr) << path;
        return *bone->gameObject().getComponent<LocationDamage>();
    }
    // A hit on the part's collider from `from`, routed the way the kit routes weapon hits and blasts.
    static KitHitTaker hit(LocationDamage& part, float damage, const glm::vec3& from, bool player = true,
                           bool explosion = false, float kitPush = 0.0f) {
        KitHit h;
        h.damage = damage;
        h.point = part.transform().position();
        // Needs an attacker position different from the part's own, because a zero vector has no
        // direction to normalise.
        h.direction = glm::normalize(h.point - from);
        // The head-shot range is tested through this position: HeadShotTest changes nothing else
        // to move the attacker nearer or farther.
        h.attackerPosition = from;
        h.fromPlayer = player;
        h.explosion = explosion;
        h.pushForce = kitPush;
        return routeKitHit(part.gameObject(), h, part.gameObject().getComponent<Rigidbody>());
    }
    // The voices of the clip that the silent backend is playing.
    std::vector<const VoiceState*> playing(const std::string& clip) const {
        auto& backend = static_cast<NullAudioBackend&>(world->system<AudioSystem>()->backend());
        std::vector<const VoiceState*> found;
        // Scans ids 1 to 999 and skips those for which the backend has no voice. A sound whose
        // voice had a higher id would not be found.
        for (VoiceId id = 1; id < 1000; ++id) {
            const VoiceState* voice = backend.voice(id);
            if (voice && voice->clip && voice->clip->name() == clip) found.push_back(voice);
        }
        return found;
    }
    // Searches the root objects by name. If the label's timer object were renamed or given a
    // parent, this would return false even while it was still there, and the clean-up check would
    // pass without testing anything.
    bool headShotRunnerLeft() const {
        for (GameObject* root : world->rootObjects()) {
            if (root->name() == "HeadShotText") return true;
        }
        return false;
    }

    Text* headShotLabel = nullptr;
    LevelModel* level = nullptr;
    NpcTarget shooter;
};

// The multiplier belongs to the player's hits, blasts included; NPC fire and mines cost the plain
// damage even on the head. With 10 damage a head hit by the player leaves 100 - 10 * 3 = 70 hit
// points, and one by an NPC leaves 90.
TEST_F(LocationDamageTest, ThePlayersHitsAreMultipliedAndEveryOtherHitPassesUnchanged) {
    struct Case {
        const char* part;
        bool player, explosion;
        float loss; // of 10 damage
    };
    const Case cases[] = {
        {kHead, true, false, 10.0f * kHeadMultiplier},
        {kChest, true, false, 10.0f},
        {kHead, true, true, 10.0f * kHeadMultiplier}, // the player's grenade
        {kHead, false, false, 10.0f},                 // NPC fire
        {kHead, false, true, 10.0f},                  // a mine
    };
    float x = -15.0f;
    for (const Case& c : cases) {
        // x grows before use, so the five soldiers stand at -10, -5, 0, 5 and 10. A new one for
        // each case means the loss is always counted from full health.
        KitNpc& npc = spawnSoldier({x += 5.0f, 0, 0});
        steps(1);
        LocationDamage& struck = part(npc, c.part);
        EXPECT_EQ(hit(struck, 10.0f, struck.transform().position() - glm::vec3(0, 0, 10), c.player, c.explosion),
                  KitHitTaker::BodyPart);
        EXPECT_FLOAT_EQ(npc.hitPoints, 100.0f - c.loss) << c.part << " player " << c.player << " blast " << c.explosion;
    }
}

TEST_F(LocationDamageTest, APartWithoutItsNpcReportsAndIgnoresTheHit) {
    KitNpc& npc = spawnSoldier({0, 0, 0});
    steps(1);
    LocationDamage& chest = part(npc, kChest);
    chest.AIComponent.reset();
    // 200 damage would kill if it reached the NPC, so full health afterwards shows that the hit
    // was dropped whole.
    hit(chest, 200.0f, {0, 1, -10});
    EXPECT_FLOAT_EQ(npc.hitPoints, 100.0f);
    EXPECT_FALSE(npc.dead());
    EXPECT_TRUE(log::contains(
        "LocationDamage on chest: the body part has no reference to its NPC component; set AIComponent in the scene"));
}

TEST_F(LocationDamageTest, TheKillingHitPushesThePartWithThePartsOwnForce) {
    KitNpc& still = spawnSoldier({-3, 0, 0});
    KitNpc& pushed = spawnSoldier({3, 0, 0});
    // The two soldiers differ only in this force and in where they stand, so a difference between
    // their bodies comes from the part's push.
    part(still, kChest).damageForce = 0.0f;
    part(pushed, kChest).damageForce = 40.0f;
    steps(1);
    for (KitNpc* npc : {&still, &pushed}) {
        LocationDamage& chest = part(*npc, kChest);
        // The kit's own push is not the part's: the hit brings none.
        hit(chest, 200.0f, chest.transform().position() - glm::vec3(0, 0, 10), true, false, 0.0f);
        ASSERT_TRUE(npc->dead());
    }
    ASSERT_TRUE(still.ragdoll() && pushed.ragdoll());
    // Held by handle because the bodies have to last through the 1.5 s run; the assertion after it
    // fails if either was destroyed meanwhile.
    Handle<GameObject> stillBody(*still.ragdoll()), pushedBody(*pushed.ragdoll());
    run(1.5);
    ASSERT_TRUE(stillBody && pushedBody);
    const float stillZ = stillBody->transform().find(kChest)->position().z;
    const float pushedZ = pushedBody->transform().find(kChest)->position().z;
    // The shot travels along +z. The unpushed body is the yardstick, since a limp body can shift a
    // little in z just by falling.
    EXPECT_GT(pushedZ, stillZ + 0.3f) << "thrown along the shot";
}

// One hit on the head and what must follow from it. The printer shows a failing case by its name
// instead of its raw bytes.
struct HeadShotCase {
    const char* name;
    bool player, explosion;
    float distance; // from the head to the attacker
    bool clip;      // the part has its head-shot sound
    float damage;   // 40 on the head kills a fresh NPC through the player's multiplier
    float sloMoKillChance;
    bool headShot, slowMotion;
    friend void PrintTo(const HeadShotCase& c, std::ostream* os) { *os << c.name; }
};

class HeadShotTest : public LocationDamageTest, public ::testing::WithParamInterface<HeadShotCase> {};

// Follows one hit through its stages: health, head-shot state and slow motion change within the
// hit itself, while the label appears only in a later frame.
TEST_P(HeadShotTest, OnlyThePlayersKillingShotFromUnder8000IsAHeadShot) {
    const HeadShotCase& c = GetParam();
    KitNpc& npc = spawnSoldier({0, 0, 0});
    LocationDamage& head = part(npc, kHead);
    if (!c.clip) head.headShot.clear();
    head.sloMoKillChance = c.sloMoKillChance;
    head.sloMoTime = 2.0f;
    steps(1);
    const glm::vec3 at = head.transform().position();
    glm::vec3 from = at;
    from.x += c.distance;
    // Compared exactly because 8000 is the first distance that no longer counts: a rounding error
    // in the sum could move that case to the other side of the limit.
    ASSERT_EQ(glm::distance(at, from), c.distance) << "the attacker stands exactly that far away";

    hit(head, c.damage, from, c.player, c.explosion);
    // Checks that the case kills or spares as intended: 40 * 3 = 120 kills, 10 * 3 = 30 does not,
    // and NPC fire needs its full 120 because it gets no multiplier.
    EXPECT_EQ(npc.hitPoints <= 0.0f, c.damage * (c.player ? kHeadMultiplier : 1.0f) >= 100.0f);
    EXPECT_EQ(head.headShotState, c.headShot);
    EXPECT_EQ(SlowMotion::of(*world).active(), c.slowMotion);
    if (c.slowMotion) {
        EXPECT_FLOAT_EQ(SlowMotion::of(*world).remaining(), 2.0f);
    }
    EXPECT_FALSE(headShotLabel->gameObject().activeSelf()) << "not at once";
    run(0.1); // 0.03 s of game time in slow motion
    const auto sounds = playing("head_shot");
    // Must stop the test on a mismatch, since sounds[0] is read next.
    ASSERT_EQ(sounds.size(), c.headShot ? 1u : 0u);
    if (c.headShot) {
        EXPECT_FLOAT_EQ(sounds[0]->gain, 0.6f);
        EXPECT_EQ(sounds[0]->spatialBlend, 0.0f) << "flat";
        EXPECT_EQ(sounds[0]->maxDistance, 500.0f);
    }
    EXPECT_EQ(headShotLabel->gameObject().activeSelf(), c.headShot);
    EXPECT_EQ(level->TotalHeadshotsEnemies, c.headShot ? 0 : 1);
    EXPECT_EQ(level->Headshot_level, c.headShot);
}

// 7999.5 and 8000 enclose the range limit, and chances of 1 and 0 take the luck out of slow
// motion. The other cases each break one condition of a head shot; without a clip even a proper
// kill leaves label and count alone. The names become test names, so they must be unique and hold
// no spaces.
INSTANTIATE_TEST_SUITE_P(
    Shots, HeadShotTest,
    ::testing::Values(HeadShotCase{"PlayerKillFromJustUnder8000", true, false, 7999.5f, true, 40.0f, 1.0f, true, true},
                      HeadShotCase{"NoSlowMotionAtChanceZero", true, false, 10.0f, true, 40.0f, 0.0f, true, false},
                      HeadShotCase{"PlayerKillFrom8000", true, false, 8000.0f, true, 40.0f, 1.0f, false, false},
                      HeadShotCase{"KillByExplosion", true, true, 3.0f, true, 40.0f, 1.0f, false, false},
                      HeadShotCase{"KillByNpcFire", false, false, 10.0f, true, 120.0f, 1.0f, false, false},
                      HeadShotCase{"PartWithoutClip", true, false, 10.0f, false, 40.0f, 1.0f, false, false},
                      HeadShotCase{"ShotThatDoesNotKill", true, false, 10.0f, true, 10.0f, 1.0f, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocationDamageTest, APartMakesOneHeadShotUntilEnabledAgainAndTheObjectiveStaysMet) {
    KitNpc& npc = spawnSoldier({0, 0, 0}, false);
    LocationDamage& head = part(npc, kHead);
    steps(1);
    const glm::vec3 from = head.transform().position() - glm::vec3(0, 0, 15);
    hit(head, 40.0f, from);
    ASSERT_TRUE(npc.dead());
    steps(1);
    EXPECT_TRUE(headShotLabel->gameObject().activeSelf());
    EXPECT_EQ(level->TotalHeadshotsEnemies, 0);
    EXPECT_TRUE(level->Headshot_level);
    // 73 and then 5 more frames of 0.02 s make 1.46 s and 1.56 s, which brackets a display time of
    // about 1.5 s. Changing the frame length or the display time means recounting both.
    steps(73); // frames of 0.02 s
    EXPECT_TRUE(headShotLabel->gameObject().activeSelf()) << "1.46 s after it showed";
    steps(5);
    EXPECT_FALSE(headShotLabel->gameObject().activeSelf()) << "1.56 s after it showed";
    EXPECT_FALSE(headShotRunnerLeft()) << "the label's timer cleans up after itself";

    hit(head, 40.0f, from); // the body, shot again in the head
    run(0.1);
    EXPECT_EQ(level->TotalHeadshotsEnemies, 0) << "one head shot per part";

    head.setEnabled(false);
    // Enabling the part again is what clears headShotState. The NPC is still dead, yet the next
    // hit on its head counts as a new head shot.
    head.setEnabled(true);
    EXPECT_FALSE(head.headShotState);
    hit(head, 40.0f, head.transform().position() - glm::vec3(0, 0, 15));
    run(0.1);
    // The count goes on below zero, from 0 to -1, so code that reads it must not take zero as its
    // lowest value; Headshot_level is not taken back.
    EXPECT_EQ(level->TotalHeadshotsEnemies, -1);
    EXPECT_TRUE(level->Headshot_level) << "met for good";
}

// Two parts meeting, described by whether the NPC behind each one lives. fallingNpcAlive has no
// effect when fallingHasPart is false, as no NPC is then made for the falling body.
struct ContactCase {
    const char* name;
    bool lowerNpcAlive;  // the NPC of the part struck from above
    bool fallingHasPart; // the falling body is a LocationDamage part
    bool fallingNpcAlive;
    bool passesThrough;
    friend void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }
};

class DeadBodyContactTest : public LocationDamageTest, public ::testing::WithParamInterface<ContactCase> {};

// A ball is dropped on a fixed part and must either rest on it or fall through to the floor.
TEST_P(DeadBodyContactTest, ALiveNpcsPartLetsOnlyADeadNpcsPartThrough) {
    const ContactCase& c = GetParam();
    // An NPC without body or colliders is enough, because the part only needs to learn whether its
    // NPC is dead. It is killed before the simulation runs, so the state is settled at first
    // contact.
    const auto bareNpc = [&](const char* name, bool alive) -> KitNpc& {
        KitNpc& npc = world->createObject(name).addComponent<KitNpc>();
        if (!alive) npc.kill();
        return npc;
    };
    // The top of the box is at 3.25, so a ball of radius 0.3 comes to rest near 3.55 and otherwise
    // ends near the floor. The limits of 3 and 1 below lie clear of both.
    GameObject& shoulder = box("Shoulder", {0, 3, 0}, {2, 0.5f, 2});
    shoulder.addComponent<LocationDamage>().AIComponent = bareNpc("Standing", c.lowerNpcAlive);
    GameObject& falling = world->createObject("Falling");
    falling.transform().setPosition({0, 5, 0});
    falling.addComponent<Rigidbody>();
    auto& ball = falling.addComponent<SphereCollider>();
    ball.radius = 0.3f;
    if (c.fallingHasPart) falling.addComponent<LocationDamage>().AIComponent = bareNpc("Fallen", c.fallingNpcAlive);

    // Falling 1.45 m to the part takes about 0.5 s and reaching the floor about 1 s, so 2 s leaves
    // time to settle.
    run(2.0);
    EXPECT_EQ(PhysicsWorld::of(*world).getIgnoreCollision(*shoulder.getComponent<BoxCollider>(), ball),
              c.passesThrough);
    if (c.passesThrough) {
        EXPECT_LT(falling.transform().position().y, 1.0f) << "down on the floor";
    } else {
        EXPECT_GT(falling.transform().position().y, 3.0f) << "resting on the part";
    }
}

// The parts pass through each other when exactly one of the two NPCs is dead, whichever of them
// lies below. Two live, two dead, or a body without a part collide as usual.
INSTANTIATE_TEST_SUITE_P(Bodies, DeadBodyContactTest,
                         ::testing::Values(ContactCase{"DeadNpcsPart", true, true, false, true},
                                           ContactCase{"LiveNpcsPart", true, true, true, false},
                                           ContactCase{"PlainBody", true, false, false, false},
                                           ContactCase{"LivePartOntoADeadNpcsPart", false, true, true, true},
                                           ContactCase{"BothDead", false, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace df::test
