// The scripted player's sky-dive: a heading and a push planned a few times a second from where the diver is,
// how fast it drifts and how long it has left in the air.
#include "skydive/diver_bot.h"

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/input/scripted_input.h"
#include "platform/input/touch_input.h"
#include "platform/kit/bot_objective.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "scripting/destination_triggered.h"
#include "skydive/camera_manager.h"
#include "skydive/sky_diver.h"

#include <algorithm>
#include <cmath>

namespace df {
namespace {

glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

// A drift this much off the plan (m/s) is left alone: the diver coasts.
constexpr float kCoastError = 1.0f;
// The view this far off the wanted heading (degrees) is turned before the stick pushes.
constexpr float kTurnFirstDegrees = 75.0f;

} // namespace

void DiverBot::start() { m_diver = gameObject().getComponent<SkyDiver>(); }

std::optional<glm::vec3> DiverBot::findAim() {
    glm::vec3 centre{0.0f};
    float halfWidth = 0.0f;
    if (const BotObjective* mark = BotObjective::current(world()); mark && mark->kind == BotObjectiveKind::Reach) {
        centre = mark->transform().position();
        halfWidth = mark->radius;
    } else if (DestinationTriggered* zone = world().findObjectOfType<DestinationTriggered>()) {
        Collider* volume = zone->gameObject().getComponent<Collider>();
        const Bounds bounds = volume ? volume->bounds() : Bounds{};
        centre = volume ? bounds.center() : zone->transform().position();
        centre.y = volume ? bounds.min.y : centre.y;
        halfWidth = std::min(bounds.extents().x, bounds.extents().z);
    } else {
        return std::nullopt;
    }
    const glm::vec2 off = world().random().insideUnitCircle() * (halfWidth * aimSpread);
    return centre + glm::vec3(off.x, 0.0f, off.y);
}

void DiverBot::think() {
    SkyDiver* diver = m_diver.get();
    CameraManager* rig = CameraManager::Instance(world());
    const Rigidbody* body = diver ? diver->gameObject().getComponent<Rigidbody>() : nullptr;
    if (!diver || !body || !rig || body->isKinematic) {
        m_stick = {};
        m_swipe = 0.0f;
        return;
    }
    if (!m_aim) m_aim = findAim();
    if (!m_aim) return;

    const glm::vec3 position = diver->transform().position();
    const bool underCanopy = diver->curSate == DiveState::parachute;
    const float height = std::max(0.0f, position.y - m_aim->y);
    // Time left in the air: the rest of the free fall, then the canopy ride from where it opens.
    const float canopyHeight = underCanopy ? height : std::min(height, diver->diveGroundDis);
    const float seconds = (height - canopyHeight) / kFreeFallDescent + canopyHeight / kCanopyDescent;
    const float reach = underCanopy ? kCanopyReach : kFreeFallReach;

    // A drift that would bring it over the aim point in half the time it has left: early enough that the
    // slow canopy ride is not left to make up the distance, easing off as it comes over the point.
    const glm::vec3 toAim = flat(*m_aim - position);
    const float plannedSeconds = std::max(1.0f, seconds * 0.5f);
    glm::vec3 wanted = toAim / plannedSeconds;
    if (glm::length(wanted) > reach) wanted = glm::normalize(wanted) * reach;
    const glm::vec3 error = wanted - flat(body->velocity());

    const glm::vec3 view = flat(rig->forward());
    if (glm::length(error) < kCoastError || glm::length(view) < 1e-4f) {
        m_stick = {};
        m_swipe = 0.0f;
        return;
    }
    // Push along the error: the view turns toward it, and the stick, taken relative to the view, points
    // the body along it; the push is the stick's forward part.
    const float off = signedAngle(view, error, kUp);
    m_swipe = std::clamp(off / kDegreesPerPixel / 4.0f, -kMaxSwipePixels, kMaxSwipePixels);
    if (std::abs(off) > kTurnFirstDegrees) {
        m_stick = {};
        return;
    }
    const float radians = glm::radians(off);
    const float strength = std::clamp(glm::length(error) / 2.0f, 0.4f, 1.0f);
    m_stick = glm::vec2(std::sin(radians), std::cos(radians)) * strength;
}

void DiverBot::update() {
    const double now = world().time().unscaledTime();
    if (now >= m_nextThink) {
        m_nextThink = now + kThinkSeconds;
        think();
    }
    ScriptedInput& script = TouchInput::of(world()).script();
    const std::uint64_t frame = world().time().frameCount() + 1;
    // The stick stays where it was put; a swipe moves the view only in the frame it is made.
    if (m_stick != m_stickSent) {
        script.setGamepadAxis(frame, "leftx", m_stick.x).setGamepadAxis(frame, "lefty", m_stick.y);
        m_stickSent = m_stick;
    }
    if (m_swipe != 0.0f) script.moveMouse(frame, {m_swipe, 0.0f});
}

} // namespace df
