// Physics costs on one core: 30 m ray casts and radius-10 sphere overlaps against a level of 500 static
// boxes, and one 0.02 s frame with 200 dynamic bodies and 50 walking character controllers, awake and asleep.
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/random.h"
#include "platform/engine/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Times physics queries and whole steps in worlds laid out from fixed seeds. The two query
// benchmarks fill a level with buildLevel, step it once and then cycle through what makeRays
// prepared. The two step benchmarks take a settled crowd from buildCrowd, differ in whether its
// bodies are awake, and report through reportStep. Pointers to bodies and controllers are borrowed
// from the world, which must outlive their use.
constexpr float kStep = 0.02f;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

df::World makeWorld() { return df::World(df::WorldOptions{.fixedDeltaTime = kStep, .seed = 11}); }

void addGround(df::World& world, float size) {
    df::GameObject& ground = world.createObject("ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<df::BoxCollider>().size = {size, 1, size};
}

// 500 boxes over a 200 m square: walls, crates and stacked blocks of assorted sizes, some turned.
void buildLevel(df::World& world) {
    addGround(world, 220.0f);
    df::Random random(3);
    // 499 boxes, since the ground from addGround is the 500th.
    for (int i = 0; i < 499; ++i) {
        df::GameObject& o = world.createObject("block");
        const glm::vec3 size(random.range(0.5f, 8.0f), random.range(0.5f, 6.0f), random.range(0.5f, 8.0f));
        // Each fifth box is lifted 4 m, leaving room beneath it: one 2 m high has its centre at 5
        // and spans 4 to 6, while the others stand on the ground at 0.
        o.transform().setPosition(
            {random.range(-100.0f, 100.0f), size.y * 0.5f + (i % 5 == 0 ? 4.0f : 0.0f), random.range(-100.0f, 100.0f)});
        o.transform().setRotation(df::angleAxis(random.range(0.0f, 90.0f), df::kUp));
        o.addComponent<df::BoxCollider>().size = size;
    }
}

struct Ray {
    glm::vec3 origin;
    glm::vec3 direction;
};

std::vector<Ray> makeRays(int count) {
    df::Random random(5);
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i) {
        const float heading = random.range(0.0f, 6.2831853f);
        // Mostly a little downward, so that rays can meet the ground as well as boxes. At -0.3 the
        // normalised direction drops about 0.287 per metre, 8.6 m over a 30 m cast, more than the
        // highest origin of 3 m.
        const float pitch = random.range(-0.3f, 0.1f);
        rays.push_back({{random.range(-100.0f, 100.0f), random.range(0.5f, 3.0f), random.range(-100.0f, 100.0f)},
                        glm::normalize(glm::vec3(std::cos(heading), pitch, std::sin(heading)))});
    }
    return rays;
}

void BM_Raycast30m(benchmark::State& state) {
    df::log::setEcho(false);
    df::World world = makeWorld();
    buildLevel(world);
    df::PhysicsWorld& physics = df::PhysicsWorld::of(world);
    // Any work the first step does for the newly made boxes is over before the timing.
    world.step(kStep);
    const std::vector<Ray> rays = makeRays(4096);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The mask is the ray count less one and wraps only because 4096 is a power of two, so the
        // two numbers change together.
        const Ray& r = rays[i++ & 4095];
        hits += physics.raycast(r.origin, r.direction, 30.0f).has_value();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_OverlapSphere10(benchmark::State& state) {
    df::log::setEcho(false);
    df::World world = makeWorld();
    buildLevel(world);
    df::PhysicsWorld& physics = df::PhysicsWorld::of(world);
    world.step(kStep);
    const std::vector<Ray> points = makeRays(4096);
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        // Only the origins are used here. Summing the sizes gives each call a result that is
        // needed later.
        found += physics.overlapSphere(points[i++ & 4095].origin, 10.0f).size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["colliders_each"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

// Walks a circle with simpleMove every physics step, as a soldier on patrol would.
class Patrol final : public df::Behaviour {
public:
    explicit Patrol(float phase) : m_angle(phase) {}
    void fixedUpdate() override {
        // 0.02 radians in a 0.02 s step turn the heading by one radian a second, a full circle in
        // about 314 steps.
        m_angle += 0.02f;
        m_controller->simpleMove(glm::vec3(std::cos(m_angle), 0.0f, std::sin(m_angle)) * 3.0f);
    }
    // fixedUpdate uses the controller unchecked, so the object needs its CharacterController
    // before this component, the order buildCrowd keeps.
    void awake() override { m_controller = gameObject().getComponent<df::CharacterController>(); }

private:
    df::CharacterController* m_controller = nullptr;
    float m_angle;
};

struct Crowd {
    std::unique_ptr<df::World> world;
    std::vector<df::Rigidbody*> bodies;
};

// 200 bodies in 40 stacks of five (boxes, spheres and capsules resting on each other) on one side of a
// ground, 50 character controllers patrolling the other side; a few seconds in so that all has landed.
Crowd buildCrowd() {
    Crowd c{std::make_unique<df::World>(df::WorldOptions{.fixedDeltaTime = kStep, .seed = 13}), {}};
    df::World& world = *c.world;
    addGround(world, 120.0f);
    for (int stack = 0; stack < 40; ++stack) {
        const int row = stack / 8; // eight stacks a row
        const glm::vec3 base(-40.0f + 4.0f * static_cast<float>(stack % 8), 0.0f,
                             -30.0f + 4.0f * static_cast<float>(row));
        // y is the top of the stack so far; each piece adds half its height before it is placed
        // and half after, so it touches the one below. The centres come to 0.3, 1.0, 1.9, 2.7 and
        // 3.4.
        float y = 0.0f;
        for (int level = 0; level < 5; ++level) {
            df::GameObject& o = world.createObject("piece");
            switch (level % 3) {
            case 0:
                o.addComponent<df::BoxCollider>().size = {1.0f, 0.6f, 1.0f};
                y += 0.3f;
                o.transform().setPosition(base + glm::vec3(0, y, 0));
                y += 0.3f;
                break;
            case 1:
                o.addComponent<df::SphereCollider>().radius = 0.4f;
                y += 0.4f;
                o.transform().setPosition(base + glm::vec3(0, y, 0));
                y += 0.4f;
                break;
            default:
                o.addComponent<df::CapsuleCollider>().direction = 0; // lying: 0.5 radius
                y += 0.5f;
                o.transform().setPosition(base + glm::vec3(0, y, 0));
                y += 0.5f;
                break;
            }
            c.bodies.push_back(&o.addComponent<df::Rigidbody>());
        }
    }
    for (int i = 0; i < 50; ++i) {
        df::GameObject& o = world.createObject("soldier");
        const int row = i / 7; // seven soldiers a row
        o.transform().setPosition(
            {10.0f + 6.0f * static_cast<float>(i % 7), 0.1f, -30.0f + 6.0f * static_cast<float>(row)});
        o.addComponent<df::CharacterController>().center = {0, 1, 0};
        // Phases 0.3 radians apart send neighbouring soldiers off in different directions.
        o.addComponent<Patrol>(0.3f * static_cast<float>(i));
    }
    world.runFrames(150, kStep);
    return c;
}

void reportStep(benchmark::State& state) {
    // The rate divides by the measured seconds and the inversion turns steps per time into time
    // per step: 1000 steps in 2 s give 1 / 2 = 0.5, inverted 2 ms. The second counter's extra
    // factor makes that 2 / 16.67, about 0.12 of a frame.
    state.counters["ms_per_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["share_of_60Hz_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3 * kFrameBudgetMs,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Step200Bodies50Controllers(benchmark::State& state) {
    df::log::setEcho(false);
    Crowd c = buildCrowd();
    for (auto _ : state) {
        state.PauseTiming();
        // Bodies at rest may fall asleep, which would turn this into the sleeping benchmark.
        // Waking them is kept out of the time.
        for (df::Rigidbody* b : c.bodies) b->wakeUp();
        state.ResumeTiming();
        c.world->step(kStep);
    }
    reportStep(state);
}

void BM_Step200SleepingBodies50Controllers(benchmark::State& state) {
    df::log::setEcho(false);
    Crowd c = buildCrowd();
    for (df::Rigidbody* b : c.bodies) b->sleep();
    for (auto _ : state) c.world->step(kStep);
    // Counts who is still asleep at the end: fewer than 200 means something woke bodies and the
    // time includes their cost.
    std::size_t sleeping = 0;
    for (df::Rigidbody* b : c.bodies) sleeping += b->isSleeping();
    state.counters["asleep"] = static_cast<double>(sleeping);
    reportStep(state);
}

} // namespace

BENCHMARK(BM_Raycast30m);
BENCHMARK(BM_OverlapSphere10);
BENCHMARK(BM_Step200Bodies50Controllers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step200SleepingBodies50Controllers)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
