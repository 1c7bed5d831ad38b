// Small scenes for physics tests: a world with the game's fixed step, objects with colliders and bodies made
// in one line, and a behaviour that writes down every physics event it receives.
#pragma once

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace df::test {

// Writes "receiver enter|exit|hit|part other" lines; keeps the contacts of each collision enter.
class EventLog final : public Behaviour {
public:
    struct Hit {
        std::string other;
        std::vector<ContactPoint> contacts; // pointers inside are only good during the call
        glm::vec3 relativeVelocity;
        bool otherHasBody;
    };

    explicit EventLog(std::vector<std::string>& journal) : m_journal(&journal) {}

    void onTriggerEnter(Collider& other) override { note("enter", other); }
    void onTriggerExit(Collider& other) override { note("exit", other); }
    void onCollisionEnter(const Collision& c) override {
        note("hit", *c.collider);
        hits.push_back({c.gameObject().name(), c.contacts, c.relativeVelocity, c.rigidbody != nullptr});
    }
    void onCollisionExit(const Collision& c) override { note("part", *c.collider); }

    std::vector<Hit> hits;

private:
    void note(const char* what, Collider& other) {
        m_journal->push_back(gameObject().name() + " " + what + " " + other.gameObject().name());
    }
    std::vector<std::string>* m_journal;
};

class PhysicsScene : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    void SetUp() override { log::setEcho(false); }

    PhysicsWorld& physics() { return PhysicsWorld::of(world); }
    void run(double seconds) { world.runSeconds(seconds, kStep); }
    void steps(int n) { world.runFrames(n, kStep); }

    GameObject& object(const std::string& name, const glm::vec3& position, GameObject* parent = nullptr) {
        GameObject& o = world.createObject(name, parent);
        o.transform().setPosition(position);
        return o;
    }
    // A box of `size`; with a mass it gets a dynamic body.
    GameObject& box(const std::string& name, const glm::vec3& position, const glm::vec3& size, float mass = 0.0f) {
        GameObject& o = object(name, position);
        o.addComponent<BoxCollider>().size = size;
        if (mass > 0.0f) o.addComponent<Rigidbody>().mass = mass;
        return o;
    }
    GameObject& sphere(const std::string& name, const glm::vec3& position, float radius, float mass = 0.0f) {
        GameObject& o = object(name, position);
        o.addComponent<SphereCollider>().radius = radius;
        if (mass > 0.0f) o.addComponent<Rigidbody>().mass = mass;
        return o;
    }
    // A 100 m square floor whose top is at y = 0.
    GameObject& ground() { return box("ground", {0.0f, -0.5f, 0.0f}, {100.0f, 1.0f, 100.0f}); }

    std::vector<std::string> journal; // outlives the world, whose teardown may still write to it
    World world{WorldOptions{.fixedDeltaTime = kStep, .seed = 1}};
};

inline bool near(const glm::vec3& a, const glm::vec3& b, float tolerance) { return glm::length(a - b) <= tolerance; }

} // namespace df::test
