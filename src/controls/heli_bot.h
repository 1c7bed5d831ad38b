// HeliBot: the scripted player's hands on the helicopter. It flies with the keys a person has, written into
// the scripted input (space up, left shift down, w and s forward and back, a and d sideways, q and e turn),
// so that the input map and the panel see what a keyboard would give them. It lifts off, climbs to its
// cruise height, follows the level's Reach marks for the bot in their order, slows over the last one and
// sets the craft down on it gently, then lets go of everything.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/schema.h"

#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <optional>

namespace df {

class BotObjective;
class HelicopterController;

// On the helicopter's root, beside its HelicopterController.
class HeliBot : public Behaviour {
    DF_TYPE(HeliBot)

public:
    static void describe(TypeBuilder<HeliBot>& type);

    // Lifting off the pad; flying the marks and the approach to the last; going down onto it; down and
    // letting go of everything.
    enum class Phase { TakeOff, Cruise, Land, Landed };

    // The keys it works, and their names as the input devices give them (in the same order).
    enum class Key { Up, Down, Forward, Back, Left, Right, TurnLeft, TurnRight };
    static constexpr std::size_t kKeyCount = 8;
    static constexpr std::array<const char*, kKeyCount> kKeyNames = {"space", "left shift", "w", "s",
                                                                     "a",     "d",          "q", "e"};

    // Metres above the marks it cruises at (the marks sit at cruise height above the valley floor), seconds
    // between two looks at the situation, and how far from the last mark's centre it sets down (metres).
    // With `vary` set, each is drawn a little differently per seed from the world's generator at start.
    float heightOffset = 0.0f;
    float reactionSeconds = 0.08f;
    float aimSpread = 2.5f;
    bool vary = true;

    Phase phase() const { return m_phase; }
    // Whether it holds the key down now (as sent to the scripted input).
    bool holding(Key key) const { return m_sent[index(key)]; }

    void start() override;
    void update() override;
    // Lets go of every key it holds: the scripted input outlives the craft, the level and the scene.
    void onDisable() override;

private:
    static constexpr std::size_t index(Key key) { return static_cast<std::size_t>(key); }
    bool& want(Key key) { return m_want[index(key)]; }
    // One look at the situation: the phase, the mark, and the keys it wants until the next look.
    void think();
    // Picks the mark to fly to; whether there is one.
    bool followMarks();
    // Turns toward `to` and pushes forward while slower than `wantedSpeed` (m/s).
    void steer(const glm::vec3& to, float wantedSpeed);
    // The up key's plan until the next look: hold a height (world y), or sink at a rate (m/s).
    void holdHeight(float targetY);
    void sinkAt(float wantedRate);
    // The up key this frame, from that plan.
    void workCollective();
    // The forward speed from which drag alone brings the craft nearly to rest over `distance` metres.
    float coastSpeed(float distance) const;
    // The lowest point of the craft's colliders (world y), and its height above what is below it.
    float skidHeight() const;
    float clearance();
    // Presses and lets go of the keys whose wanted state changed, for the next frame.
    void send();

    Handle<HelicopterController> m_heli;
    Handle<BotObjective> m_mark;
    bool m_lastMark = false; // the mark is the last: the one to set down on
    float m_cruiseY = 0.0f;  // the height it cruises at toward the current mark (world y)
    std::optional<glm::vec3> m_aim;
    Phase m_phase = Phase::TakeOff;
    // What the up key is for until the next look: held, a height to hold, a sink rate, or let go.
    enum class Collective { Off, Lift, Hold, Sink };
    Collective m_collective = Collective::Off;
    float m_collectiveValue = 0.0f; // the height (world y) or the sink rate (m/s)
    std::array<bool, kKeyCount> m_want{};
    std::array<bool, kKeyCount> m_sent{};
    double m_nextThink = 0.0;
    double m_downSince = -1.0; // game time the skids touched, while they stay down
};

} // namespace df
