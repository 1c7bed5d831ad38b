// The demo scene's behaviours.
#include "app/demo_scene.h"

#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"

namespace df::app {

// Drives three small behaviours, one by frame and two by routine. Spinner turns its object in
// update(), while Blinker and Spawner each start an endless routine in start() that waits, acts
// and waits again. The describe() functions bind names to the members and operations, and
// registerDemoTypes() enters the three types in a registry.
void Spinner::describe(TypeBuilder<Spinner>& type) {
    type.field("speed", &Spinner::speed)
        .field("axis", &Spinner::axis)
        .op("setSpeed", &Spinner::setSpeed)
        .op("reverse", &Spinner::reverse);
}

// Scaling by the frame time keeps the rate independent of the frame rate: at speed 90 a frame of
// 0.02 s turns 1.8 degrees for an axis of length 1.
void Spinner::update() { transform().rotate(axis * (speed * world().time().deltaTime())); }

void Blinker::describe(TypeBuilder<Blinker>& type) {
    type.field("target", &Blinker::target)
        .field("interval", &Blinker::interval, rules::seconds())
        .field("onBlink", &Blinker::onBlink);
}

void Blinker::start() { startRoutine(blink()); }

Routine Blinker::blink() {
    while (true) {
        // Waiting comes first, so a missing target costs one more interval instead of looping
        // without a pause.
        co_await waitSeconds(interval);
        GameObject* t = target.get(); // it may have gone while we waited
        if (!t) continue;
        t->setActive(!t->activeSelf());
        ++blinks;
        log::info("blink");
        onBlink.invoke(t->activeSelf());
    }
}

void Spawner::describe(TypeBuilder<Spawner>& type) {
    type.field("prefab", &Spawner::prefab)
        .field("interval", &Spawner::interval, rules::seconds())
        .field("lifetime", &Spawner::lifetime, rules::seconds())
        .field("offset", &Spawner::offset, rules::position());
}

void Spawner::start() { startRoutine(spawn()); }

Routine Spawner::spawn() {
    while (true) {
        co_await waitSeconds(interval);
        if (prefab.empty()) continue;
        if (GameObject* clone = instantiate(world(), prefab.name, nullptr, transform().position() + offset)) {
            ++spawned;
            // The removal is scheduled and the loop goes on: with the defaults a clone made at 2 s
            // goes at 5 s, after the next one came at 4 s.
            world().destroy(*clone, lifetime);
        }
    }
}

void registerDemoTypes(TypeRegistry& registry) {
    registry.component<Spinner>("Spinner");
    registry.component<Blinker>("Blinker");
    registry.component<Spawner>("Spawner");
}

} // namespace df::app
