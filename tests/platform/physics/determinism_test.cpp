// Determinism: the same scene, stepped the same way in a fresh world, gives bit-identical poses and the
// same events in the same order.
#include "platform/physics/character_controller.h"
#include "ragdoll.h"

#include <cstring>

namespace df::test {
namespace {

struct Playthrough {
    std::vector<float> poses; // every object's position and rotation, in creation order
    std::vector<std::string> events;
};

// Paces by counting its own steps, not by reading a clock: +X while the count modulo 100 is below
// 50, then -X, with a steady drift along +Z. At 0.02 s a step it turns about once a second.
class Pacer final : public Behaviour {
public:
    void fixedUpdate() override {
        m_t += 1;
        const float phase = static_cast<float>(m_t % 100) < 50.0f ? 1.0f : -1.0f;
        gameObject().getComponent<CharacterController>()->simpleMove({2.0f * phase, 0.0f, 1.0f});
    }

private:
    int m_t = 0;
};

Playthrough play() {
    // Declared before the world, so it outlives the event logs that write into its events.
    Playthrough result;
    World world{WorldOptions{.fixedDeltaTime = 0.02f, .seed = 7}};
    GameObject& ground = world.createObject("ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {60, 1, 60};
    GameObject& zone = world.createObject("zone");
    zone.transform().setPosition({0, 1, 3});
    zone.addComponent<BoxCollider>().size = {6, 2, 2};
    zone.getComponent<BoxCollider>()->isTrigger = true;
    zone.addComponent<EventLog>(result.events);
    // A tumbling pile: boxes, spheres and capsules dropped onto one another.
    for (int i = 0; i < 24; ++i) {
        GameObject& o = world.createObject("piece" + std::to_string(i));
        // Heights run from 1 m for the first piece to 17.1 m for the last, and the small x and z
        // offsets repeat every three and four pieces, so the pile topples instead of stacking
        // straight.
        o.transform().setPosition(
            {0.3f * static_cast<float>(i % 3), 1.0f + 0.7f * static_cast<float>(i), 0.2f * static_cast<float>(i % 4)});
        o.transform().setRotation(fromEuler({10.0f * static_cast<float>(i), 7.0f * static_cast<float>(i), 0.0f}));
        switch (i % 3) {
        case 0: o.addComponent<BoxCollider>().size = {0.6f, 0.4f, 0.5f}; break;
        case 1: o.addComponent<SphereCollider>().radius = 0.3f; break;
        // Reached when i % 3 is 2, so i = 2, 5, 8 give directions 0, 1, 0.
        default: o.addComponent<CapsuleCollider>().direction = i % 2; break;
        }
        o.addComponent<Rigidbody>().mass = 1.0f + static_cast<float>(i % 5);
        o.addComponent<EventLog>(result.events);
    }
    const Ragdoll doll = buildRagdoll(world, {3, 2, 0});
    doll.bodies.front()->addTorque({0, 0, 200}, ForceMode::Impulse);
    GameObject& walker = world.createObject("walker");
    walker.transform().setPosition({-3, 0.1f, 0});
    walker.addComponent<CharacterController>().center = {0, 1, 0};
    walker.addComponent<Pacer>();
    walker.addComponent<EventLog>(result.events);

    // The frame time equals the fixed step, giving one physics step a frame and 5 s in total.
    world.runFrames(250, 0.02f);
    for (Rigidbody* b : world.findObjectsOfType<Rigidbody>()) {
        const glm::vec3 p = b->transform().position();
        const glm::quat q = b->transform().rotation();
        result.poses.insert(result.poses.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    const glm::vec3 w = walker.transform().position();
    // The walker has no Rigidbody and is missed by the loop above, so its position is appended
    // separately.
    result.poses.insert(result.poses.end(), {w.x, w.y, w.z});
    return result;
}

TEST(PhysicsDeterminism, TheSameSceneRunTwiceGivesBitIdenticalPoses) {
    log::setEcho(false);
    const Playthrough first = play();
    const Playthrough second = play();
    // Must stop the test on a mismatch, since memcmp reads the first run's length from both
    // buffers.
    ASSERT_EQ(first.poses.size(), second.poses.size());
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different.
    EXPECT_EQ(std::memcmp(first.poses.data(), second.poses.data(), first.poses.size() * sizeof(float)), 0);
    EXPECT_EQ(first.events, second.events);
    // Two empty logs would also compare equal.
    EXPECT_GT(first.events.size(), 10u) << "the scene did collide and trigger";
}

} // namespace
} // namespace df::test
