// The pool of spent cases: made once, each integrated by hand in world space every frame.
#include "platform/kit/case_ejector.h"

#include "platform/engine/field_rules.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/graphics/mesh_renderer.h"

#include <algorithm>

namespace df {

namespace {

constexpr float kFadeShare = 1.0f / 3.0f; // of the lifetime, at its end
constexpr float kBounce = 0.3f;           // of the vertical speed kept by the bounce
constexpr float kFloorFriction = 0.4f;    // of the horizontal speed kept by the bounce
constexpr float kRestSpeed = 0.4f;        // m/s: slower than this off a bounce, it lies still

} // namespace

void CaseEjector::describe(TypeBuilder<CaseEjector>& type) {
    type.field("capacity", &CaseEjector::capacity, rules::whole(1, kMaxCapacity))
        .field("lifetime", &CaseEjector::lifetime, rules::seconds())
        .field("gravity", &CaseEjector::gravity);
}

// The pool takes its size here once, so a later change to capacity does not resize it. Each record
// keeps its default age of -1, which marks it free, and its object stays switched off until
// eject() picks it.
void CaseEjector::awake() {
    const int count = std::clamp(capacity, 1, kMaxCapacity);
    m_cases.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        GameObject& o = world().createObject("Case", &gameObject());
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = PrimitiveMesh::Cylinder;
        r.castShadows = false;
        o.setActive(false);
        Case& c = m_cases[static_cast<std::size_t>(i)];
        c.object = o;
        c.renderer = r;
    }
}

void CaseEjector::eject(glm::vec3 position, glm::vec3 velocity, glm::quat rotation, float length, glm::vec4 colour,
                        float floorHeight) {
    // Written as a negated test so that a NaN length is turned away along with zero and negative
    // ones.
    if (m_cases.empty() || !(length > 0.0f)) return;
    // A free case, else the one thrown longest ago.
    Case* pick = nullptr;
    for (Case& c : m_cases) {
        if (c.age < 0.0f) {
            pick = &c;
            break;
        }
        // Remembers the lowest order seen so far, so with no free case the loop ends on the oldest
        // throw, which is cut short and reused.
        if (!pick || c.order < pick->order) pick = &c;
    }
    GameObject* o = pick->object.get();
    if (!o) return;
    Random& random = world().random();
    pick->position = position;
    pick->velocity = velocity;
    pick->rotation = rotation;
    // Degrees per second. The Z range is wholly negative, so cases tumble the same way about that
    // axis, while X and Y may go either way.
    pick->spin = glm::vec3(random.range(-900.0f, 900.0f), random.range(-200.0f, 200.0f), random.range(-1400.0f, -600.0f));
    pick->colour = colour;
    pick->floor = floorHeight;
    pick->age = 0.0f;
    pick->bounced = false;
    pick->resting = false;
    pick->order = ++m_thrown;
    // The cylinder stands along its Y: laid along X, the case's length, a third of that across.
    o->transform().setLocalScale({length / 3.0f, length * 0.5f, length / 3.0f});
    o->transform().setPositionAndRotation(position, rotation * angleAxis(90.0f, kForward));
    // A reused case may still carry the faded alpha of its last flight.
    if (MeshRenderer* r = pick->renderer.get()) r->material.color = colour;
    o->setActive(true);
}

int CaseEjector::inFlight() const {
    return static_cast<int>(std::count_if(m_cases.begin(), m_cases.end(), [](const Case& c) { return c.age >= 0.0f; }));
}

bool CaseEjector::casePosition(int index, glm::vec3& out) const {
    std::vector<const Case*> flying;
    for (const Case& c : m_cases) {
        if (c.age >= 0.0f) flying.push_back(&c);
    }
    // Slots are reused in any order, so age has to come from the throw number, not from the place
    // in the pool.
    std::sort(flying.begin(), flying.end(), [](const Case* a, const Case* b) { return a->order < b->order; });
    if (index < 0 || index >= static_cast<int>(flying.size())) return false;
    out = flying[static_cast<std::size_t>(index)]->position;
    return true;
}

void CaseEjector::onDisable() {
    for (Case& c : m_cases) {
        c.age = -1.0f;
        if (GameObject* o = c.object.get()) o->setActive(false);
    }
}

void CaseEjector::update() {
    const float dt = world().time().deltaTime();
    if (dt <= 0.0f) return;
    // The floor of 0.05 s also keeps the fade's divisor below above zero.
    const float life = std::max(lifetime, 0.05f);
    for (Case& c : m_cases) {
        if (c.age < 0.0f) continue;
        GameObject* o = c.object.get();
        c.age += dt;
        if (!o || c.age >= life) {
            c.age = -1.0f;
            if (o) o->setActive(false);
            continue;
        }
        if (!c.resting) {
            // Velocity is updated before position, so the step already uses this frame's fall.
            c.velocity.y -= gravity * dt;
            c.position += c.velocity * dt;
            c.rotation = c.rotation * fromEuler(c.spin * dt);
            // Only a falling case lands; one thrown upwards from below the floor height is left to
            // rise.
            if (c.position.y <= c.floor && c.velocity.y < 0.0f) {
                c.position.y = c.floor;
                // Landing at 3 m/s, a case leaves at 0.9 m/s upwards and rests on its second
                // landing; one landing at 0.3 m/s rests at once.
                if (c.bounced || -c.velocity.y < kRestSpeed) {
                    c.resting = true;
                    c.velocity = glm::vec3(0.0f);
                    // Lying on its side where it stopped.
                    c.rotation = angleAxis(toEuler(c.rotation).y, kUp);
                } else {
                    c.bounced = true;
                    c.velocity = glm::vec3(c.velocity.x * kFloorFriction, -c.velocity.y * kBounce,
                                           c.velocity.z * kFloorFriction);
                    c.spin *= 0.3f;
                }
            }
        }
        // Resting cases are written too: the pose is in world space, so they stay put when the
        // ejector moves.
        o->transform().setPositionAndRotation(c.position, c.rotation * angleAxis(90.0f, kForward));
        if (MeshRenderer* r = c.renderer.get()) {
            const float fadeFrom = life * (1.0f - kFadeShare);
            r->material.color = c.colour;
            // With a 1.4 s lifetime, alpha is 1 up to about 0.93 s, 0.5 at about 1.17 s, and nears
            // 0 at the end.
            r->material.color.a = c.age <= fadeFrom ? 1.0f : clamp01(1.0f - (c.age - fadeFrom) / (life * kFadeShare));
        }
    }
}

} // namespace df
