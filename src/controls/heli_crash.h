// HeliCrash: what wrecks the helicopter. A contact that meets the craft too fast, or the craft lying
// turned over, sets the flight controller's blast flag: the engine dies, the wreck burns, and a moment
// later the mission fails.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/routine.h"
#include "platform/engine/schema.h"

#include <string>

namespace df {

class HelicopterController;
struct Collision;

// Sits on the craft's root, beside its rigid body, so that the body's contacts reach it. Crashes once.
class HeliCrash final : public Behaviour {
    DF_TYPE(HeliCrash)

public:
    static void describe(TypeBuilder<HeliCrash>& type);

    Handle<HelicopterController> controller;        // the craft's flight model; the crash sets its isBlast
    float crashSpeed = 7.0f;                        // m/s: a contact meeting the craft faster than this wrecks it
    float overturnedUp = 0.5f;                      // the craft's up axis · the world's up below this: turned over
    float overturnedSeconds = 0.5f;                 // how long it may lie turned over before that wrecks it
    Handle<GameObject> blast;                       // shown on the crash: fire, smoke, the explosion's sound
    float failDelay = 2.5f;                         // seconds of game time from the crash to the fail dialog
    std::string reason = "The helicopter crashed."; // what the fail dialog says

    bool crashed() const { return m_crashed; }
    // Wrecks the craft now: isBlast set, the controller cut off from its panel, the rotors and the engine
    // sound stopped, the blast shown, the mission failed after failDelay. Once only.
    void Crash();

    void onCollisionEnter(const Collision& collision) override;
    void fixedUpdate() override; // the turned-over watch

private:
    Routine failAfterDelay();

    bool m_crashed = false;
    float m_overturnedFor = 0.0f; // seconds lying turned over so far
};

} // namespace df
