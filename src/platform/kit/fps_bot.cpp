// The scripted player: target choice, walking the navigation mesh, turning, firing, reloading, changing
// weapons and throwing grenades, all through the command record.
#include "platform/kit/fps_bot.h"

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/kit/bot_objective.h"
#include "platform/kit/fps_input.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/kit_bot_target.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_inventory.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace df {

namespace {

constexpr double kPickInterval = 0.5;   // seconds between looks for a nearer target
constexpr double kPathInterval = 0.5;   // seconds a path is followed before it is searched again
constexpr float kPathMoved = 1.0f;      // metres the destination may move before the path is searched again
constexpr float kCornerReach = 0.35f;   // metres (flat): a path corner this near is passed
constexpr float kSprintDistance = 8.0f; // metres of path left above which it sprints
constexpr float kStuckSpeed = 0.3f;     // m/s: slower than this while walking counts as held up
constexpr double kStuckSeconds = 0.8;
constexpr double kSidestepSeconds = 0.6;
constexpr double kSwitchInterval = 1.0; // seconds between weapon changes at least
constexpr float kThrowSettle = 1.5f;    // degrees of turn left at which the throw goes
constexpr float kEyeDrop = 1.6f;        // metres a grenade falls from the eye to the ground it lands on
constexpr float kGravity = 9.81f;
// Following a mission's marks, the enemies it fights on the way: those in sight within its engage range, and
// any this near, seen or not.
constexpr float kMeetDistance = 8.0f;

glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

float yawOf(glm::vec3 direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

// Pitch in the player's sense: positive looks down.
float pitchOf(glm::vec3 direction) {
    return -glm::degrees(std::atan2(direction.y, glm::length(flat(direction))));
}

// How much a gun is worth drawing: damage it can deal per second, none without rounds.
float firepower(const Weapon& w, float distance) {
    // The crossbow's bolts drop and fly for a while: aiming straight at a target misses it at range.
    if (!w.owned || w.kind == WeaponKind::Unarmed || w.kind == WeaponKind::Melee || w.kind == WeaponKind::Grenade ||
        w.kind == WeaponKind::Crossbow)
        return 0.0f;
    if (w.inMagazine + w.ammo <= 0 || w.range < distance) return 0.0f;
    float value = w.damage * static_cast<float>(std::max(w.pellets, 1)) * w.fireRate;
    // Pellets spread: a shotgun is worth little beyond a room's width.
    if (w.pellets > 1 && distance > 12.0f) value *= 12.0f / distance;
    return value;
}

bool* numberPress(FpsInput& in, int slot) {
    bool* presses[10] = {&in.selectWeap0Press, &in.selectWeap1Press, &in.selectWeap2Press, &in.selectWeap3Press,
                         &in.selectWeap4Press, &in.selectWeap5Press, &in.selectWeap6Press, &in.selectWeap7Press,
                         &in.selectWeap8Press, &in.selectWeap9Press};
    return slot >= 0 && slot < 10 ? presses[slot] : nullptr;
}

// Everything the bot writes starts each frame released and centred.
void release(FpsInput& in) {
    in.clearPresses();
    for (bool* hold : {&in.fireHold, &in.jumpHold, &in.crouchHold, &in.proneHold, &in.sprintHold, &in.zoomHold,
                       &in.leanLeftHold, &in.leanRightHold, &in.useHold, &in.toggleCameraHold, &in.grenadeHold,
                       &in.moveHold, &in.throwHold})
        *hold = false;
    in.mouseWheel = in.moveX = in.moveY = in.lookX = in.lookY = 0.0f;
}

} // namespace

std::vector<KitBotTarget*> FpsBot::livingTargets(World& world) {
    std::vector<KitBotTarget*> out = world.findObjectsOfType<KitBotTarget>();
    // A mission's marks are objects to shoot, not enemies.
    std::erase_if(out, [](const KitBotTarget* t) {
        return !t->botTargetAlive() || dynamic_cast<const BotObjective*>(t) != nullptr;
    });
    return out;
}

KitBotTarget* FpsBot::target() const { return dynamic_cast<KitBotTarget*>(m_target.get()); }

WeaponInventory* FpsBot::weapons() const {
    const FpsPlayer* player = m_player.get();
    GameObject* holder = player ? player->weaponObject.get() : nullptr;
    return holder ? holder->getComponent<WeaponInventory>() : nullptr;
}

void FpsBot::awake() {
    m_player = gameObject().getComponent<FpsPlayer>();
    m_input = gameObject().getComponent<FpsInput>();
    if (!m_input) m_input = &gameObject().addComponent<FpsInput>();
}

void FpsBot::onEnable() {
    // An input mapping that writes the record itself would fight the bot for it: it rests while the bot drives.
    FpsInput* in = m_input.get();
    if (in && typeid(*in) != typeid(FpsInput) && in->enabled()) {
        in->setEnabled(false);
        m_disabledWriter = in;
    }
    m_lastPosition = transform().position();
}

void FpsBot::onDisable() {
    if (FpsInput* in = m_input.get()) release(*in);
    if (Behaviour* writer = m_disabledWriter.get()) writer->setEnabled(true);
    m_disabledWriter = {};
    m_throw = Throw::None;
}

void FpsBot::pickTarget(double now) {
    KitBotTarget* current = target();
    if (current && current->botTargetAlive() && now - m_pickAt < kPickInterval) return;
    m_pickAt = now;

    const glm::vec3 here = transform().position();
    // With a mission's marks to follow it fights only what it meets; once nobody is in its way, a mark to
    // break is the target.
    BotObjective* objective = BotObjective::current(world());
    const FpsPlayer* player = m_player.get();
    const glm::vec3 eye = player && player->cameraObject ? player->cameraObject->transform().position()
                                                         : here + kUp * 1.6f;
    KitBotTarget* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (KitBotTarget* t : livingTargets(world())) {
        float d = glm::distance(here, t->botAimPoint());
        if (objective && d > kMeetDistance && (d > engageRange || !lineOfSight(eye, *t))) continue;
        if (t == current) d -= 3.0f; // keep on the one it is after unless another is clearly nearer
        if (d < bestDistance) {
            bestDistance = d;
            best = t;
        }
    }
    if (!best && objective && objective->kind == BotObjectiveKind::Break) best = objective;
    if (best != current) {
        m_seenSince = -1.0;
        if (const WeaponInventory* held = weapons()) m_shotsBefore = held->shotsFired();
    }
    m_target = dynamic_cast<Component*>(best);
}

bool FpsBot::lineOfSight(glm::vec3 eye, const KitBotTarget& target) const {
    const glm::vec3 to = target.botAimPoint() - eye;
    const float distance = glm::length(to);
    if (distance < 1e-3f) return true;
    const Transform& root = target.botTargetRoot().transform();
    for (const RaycastHit& hit : PhysicsWorld::of(world()).raycastAll(eye, to / distance, distance)) {
        const Transform& struck = hit.collider->gameObject().transform();
        if (struck.isChildOf(transform())) continue; // its own body
        return struck.isChildOf(root);
    }
    return true;
}

glm::vec3 FpsBot::steer(glm::vec3 destination, double now) {
    const glm::vec3 feet = transform().position();
    if (glm::length(flat(destination - feet)) <= arriveDistance) {
        m_path.clear();
        return glm::vec3(0.0f);
    }
    if (m_path.empty() || now - m_pathAt >= kPathInterval || glm::distance(destination, m_pathTo) > kPathMoved) {
        m_pathAt = now;
        m_pathTo = destination;
        NavMeshPath path = NavSystem::of(world()).mesh().calculatePath(feet, destination);
        if (path.status == NavMeshPathStatus::PathInvalid || path.corners.empty())
            m_path = {destination}; // off the mesh: straight at it
        else
            m_path = std::move(path.corners);
    }
    while (m_path.size() > 1 && glm::length(flat(m_path.front() - feet)) < kCornerReach) m_path.erase(m_path.begin());
    const glm::vec3 along = flat(m_path.front() - feet);
    const float length = glm::length(along);
    return length > 1e-4f ? along / length : glm::vec3(0.0f);
}

float FpsBot::turnTowards(FpsInput& in, float yaw, float pitch, float dt) {
    const FpsPlayer& player = *m_player;
    pitch = std::clamp(pitch, -FpsPlayer::kMaxPitch, FpsPlayer::kMaxPitch);
    const glm::vec2 left(deltaAngle(transform().eulerAngles().y, yaw), pitch - player.pitch());
    // A thumb eases into a turn: a share of what is left each frame, never faster than turnSpeed.
    glm::vec2 turn = left * std::min(1.0f, turnResponse * dt);
    const float most = turnSpeed * dt;
    if (glm::length(turn) > most) turn *= most / glm::length(turn);
    if (glm::length(left) < 0.05f) turn = left;
    const float sensitivity = player.lookSensitivity != 0.0f ? player.lookSensitivity : 1.0f;
    in.lookX = turn.x / sensitivity;
    in.lookY = -turn.y / sensitivity * (player.invertLook ? -1.0f : 1.0f);
    return glm::length(left - turn);
}

void FpsBot::move(FpsInput& in, glm::vec3 direction, float viewYaw) {
    const float yaw = glm::radians(viewYaw);
    const glm::vec3 right(std::cos(yaw), 0.0f, -std::sin(yaw));
    const glm::vec3 forward(std::sin(yaw), 0.0f, std::cos(yaw));
    in.moveX = std::clamp(glm::dot(direction, right), -1.0f, 1.0f);
    in.moveY = std::clamp(glm::dot(direction, forward), -1.0f, 1.0f);
}

float FpsBot::grenadePitch(const WeaponInventory& inventory, glm::vec3 eye, glm::vec3 at) const {
    const Weapon* g = inventory.grenadeWeapon();
    const float speed = g ? g->throwSpeed : 14.0f;
    const float lift = 3.0f; // what the throw adds upwards, m/s
    const float distance = glm::length(flat(at - eye));
    // Tries elevations from low to high; the first whose arc carries the distance is the one a person uses.
    for (float elevation = -10.0f; elevation <= 45.0f; elevation += 1.0f) {
        const float e = glm::radians(elevation);
        const float vx = speed * std::cos(e);
        const float vy = speed * std::sin(e) + lift;
        // Time to fall to the ground the target stands on, then how far that carries.
        const float t = (vy + std::sqrt(vy * vy + 2.0f * kGravity * kEyeDrop)) / kGravity;
        if (vx * t >= distance) return -elevation;
    }
    return -45.0f;
}

void FpsBot::handleWeapons(FpsInput& in, WeaponInventory& inventory, double now) {
    KitBotTarget* t = target();
    const glm::vec3 eye = m_player->cameraObject ? m_player->cameraObject->transform().position()
                                                 : transform().position() + kUp * 1.6f;
    const float distance = t ? glm::distance(eye, t->botAimPoint()) : 0.0f;

    // A throw in progress: hold the button while the arm comes up, let go once the aim has settled.
    if (m_throw == Throw::Holding) {
        m_throw = Throw::None;
        m_lastThrow = now;
        m_shotsBefore = inventory.shotsFired();
        return;
    }
    if (m_throw == Throw::Raising) {
        in.grenadeHold = true;
        if (m_turnLeft <= kThrowSettle) m_throw = Throw::Holding;
        return;
    }

    Weapon* w = inventory.currentWeapon();
    // The best gun for this distance, drawn when the one in hand is clearly worse or dry.
    if (!inventory.switching() && !inventory.reloading() && now - m_lastSwitch >= kSwitchInterval) {
        int best = -1;
        float bestValue = w ? firepower(*w, distance) : 0.0f;
        for (int slot = 0; slot < inventory.slotCount(); ++slot) {
            const Weapon* candidate = inventory.weapon(slot);
            if (!candidate || candidate == w) continue;
            const float value = firepower(*candidate, distance);
            if (value > bestValue * 1.5f || (bestValue == 0.0f && value > 0.0f)) {
                best = slot;
                bestValue = value;
            }
        }
        if (bool* press = numberPress(in, best)) {
            *press = true;
            m_lastSwitch = now;
            return;
        }
    }
    if (!w) return;

    if (w->usesMagazine() && !inventory.reloading() && w->ammo > 0) {
        // Dry, or half empty with nobody in sight: a person reloads then.
        if (w->inMagazine == 0 || (!m_sees && w->inMagazine < w->magazineSize / 2)) {
            in.reloadPress = true;
            return;
        }
    }
    if (!t || !m_sees || now - m_seenSince < reactionTime) return;

    if (const Weapon* g = inventory.grenadeWeapon(); throwGrenades && g && g->owned && g->ammo > 0 &&
                                                   now - m_lastThrow >= grenadeInterval &&
                                                   distance >= grenadeMinRange && distance <= grenadeMaxRange &&
                                                   inventory.shotsFired() - m_shotsBefore >= shotsBeforeGrenade) {
        m_throw = Throw::Raising;
        m_throwPitch = grenadePitch(inventory, eye, t->botTargetRoot().transform().position());
        return;
    }

    // Pulls the trigger once the view is on the aim point, within a cone no wider than the target itself.
    const Transform& view = m_player->cameraObject ? m_player->cameraObject->transform() : transform();
    const float off = angleBetween(view.forward(), t->botAimPoint() - view.position());
    const float allowed = std::max(fireCone, glm::degrees(std::atan2(0.25f, std::max(distance, 0.1f))));
    if (off > allowed || (w->usesMagazine() && w->inMagazine == 0) || distance > w->range) return;
    in.fireHold = true;
    in.firePress = !m_pressedFire; // a semi-automatic needs the trigger let go between rounds
    m_pressedFire = in.firePress;
}

void FpsBot::unstick(FpsInput& in, double now, bool wantsToMove) {
    const glm::vec3 here = transform().position();
    const float dt = world().time().deltaTime();
    const float speed = dt > 0.0f ? glm::length(flat(here - m_lastPosition)) / dt : 0.0f;
    m_lastPosition = here;
    if (now < m_sidestepUntil) {
        in.moveX = m_sidestep;
        return;
    }
    if (!wantsToMove || speed >= kStuckSpeed) {
        m_stuckSince = -1.0;
        return;
    }
    if (m_stuckSince < 0.0) m_stuckSince = now;
    if (now - m_stuckSince < kStuckSeconds) return;
    // Held up against something: hop and step aside, the other way each time.
    in.jumpPress = true;
    m_sidestep = -m_sidestep;
    m_sidestepUntil = now + kSidestepSeconds;
    m_stuckSince = -1.0;
    m_pathAt = -1.0;
}

void FpsBot::update() {
    FpsInput* in = m_input.get();
    if (!in) return;
    release(*in);
    FpsPlayer* player = m_player.get();
    if (!player || player->dead() || player->paused || player->restarting) return;

    const double now = world().time().time();
    const float dt = world().time().deltaTime();
    BotObjective* objective = BotObjective::current(world());
    if (objective && objective->kind == BotObjectiveKind::Reach &&
        glm::length(flat(objective->transform().position() - transform().position())) <=
            std::max(objective->radius, arriveDistance)) {
        objective->markReached();
        objective = BotObjective::current(world());
    }
    if (hunt) pickTarget(now);
    KitBotTarget* t = hunt ? target() : nullptr;
    if (t && !t->botTargetAlive()) {
        pickTarget(now + kPickInterval);
        t = target();
    }

    const glm::vec3 eye = player->cameraObject ? player->cameraObject->transform().position()
                                               : transform().position() + kUp * 1.6f;
    m_sees = t && lineOfSight(eye, *t);
    if (!m_sees) m_seenSince = -1.0;
    else if (m_seenSince < 0.0) m_seenSince = now;
    const float distance = t ? glm::distance(eye, t->botAimPoint()) : 0.0f;

    // Where to walk: to the target until it is in sight and in range; else to the mission's next place, or
    // the goal; else nowhere.
    const GameObject* place = objective && objective->kind == BotObjectiveKind::Reach ? &objective->gameObject()
                                                                                       : goal.get();
    glm::vec3 direction(0.0f);
    bool walking = false;
    const auto* mark = dynamic_cast<const BotObjective*>(t);
    const float fightFrom = mark ? std::min(engageRange, mark->shootRange) : engageRange;
    if (t && !(m_sees && distance <= fightFrom)) {
        direction = steer(t->botTargetRoot().transform().position(), now);
        walking = true;
    } else if (!t && place) {
        direction = steer(place->transform().position(), now);
        walking = true;
    }
    walking = walking && glm::length(direction) > 0.0f;

    // Where to look: along the throw, at the target in sight, else where it walks.
    const float viewYaw = transform().eulerAngles().y;
    m_turnLeft = 0.0f;
    if (m_throw != Throw::None && t) {
        m_turnLeft = turnTowards(*in, yawOf(t->botAimPoint() - eye), m_throwPitch, dt);
    } else if (m_sees) {
        const glm::vec3 to = t->botAimPoint() - eye;
        m_turnLeft = turnTowards(*in, yawOf(to), pitchOf(to), dt);
    } else if (walking) {
        turnTowards(*in, yawOf(direction), 0.0f, dt);
    }
    if (m_throw != Throw::None && !t) m_throw = Throw::None;

    move(*in, direction, viewYaw);
    in->sprintHold = walking && !m_sees && m_path.size() > 0 &&
                     glm::length(flat(m_path.back() - transform().position())) > kSprintDistance;
    if (WeaponInventory* held = weapons()) handleWeapons(*in, *held, now);
    unstick(*in, now, walking);
}

} // namespace df
