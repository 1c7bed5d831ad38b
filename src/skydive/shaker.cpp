// Shaker: random glides of the camera's child around its rest position, and the glide back.
#include "skydive/shaker.h"

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/input/touch_input.h"

namespace df {

namespace {

bool usable(const Shaker* shaker) { return shaker && !shaker->gameObject().destroyPending(); }

} // namespace

Shaker* Shaker::Instance() {
    Shaker* live = s_instance.get();
    return usable(live) ? live : nullptr;
}

Shaker* Shaker::Instance(World& world) {
    if (Shaker* live = s_instance.get(); usable(live) && &live->world() == &world) return live;
    for (Shaker* found : world.findObjectsOfType<Shaker>()) {
        if (found->gameObject().destroyPending()) continue;
        s_instance = found;
        return found;
    }
    return nullptr;
}

void Shaker::StartShake() { StartShake(shakeDuration, shakeAmount); }

void Shaker::StartShake(float duration, float am) {
    time = duration;
    targetShakeAmount = am;
    startShake = true;
}

void Shaker::ShakeActual() {
    GameObject* shaken = camTransform.get();
    const float dt = world().time().deltaTime();
    glm::vec3 goal = basePosition;
    if (startShake) {
        time -= dt;
        if (time <= 0.0f) {
            startShake = false;
            time = 0.0f;
        }
        // Drawn in the ending frame too, so that even a zero-length shake gives one jolt.
        goal = basePosition + world().random().insideUnitSphere() * targetShakeAmount;
    }
    if (!shaken) return;
    Transform& moved = shaken->transform();
    moved.setLocalPosition(smoothDamp(moved.localPosition(), goal, shakeVelocity, shakeSpeed * dt, dt));
}

void Shaker::awake() {
    // Stored at once so that callers starting in the same frame find it without a world to search.
    if (!usable(s_instance.get())) s_instance = this;
}

void Shaker::start() {
    // The first child; without one, the object the scene named, if any. With neither the timers still run.
    Transform& own = transform();
    GameObject* shaken = own.childCount() > 0 ? &own.child(0).gameObject() : camTransform.get();
    if (!shaken) return;
    camTransform = *shaken;
    basePosition = shaken->transform().localPosition();
}

void Shaker::update() {
    if (TouchInput::of(world()).getButtonDown("Jump")) StartShake();
    ShakeActual();
}

void Shaker::onDestroy() {
    if (s_instance.get() == this) s_instance.reset();
}

} // namespace df
