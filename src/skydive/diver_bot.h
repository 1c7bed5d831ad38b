// DiverBot: the scripted player's hands on a sky-dive. It steers the diver to the landing zone with the same
// controls a person has, written into the scripted input: it swipes the view round toward where it wants to
// go and pushes the move stick, in free fall and under the canopy, easing off as it comes over the zone so
// it sinks onto it rather than overshooting. It aims for the lowest Reach mark the level gives the bot, or
// the destination volume when there is none, at a point a little off its centre, as a person would.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

#include <optional>

namespace df {

class SkyDiver;

// On the diver's body, beside its SkyDiver.
class DiverBot : public Behaviour {
    DF_TYPE(DiverBot)

public:
    static void describe(TypeBuilder<DiverBot>& type);

    // Seconds between two looks at the situation: about a person's reaction time.
    static constexpr double kThinkSeconds = 0.15;
    // Fastest the stick can drive the diver across the ground, m/s, in free fall and under the canopy.
    static constexpr float kFreeFallReach = 22.0f;
    static constexpr float kCanopyReach = 8.0f;
    // Descent rates it plans with, m/s.
    static constexpr float kFreeFallDescent = 55.0f;
    static constexpr float kCanopyDescent = 6.5f;
    // Pixels of swipe per frame at most, and the view turn each pixel gives (degrees) as the rig is set for
    // a stick; how far off the wanted heading the view may be before the bot stops pushing to turn first.
    static constexpr float kMaxSwipePixels = 6.0f;
    static constexpr float kDegreesPerPixel = 0.55f;

    // How far from the zone's centre it aims, as a share of the zone's half width (a random point).
    float aimSpread = 0.35f;

    // Where the bot is steering to, once it has found a place.
    std::optional<glm::vec3> aimPoint() const { return m_aim; }

    void start() override;
    void update() override;

private:
    void think();
    std::optional<glm::vec3> findAim();

    Handle<SkyDiver> m_diver;
    std::optional<glm::vec3> m_aim;
    glm::vec2 m_stick{0.0f};
    glm::vec2 m_stickSent{0.0f}; // what the scripted gamepad's stick holds
    float m_swipe = 0.0f;        // pixels per frame
    double m_nextThink = 0.0;
};

} // namespace df
