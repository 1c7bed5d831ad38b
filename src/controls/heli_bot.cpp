// The scripted player's flying: a few looks a second at where the craft is, how fast it moves and turns, and
// where the next mark is; the keys it holds follow from that, pressed and let go only when they change.
#include "controls/heli_bot.h"

#include "controls/helicopter_controller.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/random.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/kit/bot_objective.h"
#include "platform/physics/air_drag.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace df {
namespace {

glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }
float headingOf(glm::vec3 v) { return std::atan2(v.x, v.z); } // radians, 0 along +Z, growing toward +X
float wrapRadians(float a) { return std::remainder(a, 2.0f * glm::pi<float>()); }

// Height hold: it looks this far ahead (seconds) at where its climb or sink takes it.
constexpr float kHeightLead = 0.5f;
// It lifts off to this clearance (metres) before it flies anywhere, and never cruises lower than this.
constexpr float kLiftOffClearance = 4.0f;
constexpr float kLowestCruise = 10.0f;
// Yaw: the turn rate it asks for per radian off the wanted heading, the fastest turn it asks for (rad/s),
// and how far off the asked rate it lets the craft turn before it works the turn keys.
constexpr float kYawGain = 1.2f;
constexpr float kMaxYawRate = 0.6f;
constexpr float kYawBand = 0.04f;
// Further off the wanted heading than this (radians) it works the sideways keys too.
constexpr float kSideTurn = 0.25f;
// It pushes forward only while heading within this of where it wants to go (radians).
constexpr float kForwardCone = 0.5f;
// The track correction: how much of the angle between where it heads and where it drifts it leans into.
constexpr float kTrackGain = 0.8f;
constexpr float kMaxTrackLean = 0.45f;
// Over the last mark: the speed it plans to arrive with, what it calls slow enough to go down, and how
// near the aim point that must be (metres). The descent on the approach: metres of height per metre left.
constexpr float kArriveSpeed = 0.2f;
constexpr float kSettleSpeed = 1.5f;
constexpr float kSettleRadius = 5.0f;
constexpr float kApproachSlope = 0.12f;
constexpr float kApproachFloor = 5.0f;
// The set-down: sink rate per metre of clearance, within these (m/s); the skids this near the ground and
// the craft this slow for this long count as down.
constexpr float kSinkPerMetre = 0.5f;
constexpr float kSlowestSink = 1.2f;
constexpr float kFastestSink = 3.0f;
constexpr float kTouchClearance = 0.15f;
constexpr float kRestSpeed = 0.5f;
constexpr double kRestSeconds = 0.4;

} // namespace

void HeliBot::start() {
    m_heli = gameObject().getComponent<HelicopterController>();
    if (vary) {
        // A different hand on the controls per seed: how high it likes to fly, how quick it is.
        Random& random = world().random();
        heightOffset = random.range(-3.0f, 3.0f);
        reactionSeconds = random.range(0.06f, 0.12f);
        aimSpread = random.range(1.0f, 4.0f);
    }
}

float HeliBot::skidHeight() const {
    float lowest = transform().position().y;
    bool any = false;
    for (Collider* collider : gameObject().getComponentsInChildren<Collider>()) {
        if (collider->isTrigger || !collider->enabled()) continue;
        const float bottom = collider->bounds().min.y;
        lowest = any ? std::min(lowest, bottom) : bottom;
        any = true;
    }
    return lowest;
}

bool HeliBot::followMarks() {
    BotObjective* current = BotObjective::current(world());
    if (current && current->kind == BotObjectiveKind::Reach && current != m_mark.get()) {
        m_mark = current;
        int remaining = 0;
        for (BotObjective* mark : world().findObjectsOfType<BotObjective>())
            if (mark->kind == BotObjectiveKind::Reach && !mark->done()) ++remaining;
        m_lastMark = remaining <= 1;
        glm::vec3 aim = current->transform().position();
        if (m_lastMark) {
            // Somewhere on the pad, not always its very centre, as a person sets down.
            const glm::vec2 off = world().random().insideUnitCircle() * aimSpread;
            aim += glm::vec3(off.x, 0.0f, off.y);
        } else {
            m_cruiseY = aim.y + heightOffset;
        }
        m_aim = aim;
    }
    return m_aim.has_value();
}

float HeliBot::coastSpeed(float distance) const {
    // The forward speed from which air drag alone brings the craft to kArriveSpeed over `distance`:
    // dv/dt = −(a v² + b v) coasts (1/a) ln((a v + b) / (a v₁ + b)) metres from v down to v₁.
    const Rigidbody* body = m_heli->HelicopterModel.get();
    float a = 1e-4f;
    if (const AirDrag* drag = body->gameObject().getComponentInChildren<AirDrag>())
        a = std::max(a, 0.5f * drag->airDensity * drag->area.z / body->mass);
    const float b = std::max(body->drag, 0.01f);
    const float d = std::max(0.0f, distance);
    return std::max(0.0f, ((a * kArriveSpeed + b) * std::exp(a * d) - b) / a);
}

void HeliBot::steer(const glm::vec3& to, float wantedSpeed) {
    const Rigidbody* body = m_heli->HelicopterModel.get();
    const glm::vec3 position = body->position();
    const glm::vec3 velocity = flat(body->velocity());
    const glm::vec3 facing = flat(body->rotation() * kForward);
    const glm::vec3 toAim = flat(to - position);
    if (glm::length(facing) < 1e-3f) return; // on its side: nothing to steer by

    const float heading = headingOf(facing);
    float wanted = glm::length(toAim) > 0.5f ? headingOf(toAim) : heading;
    // Lean into the drift: while it heads roughly where it wants, it turns a little past the line so that the
    // track, not just the nose, points at the aim.
    if (glm::length(velocity) > 3.0f && std::abs(wrapRadians(wanted - heading)) < 1.0f) {
        const float drift = wrapRadians(wanted - headingOf(velocity));
        wanted += std::clamp(drift * kTrackGain, -kMaxTrackLean, kMaxTrackLean);
    }
    const float off = wrapRadians(wanted - heading);
    const float rate = body->angularVelocity().y;
    const float wantedRate = std::clamp(off * kYawGain, -kMaxYawRate, kMaxYawRate);
    want(Key::TurnRight) = rate < wantedRate - kYawBand;
    want(Key::TurnLeft) = rate > wantedRate + kYawBand;
    // Well off the line it leans the craft into the turn as well, with the sideways keys.
    want(Key::Right) = want(Key::TurnRight) && off > kSideTurn;
    want(Key::Left) = want(Key::TurnLeft) && off < -kSideTurn;

    // Forward while it heads the right way and drifts slower than it wants (the whole drift, whichever way the
    // nose points), counting the push still to come as the command eases off after the key is let go: the
    // thrust falls to nothing at one unit of command per second.
    const float command = std::max(0.0f, m_heli->hMove.y);
    const float coming = glm::length(velocity) + 0.5f * m_heli->ForwardForce * command * command;
    const bool aligned = std::abs(off) < kForwardCone;
    want(Key::Forward) = aligned && coming < wantedSpeed;
    // Pulling back cuts the thrust sooner than letting go; it stops at neutral.
    want(Key::Back) = !want(Key::Forward) && command > 0.05f && coming > wantedSpeed + 0.5f;
}

void HeliBot::holdHeight(float targetY) {
    m_collective = Collective::Hold;
    m_collectiveValue = targetY;
}

void HeliBot::sinkAt(float wantedRate) {
    m_collective = Collective::Sink;
    m_collectiveValue = wantedRate;
}

void HeliBot::workCollective() {
    // The thumb on the up key works every frame, on the plan the last look made: short presses hold a
    // height or a sink rate far more finely than the look's own pace would.
    const HelicopterController* heli = m_heli.get();
    const Rigidbody* body = heli ? heli->HelicopterModel.get() : nullptr;
    if (!body || heli->isBlast) {
        want(Key::Up) = false;
        return;
    }
    switch (m_collective) {
    case Collective::Off: want(Key::Up) = false; break;
    case Collective::Lift: want(Key::Up) = true; break;
    case Collective::Hold:
        want(Key::Up) = body->position().y + body->velocity().y * kHeightLead < m_collectiveValue;
        break;
    case Collective::Sink: want(Key::Up) = body->velocity().y < -m_collectiveValue; break;
    }
}

float HeliBot::clearance() {
    const Rigidbody* body = m_heli->HelicopterModel.get();
    const glm::vec3 from = body->position();
    const float skids = skidHeight();
    for (const RaycastHit& hit : PhysicsWorld::of(world()).raycastAll(from, -kUp, 500.0f)) {
        if (hit.rigidbody == body) continue;
        return skids - hit.point.y;
    }
    return skids - (m_aim ? m_aim->y : 0.0f);
}

void HeliBot::think() {
    m_want = {};
    m_collective = Collective::Off;
    HelicopterController* heli = m_heli.get();
    Rigidbody* body = heli ? heli->HelicopterModel.get() : nullptr;
    if (!heli || !body || heli->isBlast || m_phase == Phase::Landed) return;
    if (!followMarks()) return;

    const glm::vec3 position = body->position();
    const float distance = glm::length(flat(*m_aim - position));
    if (BotObjective* mark = m_mark.get(); mark && !mark->done() && distance <= mark->radius) {
        mark->markReached();
        if (!m_lastMark) return think(); // on to the next mark
    }
    const float ground = clearance();
    const float groundY = skidHeight() - ground;

    switch (m_phase) {
    case Phase::TakeOff:
        m_collective = Collective::Lift;
        if (ground > kLiftOffClearance) m_phase = Phase::Cruise;
        return;
    case Phase::Cruise: {
        float targetY = std::max(m_cruiseY, groundY + kLowestCruise);
        float wantedSpeed = 1e6f;
        if (m_lastMark) {
            // Down the slope toward the pad, slowing so that drag alone brings it to rest over it.
            const float aboveAim = (position.y - skidHeight()) + m_aim->y;
            targetY = std::clamp(aboveAim + (distance - kSettleRadius) * kApproachSlope, aboveAim + kApproachFloor,
                                 std::max(targetY, aboveAim + kApproachFloor));
            wantedSpeed = coastSpeed(distance - 1.0f);
            if (distance < kSettleRadius && glm::length(flat(body->velocity())) < kSettleSpeed) m_phase = Phase::Land;
        }
        steer(*m_aim, wantedSpeed);
        holdHeight(targetY);
        return;
    }
    case Phase::Land: {
        steer(*m_aim, distance > kSettleRadius ? coastSpeed(distance - 1.0f) : 0.0f);
        // No turning on the way down: the nose may point anywhere once it is over the pad.
        want(Key::TurnLeft) = want(Key::TurnRight) = want(Key::Left) = want(Key::Right) = false;
        const float rate = std::clamp(ground * kSinkPerMetre, kSlowestSink, kFastestSink);
        sinkAt(rate);
        const double now = world().time().time();
        if (ground < kTouchClearance) {
            m_collective = Collective::Off; // on the skids: nothing to hold up
            if (m_downSince < 0.0) m_downSince = now;
            if (glm::length(body->velocity()) < kRestSpeed && now - m_downSince >= kRestSeconds) {
                m_phase = Phase::Landed;
                m_want = {};
            }
        } else {
            m_downSince = -1.0;
        }
        return;
    }
    case Phase::Landed: return;
    }
}

void HeliBot::send() {
    if (m_want == m_sent) return;
    ScriptedInput& script = TouchInput::of(world()).script();
    const std::uint64_t frame = world().time().frameCount() + 1;
    for (std::size_t key = 0; key < kKeyCount; ++key) {
        if (m_want[key] == m_sent[key]) continue;
        if (m_want[key])
            script.pressKey(frame, kKeyNames[key]);
        else
            script.releaseKey(frame, kKeyNames[key]);
    }
    m_sent = m_want;
}

void HeliBot::onDisable() {
    m_want = {};
    send();
}

void HeliBot::update() {
    const double now = world().time().unscaledTime();
    if (now >= m_nextThink) {
        m_nextThink = now + reactionSeconds;
        think();
    }
    workCollective();
    send();
}

} // namespace df
