// The demo scene's behaviours: a spinner, a blinker and a spawner, enough to show a scene file, a template
// and events at work before the game's own scenes exist.
#pragma once

#include "platform/engine/event.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"

namespace df::app {

// Turns its object about a local axis.
class Spinner : public Behaviour {
    DF_TYPE(Spinner)
public:
    static void describe(TypeBuilder<Spinner>& type);

    void update() override;
    void setSpeed(float degreesPerSecond) { speed = degreesPerSecond; }
    void reverse() { speed = -speed; }

    float speed = 90.0f;              // degrees per second of game time
    glm::vec3 axis{0.0f, 1.0f, 0.0f}; // local, need not be unit length
};

// Toggles a child every `interval` seconds with a routine, logs "blink" and tells its listeners.
class Blinker : public Behaviour {
    DF_TYPE(Blinker)
public:
    static void describe(TypeBuilder<Blinker>& type);

    void start() override;

    Handle<GameObject> target;
    float interval = 1.0f; // seconds of game time between toggles
    Event onBlink;         // invoked with the target's new active state
    int blinks = 0;

private:
    Routine blink();
};

// Instantiates a template every `interval` seconds and destroys each clone `lifetime` seconds later.
class Spawner : public Behaviour {
    DF_TYPE(Spawner)
public:
    static void describe(TypeBuilder<Spawner>& type);

    void start() override;

    TemplateRef prefab;
    float interval = 2.0f;  // seconds of game time between spawns
    float lifetime = 3.0f;  // seconds of game time a clone lives
    glm::vec3 offset{0.0f}; // from the spawner's position, world metres
    int spawned = 0;

private:
    Routine spawn();
};

void registerDemoTypes(TypeRegistry& registry);

} // namespace df::app
