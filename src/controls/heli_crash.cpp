// HeliCrash: the crash test on every contact and every physics step, and the wreck.
#include "controls/heli_crash.h"

#include "controls/helicopter_controller.h"
#include "mission/gameplay_script_handler.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/physics/collision.h"

#include <glm/glm.hpp>

namespace df {

void HeliCrash::onCollisionEnter(const Collision& collision) {
    if (!enabled() || m_crashed) return;
    if (glm::length(collision.relativeVelocity) > crashSpeed) Crash();
}

void HeliCrash::fixedUpdate() {
    if (m_crashed) return;
    const float up = glm::dot(transform().up(), kUp);
    m_overturnedFor = up < overturnedUp ? m_overturnedFor + world().time().fixedDeltaTime() : 0.0f;
    if (m_overturnedFor >= overturnedSeconds) Crash();
}

void HeliCrash::Crash() {
    if (m_crashed) return;
    m_crashed = true;
    log::info("Helicopter crashed");
    if (HelicopterController* craft = controller.get()) {
        craft->isBlast = true;
        // The dead engine takes no more commands: an up or down key still held would otherwise set the engine
        // force again, and its setter would spin the wreck's rotors back up.
        craft->ControlPanel.reset();
        for (HeliRotorController* rotor : {craft->MainRotorController.get(), craft->SubRotorController.get()}) {
            if (rotor) rotor->setRotarSpeed(0.0f);
        }
        if (AudioSource* engine = craft->HelicopterSound.get()) engine->stop();
    }
    if (GameObject* fire = blast.get()) fire->setActive(true);
    startRoutine(failAfterDelay());
}

Routine HeliCrash::failAfterDelay() {
    co_await waitSeconds(failDelay);
    if (Gameplay_Script_Handler* mission = Gameplay_Script_Handler::of(world())) mission->failMission(reason);
}

} // namespace df
