// Shaker: shakes a camera by moving the first child of its own object around that child's resting local
// position: each frame of a shake the child glides toward a new random point inside a sphere around the
// rest, and when the shake ends it glides back. The touch button "Jump" starts a shake of the configured
// strength; the sky-diver keeps a light one running through the free fall.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

namespace df {

class World;

class Shaker : public Behaviour {
    DF_TYPE(Shaker)

public:
    static void describe(TypeBuilder<Shaker>& type);

    Handle<GameObject> camTransform; // the shaken object: the first child, found at scene start
    float shakeDuration = 0.5f;      // seconds of a shake started without arguments
    float shakeSpeed = 10.0f;        // the glide's smoothing time is shakeSpeed × frame time
    float shakeAmount = 0.2f;        // radius of a shake started without arguments
    float time = 0.0f;               // remaining time of the shake
    bool startShake = false;         // a shake is running
    float targetShakeAmount = 0.0f;  // radius of the current shake
    glm::vec3 shakeVelocity{0.0f};   // the glide's state
    glm::vec3 basePosition{0.0f};    // the shaken object's rest local position, taken at scene start

    // The scene's shaker: the one stored (the first shaker to wake stores itself), else the first found in the
    // world's scene; none, silently, when there is none. Without a world only the stored shaker can be found.
    static Shaker* Instance(World& world);
    static Shaker* Instance();

    // Restart the shake from its full duration, with the configured or the given duration and radius.
    void StartShake();
    void StartShake(float duration, float am);
    // One frame of shaking or settling.
    void ShakeActual();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    static inline Handle<Shaker> s_instance;
};

} // namespace df
