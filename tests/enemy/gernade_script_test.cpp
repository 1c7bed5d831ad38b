// GernadeScript: the enemy grenade goes off on its first contact with anything (never on its own), leaves
// its blast effect for 3 s, hurts the player in range once per explosion and pushes the bodies in range.
#include "enemy_scene.h"
#include "grenade_templates.h"

#include "enemy/gernade_script.h"
#include "platform/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace df::test {
namespace {

constexpr float kPlayerDamage = 30.0f;
constexpr float kRange = 6.0f;
constexpr float kForce = 500.0f;

class GernadeScriptTest : public EnemyScene {
protected:
    void SetUp() override {
        EnemyScene::SetUp();
        writeTemplate(kBlastTemplateName, kBlastTemplate);
        writeTemplate(kGrenadeTemplateName, grenadeTemplate(kPlayerDamage, kRange, kForce));
    }

    GameObject& launch(const glm::vec3& at, const glm::vec3& velocity, bool gravity = true) {
        GameObject* grenade = instantiate(*world, kGrenadeTemplateName, nullptr, at, kIdentityRotation);
        if (!grenade) throw std::runtime_error("the grenade template does not load:\n" + loggedLines());
        auto* body = grenade->getComponent<Rigidbody>();
        body->setUseGravity(gravity);
        body->setVelocity(velocity);
        return *grenade;
    }
    // Runs frame by frame until the grenade is gone or `seconds` have passed; whether it went.
    bool runUntilGone(const Handle<GameObject>& grenade, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kEnemyFrame) && grenade; ++i) steps(1);
        return !grenade;
    }
    static std::string loggedLines() {
        std::string text;
        for (const LogLine& line : log::captured()) text += line.text + "\n";
        return text;
    }
};

struct ContactCase {
    const char* name;
    glm::vec3 start;
    glm::vec3 velocity;
    bool gravity;
    bool explodes;
    glm::vec3 blastNear; // where the blast appears, when it explodes
};

TEST_F(GernadeScriptTest, GoesOffOnItsFirstContactAndOnlyThen) {
    // A wall whose face is at x = 4, beside the drop spot.
    box("Wall", {4.25f, 1.5f, 0.0f}, {0.5f, 3.0f, 4.0f});
    const ContactCase cases[] = {
        {"thrown at the wall", {0, 1.5f, 0}, {12, 0, 0}, true, true, {4.0f - kGrenadeBallRadius, 1.0f, 0}},
        {"dropped on the floor", {0, 1.0f, 0}, {0, 0, 0}, true, true, {0, kGrenadeBallRadius, 0}},
        {"landing on the floor at a slant", {-8, 1.0f, 5}, {15, 0, 0}, true, true, {-1.5f, kGrenadeBallRadius, 5}},
        {"floating, touching nothing", {0, 1.0f, 0}, {0, 0, 0}, false, false, {}},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<GameObject> grenade(launch(c.start, c.velocity, c.gravity));
        steps(5); // in flight: nothing touched yet
        ASSERT_TRUE(grenade);
        EXPECT_EQ(world->find(kBlastTemplateName), nullptr);

        EXPECT_EQ(runUntilGone(grenade, 5.0), c.explodes);
        GameObject* blast = world->find(kBlastTemplateName);
        if (!c.explodes) {
            EXPECT_EQ(blast, nullptr);
            world->destroy(*grenade);
            steps(1);
            continue;
        }
        ASSERT_NE(blast, nullptr);
        const glm::vec3 at = blast->transform().position();
        EXPECT_NEAR(at.x, c.blastNear.x, 0.3f); // within a physics step of flight
        EXPECT_NEAR(at.z, c.blastNear.z, 0.2f);
        if (c.velocity == glm::vec3(0.0f)) {
            EXPECT_NEAR(at.y, c.blastNear.y, 0.05f);
        }
        EXPECT_EQ(blast->transform().rotation(), kIdentityRotation);

        const Handle<GameObject> effect(*blast);
        run(GernadeScript::kBlastSeconds - 0.1);
        EXPECT_TRUE(effect);
        run(0.2);
        EXPECT_FALSE(effect);
    }
}

// A grenade meeting the ground at a shallow angle at throwing speed slides far within the step that made
// the contact: it goes off all the same, and does not skid on.
TEST_F(GernadeScriptTest, GoesOffLandingFlatAtThrowingSpeed) {
    Handle<GameObject> grenade(launch({-8.0f, 0.5f, -25.0f}, {0.0f, 0.0f, 20.0f}));
    EXPECT_TRUE(runUntilGone(grenade, 1.0));
}

struct PlayerCase {
    const char* name;
    float distance;     // of the player from the drop point, metres along x
    bool twoColliders;  // the player carries a second collider tagged "Player"
    float hitPointsLost;
    int lines;          // "DamagePlayer" lines
};

TEST_F(GernadeScriptTest, HurtsThePlayerInRangeOncePerExplosion) {
    const PlayerCase cases[] = {
        {"near", 2.0f, false, kPlayerDamage, 1},
        {"near, two colliders", 2.0f, true, kPlayerDamage, 2},
        {"out of range", kRange + 2.0f, false, 0.0f, 0},
    };
    PlayerRig& rig = player({0, 0, 0});
    GameObject& pack = world->createObject("Pack", rig.object);
    pack.setTag("Player");
    pack.transform().setLocalPosition({0.0f, 0.9f, -0.6f}); // behind the capsule, clear of it
    pack.addComponent<BoxCollider>().size = glm::vec3(0.3f);
    steps(2);
    for (const PlayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        log::clearCaptured();
        rig.player->hitPoints = 100.0f;
        pack.setActive(c.twoColliders);
        placePlayer({c.distance, 0, 0});
        steps(2);

        Handle<GameObject> grenade(launch({0, 0.3f, 0}, {0, 0, 0}));
        ASSERT_TRUE(runUntilGone(grenade, 2.0));
        EXPECT_FLOAT_EQ(rig.player->hitPoints, 100.0f - c.hitPointsLost);
        EXPECT_EQ(log::count("DamagePlayer"), c.lines);
        steps(2);
    }
}

TEST_F(GernadeScriptTest, PushesTheBodiesInRangeAwayFromTheBlast) {
    auto crate = [&](const char* name, float x) -> Rigidbody& {
        GameObject& o = world->createObject(name);
        o.transform().setPosition({x, 0.5f, 0.0f});
        o.addComponent<BoxCollider>().size = glm::vec3(1.0f);
        return o.addComponent<Rigidbody>();
    };
    Rigidbody& near = crate("NearCrate", 3.0f);
    Rigidbody& far = crate("FarCrate", kRange + 4.0f);
    run(1.0); // the crates settle on the ground

    Handle<GameObject> grenade(launch({0, 0.3f, 0}, {0, 0, 0}));
    ASSERT_TRUE(runUntilGone(grenade, 2.0));
    steps(2); // the push acts in the physics step after the one that set the grenade off
    EXPECT_GT(near.velocity().x, 1.0f);
    EXPECT_LT(glm::length(far.velocity()), 0.05f);
}

} // namespace
} // namespace df::test
