// The weapon inventory: reads the player's command record each frame and turns it into switches, reloads,
// rounds fired along the view and grenades thrown.
#include "platform/kit/weapon_inventory.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/fx/particle_system.h"
#include "platform/fx/tracer_system.h"
#include "platform/graphics/camera.h"
#include "platform/kit/bullet_mark.h"
#include "platform/kit/case_ejector.h"
#include "platform/kit/fps_camera.h"
#include "platform/kit/fps_input.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/kit_arrow.h"
#include "platform/kit/kit_grenade.h"
#include "platform/kit/npc_ai.h"
#include "platform/kit/object_pool.h"
#include "platform/kit/one_shot_sound.h"
#include "platform/kit/scope_overlay.h"
#include "platform/kit/weapon.h"
#include "platform/kit/weapon_view_model.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

namespace df {

namespace {

// Grenades leave this far ahead of the eye, clear of the player's own capsule (metres).
constexpr float kGrenadeRelease = 0.8f;
// Upwards part of a throw, on top of the throw speed along the view (m/s).
constexpr float kGrenadeLift = 3.0f;
// Particles of one impact burst.
constexpr int kImpactParticles = 8;
constexpr glm::vec4 kDustColour{0.55f, 0.52f, 0.47f, 1.0f};
constexpr glm::vec4 kBloodColour{0.55f, 0.04f, 0.03f, 1.0f};
// A switch spends this share of its time lowering the weapon put away, the rest raising the new one.
constexpr float kLowerShare = 0.45f;
// Spent cases leave the port to the right and up, a little back (m/s), and find the floor within reach.
constexpr float kCaseFloorReach = 3.0f; // metres below the port

// An empty list stands for the default raycast layers, not for a mask that hits nothing.
std::uint32_t maskOf(const std::vector<int>& layers) {
    if (layers.empty()) return kDefaultRaycastLayers;
    LayerMask mask = 0;
    for (int layer : layers) mask |= layerBit(layer);
    return mask;
}

// A direction within `degrees` of `forward`, uniform over the cone's disc.
glm::vec3 withinCone(Random& random, const Transform& aim, float degrees) {
    if (degrees <= 0.0f) return aim.forward();
    // The disc lies one unit ahead, so its radius is the tangent of the half-angle: 5 degrees give
    // about 0.087, which is some 3.9 m at 45 m. The cap at 89 keeps the tangent finite.
    const glm::vec2 disc = random.insideUnitCircle() * std::tan(glm::radians(std::min(degrees, 89.0f)));
    return glm::normalize(aim.forward() + aim.right() * disc.x + aim.up() * disc.y);
}

} // namespace

// Null for a slot out of range as well as for one whose weapon is gone, so callers test the
// pointer and not the index.
Weapon* WeaponInventory::weapon(int slot) const {
    if (slot < 0 || slot >= slotCount()) return nullptr;
    return weapons[static_cast<std::size_t>(slot)].get();
}

FpsPlayer* WeaponInventory::player() const { return m_player.get(); }

FpsInput* WeaponInventory::input() const { return m_input.get(); }

bool WeaponInventory::playerCanAct() const {
    const FpsPlayer* p = player();
    // An inventory without a player above it may act at any time.
    if (!p) return true;
    return p->isActiveAndEnabled() && !p->paused && !p->restarting && !p->dead();
}

// Shots, throws and cases take their position and directions from here: the player's own camera
// first, then the main camera, then this object, so there is always a transform to aim by.
Transform& WeaponInventory::aim() const {
    if (const FpsPlayer* p = player()) {
        if (GameObject* camera = p->cameraObject.get()) return camera->transform();
    }
    if (Camera* camera = Camera::main(world())) return camera->transform();
    return transform();
}

// The top of the shooter's own hierarchy. castShot skips whatever lies under it, and hits,
// grenades and bolts carry it as their source.
Transform& WeaponInventory::shooterRoot() const {
    if (const FpsPlayer* p = player()) return p->transform();
    return const_cast<WeaponInventory*>(this)->transform().root();
}

// Finds the world's pool on first use unless one was assigned, and defines the bullet mark in it
// once; the maker runs later, when the pool needs an object.
ObjectPool& WeaponInventory::marksPool() {
    if (!pool) pool = &ObjectPool::of(world());
    ObjectPool& p = *pool;
    if (!p.defines(BulletMark::kPoolName))
        p.define(BulletMark::kPoolName, [](World& w) -> GameObject& { return BulletMark::make(w); });
    return p;
}

void WeaponInventory::awake() {
    m_player = gameObject().getComponentInParent<FpsPlayer>();
    // The input beside the player is preferred; the parents are searched only when that finds
    // none.
    if (FpsPlayer* p = player()) m_input = p->gameObject().getComponent<FpsInput>();
    if (!m_input) m_input = gameObject().getComponentInParent<FpsInput>();

    // One emitter serves every impact: particles live in world space, so it moves to each hit and bursts.
    // It stays under the inventory so that it goes wherever the player goes, across scene loads included.
    GameObject& impacts = world().createObject("WeaponImpacts", &gameObject());
    auto& particles = impacts.addComponent<ParticleSystem>();
    particles.playOnAwake = false;
    particles.looping = false;
    // With no emission of its own, the system shows just the bursts that impactEffect asks for.
    particles.emissionRate = 0.0f;
    particles.lifetime = 0.5f;
    particles.startSpeed = 2.5f;
    particles.startSize = 0.04f;
    particles.gravityModifier = 1.0f;
    particles.shapeAngle = 35.0f;
    particles.shapeRadius = 0.02f;
    particles.maxParticles = 256;
    m_impacts = &particles;

    // Both live under the inventory for the same reason; the cases fly in world space all the same.
    GameObject& cases = world().createObject("EjectedCases", &gameObject());
    m_cases = &cases.addComponent<CaseEjector>();
    m_scope = &ScopeOverlay::create(gameObject());
}

ScopeOverlay* WeaponInventory::scopeOverlay() const { return m_scope.get(); }

CaseEjector* WeaponInventory::cases() const { return m_cases.get(); }

float WeaponInventory::reloadProgress() const {
    // With 0.5 s left of a 2 s reload this is 0.75. It is 0 when no reload runs, which also keeps
    // the division from a zero total.
    if (!reloading() || m_reloadTotal <= 0.0f) return 0.0f;
    return clamp01(1.0f - m_reloadLeft / m_reloadTotal);
}

void WeaponInventory::start() { drawFirstWeapon(); }

// Used by start, and by buildStandardLoadout when play has already begun. All weapons are switched
// off first, so that just the drawn one is seen.
void WeaponInventory::drawFirstWeapon() {
    for (int slot = 0; slot < slotCount(); ++slot) {
        if (Weapon* w = weapon(slot)) w->gameObject().setActive(false);
    }
    // A slot chosen before play began (level setup selecting directly) wins over firstWeapon.
    const int slot = m_current >= 0 ? m_current : firstWeapon;
    // Cleared so that a slot without a weapon leaves nothing in the hands.
    m_current = -1;
    if (weapon(slot)) draw(slot);
}

void WeaponInventory::onDisable() {
    // Leaves no zoomed camera or scope overlay behind when the inventory is switched off.
    endZoom();
    putAwayNow();
}

void WeaponInventory::putAwayNow() {
    // The weapon in the hands is never switched off here, even if it is also the one noted as
    // being put away.
    if (Weapon* away = m_putAway.get(); away && away != currentWeapon()) away->gameObject().setActive(false);
    m_putAway = {};
}

// Makes a slot current and starts the switch. It checks neither ownership nor range: selectWeapon
// and drawFirstWeapon do that before calling. The time of the next shot is left alone, so changing
// weapons does not shorten the wait after a round.
void WeaponInventory::draw(int slot) {
    putAwayNow(); // a switch during a switch: the one still lowering goes at once
    // Must come before m_current changes: endZoom shows the view model of the current weapon
    // again, and after the change that would be the wrong one.
    endZoom();
    if (Weapon* old = currentWeapon()) {
        // In the hands, it is lowered out of sight before the new one comes up.
        if (old->gameObject().activeSelf() && switchTime > 0.0f) {
            // Stays active for now; animateSwitch lowers it and switches it off.
            m_putAway = old;
        } else {
            old->gameObject().setActive(false);
        }
    }
    m_current = slot;
    // Drops a reload under way. No rounds are lost, because they move only when the timer runs
    // out.
    m_reloadLeft = 0.0f;
    m_burstLeft = 0;
    m_switchLeft = switchTime;
    if (Weapon* w = currentWeapon()) {
        // Set before the weapon is activated, so that it does not show in the hands for a frame
        // before it comes up.
        w->setLowered(switchTime > 0.0f ? 1.0f : 0.0f);
        w->gameObject().setActive(!m_holstered);
    }
}

// Called each frame after the switch timer has been counted down. The old weapon sinks during the
// first 0.45 of the switch and is then switched off.
void WeaponInventory::animateSwitch() {
    // Runs from 0 to 1; a switchTime of 0 counts as finished at once and avoids the division.
    const float through = switchTime > 0.0f ? clamp01(1.0f - m_switchLeft / switchTime) : 1.0f;
    Weapon* away = m_putAway.get();
    if (away && through >= kLowerShare) {
        putAwayNow();
        away = nullptr;
    }
    // With a switch of 0.4 s, 0.09 s in is 0.225 of the way, so the old weapon is 0.225 / 0.45 =
    // half lowered.
    if (away) away->setLowered(through / kLowerShare);
    if (Weapon* w = currentWeapon()) {
        // With nothing to put away first, the whole switch raises it.
        const float from = m_putAway ? kLowerShare : 0.0f;
        w->setLowered(through >= 1.0f ? 0.0f : 1.0f - clamp01((through - from) / (1.0f - from)));
    }
}

// Refuses an empty slot, a weapon not owned and the slot already current, so pressing the same key
// again does not restart the switch. A successful choice also takes the weapons out of the
// holster.
bool WeaponInventory::selectWeapon(int slot) {
    Weapon* w = weapon(slot);
    if (!w || !w->owned || slot == m_current) return false;
    m_holstered = false;
    draw(slot);
    return true;
}

void WeaponInventory::selectNext() {
    const int n = slotCount();
    for (int step = 1; step < n; ++step) {
        // Wraps past the end: from slot 9 of 11, step 1 tries 10 and step 2 tries 0. Slots that
        // selectWeapon refuses are passed over, and the search ends before it comes back to the
        // current one.
        const int slot = ((m_current < 0 ? -1 : m_current) + step + n) % n;
        if (selectWeapon(slot)) return;
    }
}

void WeaponInventory::selectPrevious() {
    const int n = slotCount();
    for (int step = 1; step < n; ++step) {
        // Adding 2n keeps the dividend positive, since % of a negative number is negative: from
        // slot 1 of 11, step 2 gives 21 % 11 = 10.
        const int slot = ((m_current < 0 ? 0 : m_current) - step + 2 * n) % n;
        if (selectWeapon(slot)) return;
    }
}

// The first grenade slot the player owns, even at zero ammo; throwGrenade checks the count.
Weapon* WeaponInventory::grenadeWeapon() const {
    for (const Handle<Weapon>& h : weapons) {
        if (Weapon* w = h.get(); w && w->owned && w->kind == WeaponKind::Grenade) return w;
    }
    return nullptr;
}

void WeaponInventory::selectGrenades() {
    for (int slot = 0; slot < slotCount(); ++slot) {
        if (Weapon* w = weapon(slot); w && w->owned && w->kind == WeaponKind::Grenade) {
            selectWeapon(slot);
            // Stops at the first owned grenade slot even when it is already current and
            // selectWeapon refuses it.
            return;
        }
    }
}

void WeaponInventory::setHolstered(bool holstered) {
    if (holstered == m_holstered) return;
    m_holstered = holstered;
    // Done while the weapon is still active, so that its view model and the camera are back to
    // normal before it is hidden.
    endZoom();
    putAwayNow();
    // Holstering cancels a reload and the rest of a burst; the magazine keeps what it had.
    m_reloadLeft = 0.0f;
    m_burstLeft = 0;
    if (Weapon* w = currentWeapon()) w->gameObject().setActive(!holstered);
    // Coming out of the holster counts as a switch: the weapon is raised and the trigger waits
    // until it is up.
    if (!holstered) m_switchLeft = switchTime;
}

// Starts the timer only. update moves the rounds when it runs out, so a switch or holster before
// then leaves both counts unchanged.
bool WeaponInventory::reload() {
    Weapon* w = currentWeapon();
    if (!w || m_holstered || reloading() || !w->canReload()) return false;
    endZoom();
    m_burstLeft = 0;
    // update finishes a reload only while the timer is above zero, so a reloadTime of 0 still
    // needs a sliver of time or the rounds would never move.
    m_reloadLeft = std::max(w->reloadTime, 0.0001f);
    m_reloadTotal = m_reloadLeft;
    // How many rounds the view model is to show going in: with 5 of 8 in the magazine and 2 in
    // reserve, 2. It is fixed now, while finishReload works out the real number at the end.
    m_reloadRounds = std::min(w->magazineSize - w->inMagazine, w->ammo);
    OneShotSound::play(world(), w->reloadSound, w->muzzlePosition(), 1.0f, 0.0f);
    return true;
}

void WeaponInventory::cycleFireMode() {
    if (Weapon* w = currentWeapon()) {
        w->cycleFireMode();
        // The rest of a burst must not go on under another mode.
        m_burstLeft = 0;
    }
}

KitGrenade* WeaponInventory::lastGrenade() const { return m_lastGrenade.get(); }

// Works whatever weapon is in the hands, since it looks up the grenade slot itself. The grenade
// button calls it directly, past the shot interval; fireRound calls it when grenades are the
// weapon in use.
bool WeaponInventory::throwGrenade() {
    Weapon* g = grenadeWeapon();
    if (!g || g->ammo <= 0 || !playerCanAct()) return false;
    --g->ammo;
    ++m_grenades;
    const Transform& view = aim();
    const glm::vec3 from = view.position() + view.forward() * kGrenadeRelease;
    // For a level view at 14 m/s the lift of 3 m/s makes the throw leave about 12 degrees above
    // the aim.
    const glm::vec3 velocity = view.forward() * g->throwSpeed + kUp * kGrenadeLift;
    KitGrenade& grenade = KitGrenade::spawn(world(), from, velocity, shooterRoot().gameObject());
    // Taken over from the weapon at the throw, so later changes to the weapon do not reach a
    // grenade in the air.
    grenade.damage = g->damage;
    grenade.radius = g->blastRadius;
    grenade.fuseTime = g->fuseTime;
    grenade.hitLayers = g->hitLayers;
    m_lastGrenade = &grenade;
    OneShotSound::play(world(), g->fireSound, from, 1.0f, 0.0f);
    return true;
}

// A quick strike with the first owned blade while any weapon stays in the hands. It goes straight
// to firePellet, so it takes no round and plays no kick.
bool WeaponInventory::melee() {
    if (!playerCanAct()) return false;
    for (const Handle<Weapon>& h : weapons) {
        Weapon* w = h.get();
        if (!w || !w->owned || w->kind != WeaponKind::Melee) continue;
        const Transform& view = aim();
        firePellet(*w, view.position(), view.forward());
        ++m_shots;
        OneShotSound::play(world(), w->fireSound, view.position(), 1.0f, 0.0f);
        return true;
    }
    return false;
}

// Returns the first hit that is not part of the shooter, so it relies on raycastAll listing hits
// from near to far.
std::optional<RaycastHit> WeaponInventory::castShot(glm::vec3 origin, glm::vec3 direction, float range,
                                                    std::uint32_t mask) const {
    const Transform& self = shooterRoot();
    for (RaycastHit& hit : PhysicsWorld::of(world()).raycastAll(origin, direction, range, mask)) {
        const Transform& struck = hit.collider->transform();
        if (&struck == &self || struck.isChildOf(self)) continue; // the player's own capsule and rig
        return hit;
    }
    return std::nullopt;
}

void WeaponInventory::leaveBulletMark(GameObject& surface, glm::vec3 point, glm::vec3 normal) {
    ObjectPool& p = marksPool();
    // Set before each mark, so a changed bulletMarks takes effect with the next one.
    p.capacity = bulletMarks;
    BulletMark::place(p, surface, point, normal);
}

void WeaponInventory::impactEffect(glm::vec3 point, glm::vec3 normal, bool flesh) {
    ParticleSystem* particles = m_impacts.get();
    if (!particles) return;
    // Moves the shared emitter to the hit and points it along the surface normal; particles of
    // earlier bursts stay where they are.
    particles->transform().setPositionAndRotation(point, lookRotation(normal));
    particles->startColor = flesh ? kBloodColour : kDustColour;
    particles->emit(kImpactParticles);
}

// Traces one ray and settles all that follows from it: tracer, damage, impact burst, push and
// mark. The ray starts at the eye so that it lands where the player aims, while the tracer starts
// at the muzzle and is turned towards the same point.
void WeaponInventory::firePellet(Weapon& weapon, glm::vec3 origin, glm::vec3 direction) {
    const glm::vec3 muzzle = weapon.muzzlePosition();
    auto struck = castShot(origin, direction, weapon.range, maskOf(weapon.hitLayers));
    const bool melee = weapon.kind == WeaponKind::Melee;
    if (!struck) {
        if (!melee) {
            if (FpsCamera* camera = FpsCamera::main(world())) {
                // A miss passes -1 where a hit passes its distance.
                camera->bulletTracer(direction, muzzle, -1.0f, 0.0f, true);
            } else if (auto* tracers = world().system<TracerSystem>()) {
                tracers->spawn(muzzle, direction);
            }
        }
        return;
    }
    KitHit hit;
    hit.damage = weapon.damage;
    hit.point = struck->point;
    hit.normal = struck->normal;
    hit.direction = direction;
    hit.attackerPosition = origin;
    hit.attacker = &shooterRoot();
    hit.fromPlayer = true;
    hit.explosion = false;
    hit.pushForce = weapon.pushForce;
    // The collider that was struck, not the body that moves it: hit colliders carry the body-part components.
    GameObject& target = struck->collider->gameObject();
    // Taken before the hit is routed, because routing may destroy the target and leave the
    // reference dangling.
    const Handle<GameObject> targetHandle(target);
    Rigidbody* body = struck->rigidbody;
    // What took the hit decides the rest: blood or dust, whether the body is pushed here and
    // whether a mark stays.
    const KitHitTaker taker = routeKitHit(target, hit, body);

    if (!melee) {
        const glm::vec3 toHit = struck->point - muzzle;
        const float distance = glm::length(toHit);
        // A muzzle almost touching the surface gives no usable direction, so the aim is used
        // instead of dividing by nearly zero.
        const glm::vec3 tracerDirection = distance > 1e-4f ? toHit / distance : direction;
        if (FpsCamera* camera = FpsCamera::main(world())) {
            camera->bulletTracer(tracerDirection, muzzle, distance, 0.0f, true);
        } else if (auto* tracers = world().system<TracerSystem>()) {
            tracers->spawn(muzzle, tracerDirection, 300.0f, 3.0f, 0.1f, distance);
        }
    }
    const bool flesh = taker == KitHitTaker::Soldier || taker == KitHitTaker::BodyPart;
    // Comes before the early return below, so something that breaks and vanishes still throws up
    // its dust.
    impactEffect(struck->point, struck->normal, flesh);
    // What took the hit may have gone (a breakable that broke and was destroyed at once), or broken and
    // switched its collider off: no mark is left hanging where it stood.
    GameObject* surface = targetHandle.get();
    // The handle is tested first: once the object is gone, its collider must not be touched.
    if (!surface || surface->destroyPending() || !struck->collider->isActiveAndEnabled()) return;
    // Only a loose body that nothing took the hit for is pushed here; otherwise the push travels
    // in hit.pushForce.
    if (taker == KitHitTaker::None && body && !body->isKinematic && weapon.pushForce > 0.0f) {
        body->addForceAtPosition(direction * weapon.pushForce, struck->point, ForceMode::Impulse);
    }
    // Blades leave no mark, and neither does anything that took the hit, breakables apart.
    if (!melee && (taker == KitHitTaker::None || taker == KitHitTaker::Breakable)) {
        leaveBulletMark(*surface, struck->point, struck->normal);
    }
}

// Like fireRound's path for rays, but the damage is dealt by the flying bolt, which carries the
// weapon's numbers and sounds with it. No case is thrown.
void WeaponInventory::fireBolt(Weapon& weapon) {
    if (!weapon.takeRound()) return;
    ++m_shots;
    // Aim, spread and noise come from the eye; the firing sound comes from the muzzle.
    const Transform& view = aim();
    const float spread = m_zooming ? 0.0f : weapon.spread;
    const glm::vec3 direction = withinCone(world().random(), view, spread);
    // Its tail at the eye: its first sweep starts there, so that it cannot leave from beyond a wall.
    const glm::vec3 from = view.position() + direction * (KitArrow::kLength * 0.5f);
    KitArrow& bolt = KitArrow::spawn(world(), from, direction * weapon.projectileSpeed, shooterRoot().gameObject());
    bolt.damage = weapon.damage;
    bolt.pushForce = weapon.pushForce;
    bolt.hitLayers = weapon.hitLayers;
    bolt.impactSound = weapon.impactSound;
    bolt.pickupSound = weapon.pickupSound;
    bolt.fromPlayer = true;
    m_lastBolt = &bolt;
    weapon.showShot();
    OneShotSound::play(world(), weapon.fireSound, weapon.muzzlePosition(), 1.0f, 0.0f);
    if (weapon.noiseRadius > 0.0f) NpcAi::hearShot(world(), view.position(), weapon.noiseRadius);
}

KitArrow* WeaponInventory::lastBolt() const { return m_lastBolt.get(); }

// Sends a round the way its kind needs. Grenades and bolts take their own round in their own
// methods, so it must not be taken here as well. Bare hands fall through to the firesRays test and
// do nothing.
void WeaponInventory::fireRound(Weapon& weapon) {
    if (weapon.kind == WeaponKind::Grenade) {
        throwGrenade();
        return;
    }
    if (weapon.kind == WeaponKind::Crossbow) {
        fireBolt(weapon);
        return;
    }
    if (!weapon.firesRays() || !weapon.takeRound()) return;
    ++m_shots;
    const Transform& view = aim();
    const glm::vec3 origin = view.position();
    // A scope steadies the aim: the spread applies to shots from the hip only.
    const float spread = m_zooming ? 0.0f : weapon.spread;
    // One round pays for all its pellets, each with its own direction and full damage: 8 pellets
    // of 12 deal up to 96. A count below 1 still fires one.
    for (int i = 0; i < std::max(weapon.pellets, 1); ++i) {
        firePellet(weapon, origin, withinCone(world().random(), view, spread));
    }
    weapon.showShot();
    // After showShot, and only for ray weapons; those without an ejection port throw nothing.
    ejectCase(weapon);
    OneShotSound::play(world(), weapon.fireSound, weapon.muzzlePosition(), 1.0f, 0.0f);
    if (weapon.noiseRadius > 0.0f) NpcAi::hearShot(world(), origin, weapon.noiseRadius);
}

void WeaponInventory::ejectCase(Weapon& weapon) {
    CaseEjector* cases = m_cases.get();
    const Transform* port = weapon.ejectionPort();
    if (!cases || !port) return;
    const ViewModelTuning& tuning = weapon.viewModelTuning();
    const Transform& view = aim();
    Random& random = world().random();
    glm::vec3 velocity = view.right() * random.range(1.3f, 2.1f) + view.up() * random.range(1.1f, 1.7f) -
                         view.forward() * random.range(0.0f, 0.5f);
    // The case keeps the body's own motion, so that it does not seem to chase a running player.
    if (const FpsCamera* camera = FpsCamera::main(world()))
        velocity += shooterRoot().transformDirection(camera->motionVelocity());
    const glm::vec3 from = port->position();
    float floor = from.y - 2.0f * kCaseFloorReach; // nothing below: it falls out of sight and fades
    // Goes through castShot so that the player's own capsule does not pass for the floor. Only the
    // height straight below the port is measured, once, and the case keeps it for its whole
    // flight.
    if (const auto below = castShot(from, -kUp, kCaseFloorReach, kDefaultRaycastLayers))
        floor = below->point.y + tuning.caseLength / 6.0f;
    cases->eject(from, velocity, view.rotation(), tuning.caseLength, tuning.caseColour, floor);
}

// Choices are applied in a fixed order, so of several made in one frame a later one can replace an
// earlier one. Holstering comes last and acts on the result.
void WeaponInventory::readSelection(FpsInput& in) {
    const bool numbers[10] = {in.selectWeap0Press, in.selectWeap1Press, in.selectWeap2Press, in.selectWeap3Press,
                              in.selectWeap4Press, in.selectWeap5Press, in.selectWeap6Press, in.selectWeap7Press,
                              in.selectWeap8Press, in.selectWeap9Press};
    for (int slot = 0; slot < 10; ++slot) {
        if (numbers[slot]) selectWeapon(slot);
    }
    // A key press and a turn of the wheel in the same frame count as one step.
    if (in.selectNextPress || in.mouseWheel > 0.0f) selectNext();
    if (in.selectPrevPress || in.mouseWheel < 0.0f) selectPrevious();
    if (in.selectGrenPress) selectGrenades();
    if (in.holsterPress) toggleHolster();
}

// Decides whether a round leaves this frame, at most one per call. Auto follows the held trigger,
// semi the press, and a burst runs on its own counter once started. At 10 rounds per second a
// round due at 1.00 s but fired on the frame at 1.016 s puts the next at 1.10 s, so frame times do
// not slow the rate; after a pause, a round at 5.0 s puts it at 5.1 s.
void WeaponInventory::readTrigger(FpsInput* in, Weapon& weapon, double now) {
    const bool ready = !m_holstered && !switching() && !reloading() && now >= m_nextShotAt;
    // A fireRate of 0 or less sets no interval, leaving the frame rate as the limit.
    const double interval = weapon.fireRate > 0.0f ? 1.0 / weapon.fireRate : 0.0;

    bool pull = false;
    // A burst under way goes on after the trigger is let go, and without any input at all.
    if (m_burstLeft > 0) {
        pull = true;
    } else if (in) {
        switch (weapon.fireMode()) {
        case FireMode::Auto: pull = in->fireHold || in->firePress; break;
        case FireMode::Semi: pull = in->firePress; break;
        case FireMode::Burst:
            // A burst begins only when the gun can fire at once, so a press during a reload or
            // switch is not saved up.
            if (in->firePress && ready) m_burstLeft = std::max(weapon.burstCount, 1);
            pull = m_burstLeft > 0;
            break;
        }
    }
    // A semi press that comes too early is lost, while a held trigger or an unfinished burst tries
    // again next frame.
    if (!pull || !ready) return;
    if (!weapon.hasRound()) {
        // An empty gun ends its burst, or the rest would go off by itself after the reload.
        m_burstLeft = 0;
        reload(); // an empty gun reloads on the trigger when there is a reserve
        return;
    }
    fireRound(weapon);
    // The first round of a burst is counted too: a press sets 3, and 2 are left after this frame.
    if (m_burstLeft > 0) --m_burstLeft;
    // Held fire keeps the rhythm exact; after a pause the next round waits a full interval.
    m_nextShotAt = (now - m_nextShotAt < interval) ? m_nextShotAt + interval : now + interval;
    if (m_nextShotAt <= now) m_nextShotAt = now + interval;
}

void WeaponInventory::updateZoom(bool want, Weapon* weapon) {
    // Acts on a change only. Running each frame would store the zoomed field of view as the one to
    // go back to.
    if (want == m_zooming) return;
    Camera* camera = Camera::main(world());
    FpsCamera* fps = FpsCamera::main(world());
    if (want) {
        // Without a camera or weapon the zoom stays off, and is tried again next frame while the
        // button is held.
        if (!camera || !weapon) return;
        m_unzoomedFov = camera->fieldOfView;
        m_zooming = true;
        if (fps) {
            // The player's camera eases to the zoom over zoomTime; a plain camera below jumps to
            // it at once.
            fps->setZoom(weapon->zoomFieldOfView, weapon->zoomTime);
        } else {
            camera->fieldOfView = weapon->zoomFieldOfView;
        }
        if (weapon->viewModelTuning().scoped) {
            // The scope fills the view.
            if (GameObject* model = weapon->viewModel()) model->setActive(false);
            if (ScopeOverlay* scope = m_scope.get()) scope->setShown(true);
        }
    } else {
        endZoom();
    }
}

// Undoes all that updateZoom did: the field of view, the hidden view model and the overlay. It
// does nothing when not zooming, so any path that takes the weapon away may call it, provided the
// zoomed weapon is still the current one.
void WeaponInventory::endZoom() {
    if (!m_zooming) return;
    m_zooming = false;
    Weapon* w = currentWeapon();
    const float time = w ? w->zoomTime : 0.0f;
    if (FpsCamera* fps = FpsCamera::main(world())) {
        fps->setZoom(0.0f, time); // back to its rest field of view
    } else if (Camera* camera = Camera::main(world())) {
        camera->fieldOfView = m_unzoomedFov;
    }
    if (w) {
        // Switched on for unscoped weapons too, whose model was never hidden.
        if (GameObject* model = w->viewModel()) model->setActive(true);
    }
    if (ScopeOverlay* scope = m_scope.get()) scope->setShown(false);
}

// One frame in a fixed order: timers first, then selection and commands, then the trigger, then
// the zoom. Each step sees what the earlier ones changed, so a reload that ends this frame lets
// the gun fire in the same frame.
void WeaponInventory::update() {
    const float dt = world().time().deltaTime();
    const double now = world().time().time();
    FpsInput* in = input();
    // While the player cannot act, the switch and reload timers stand still and go on from the
    // same point afterwards.
    if (!playerCanAct()) {
        endZoom();
        m_burstLeft = 0;
        if (in) {
            // Still recorded, so that a button let go during a pause does not throw a grenade when
            // play goes on.
            m_wasGrenadeHeld = in->grenadeHold;
            m_wasThrowHeld = in->throwHold;
        }
        return;
    }

    if (m_switchLeft > 0.0f) m_switchLeft = std::max(0.0f, m_switchLeft - dt);
    animateSwitch();
    if (m_reloadLeft > 0.0f) {
        m_reloadLeft -= dt;
        if (m_reloadLeft <= 0.0f) {
            m_reloadLeft = 0.0f;
            // Rounds move here, at the end of the reload, and the count is ready for the trigger
            // below.
            if (Weapon* w = currentWeapon()) w->finishReload();
        }
    }

    if (in) {
        readSelection(*in);
        if (in->reloadPress) reload();
        if (in->fireModePress) cycleFireMode();
        if (in->meleePress) melee();
        // A grenade goes when its button comes up, or at the start of a throw command.
        const bool grenadeReleased = m_wasGrenadeHeld && !in->grenadeHold;
        const bool throwStarted = in->throwHold && !m_wasThrowHeld;
        // Stored after both comparisons and before the throw, so each press or release counts
        // once.
        m_wasGrenadeHeld = in->grenadeHold;
        m_wasThrowHeld = in->throwHold;
        if (grenadeReleased || throwStarted) throwGrenade();
    }

    // Fetched after the commands, since a selection may have changed the weapon in the hands.
    Weapon* w = currentWeapon();
    if (!w) return;
    // Ahead of the zoom: a shot uses the zoom of the frame before, and a reload started by an
    // empty trigger already rules out zooming below.
    readTrigger(in, *w, now);
    const bool wantZoom =
        in && in->zoomHold && w->zoomFieldOfView > 0.0f && !m_holstered && !switching() && !reloading();
    updateZoom(wantZoom, w);
}

} // namespace df

namespace df {

namespace {

// One row of the standard loadout. Rows are filled by position, so a member added or moved here
// means changing each row to match.
struct LoadoutEntry {
    const char* name;
    WeaponKind kind;
    bool owned;
    int ammo;
    int magazine;
    float damage;
    float fireRate;
    float range;
    float spread;
    int pellets;
    float reloadTime;
    // The first mode listed is the one the weapon starts in, since its mode index begins at 0.
    std::vector<FireMode> modes;
    float zoom;
    const char* skin;
    const char* sound;
    const char* model;
};

} // namespace

void WeaponInventory::buildStandardLoadout() {
    // Weapons already present are kept, and a second call adds nothing.
    if (!weapons.empty()) return;
    using enum WeaponKind;
    using enum FireMode;
    // One weapon per line: it reads as the table it is.
    // clang-format off
    const LoadoutEntry loadout[] = {
        {"Hands", Unarmed, true, 0, 0, 0.0f, 2.0f, 0.0f, 0.0f, 1, 0.0f, {Semi}, 0.0f, "", "", "hands"},
        {"Knife", Melee, true, 0, 0, 50.0f, 2.0f, 1.8f, 0.0f, 1, 0.0f, {Semi}, 0.0f, "metal", "knife_swish", "knife"},
        {"M1911", Pistol, true, 42, 7, 25.0f, 5.0f, 120.0f, 1.2f, 1, 1.4f, {Semi}, 0.0f, "metal", "shot_pistol", "m1911"},
        {"Shotgun", Shotgun, false, 32, 8, 12.0f, 1.2f, 45.0f, 5.0f, 8, 2.6f, {Semi}, 0.0f, "planks", "shot_shotgun", "shotgun"},
        {"MP5", Smg, false, 150, 30, 16.0f, 12.0f, 90.0f, 2.2f, 1, 1.8f, {Auto, Burst, Semi}, 0.0f, "carbon", "shot_rifle", "mp5"},
        {"AK47", Rifle, false, 120, 30, 30.0f, 10.0f, 200.0f, 1.8f, 1, 2.2f, {Auto, Semi}, 0.0f, "camo_woodland", "shot_rifle", "ak47"},
        {"M4", Rifle, false, 120, 30, 27.0f, 11.0f, 200.0f, 1.4f, 1, 2.0f, {Auto, Burst, Semi}, 0.0f, "camo_desert", "shot_rifle", "m4"},
        {"Sniper", Sniper, false, 25, 5, 120.0f, 0.8f, 600.0f, 3.0f, 1, 2.8f, {Semi}, 12.0f, "camo_urban", "shot_sniper", "sniper"},
        {"MachineGun", MachineGun, false, 300, 100, 30.0f, 14.0f, 250.0f, 3.0f, 1, 4.0f, {Auto}, 0.0f, "metal", "shot_rifle", "machinegun"},
        {"Grenades", Grenade, false, 0, 0, 200.0f, 1.0f, 0.0f, 0.0f, 1, 0.0f, {Semi}, 0.0f, "", "swoosh", "grenade"},
        {"Crossbow", Crossbow, false, 12, 1, 60.0f, 1.5f, 150.0f, 0.4f, 1, 1.1f, {Semi}, 0.0f, "planks", "crossbow_shot", "crossbow"},
    };
    // clang-format on
    world().beginBatch();
    // The row order is the slot order: the pistol is slot 2, and the crossbow in slot 10 lies
    // beyond the ten number keys and is reached by next and previous.
    for (const LoadoutEntry& e : loadout) {
        GameObject& object = world().createObject(e.name, &gameObject());
        auto& w = object.addComponent<Weapon>();
        // Weapon::awake chooses its tuning and view model from kind, skin and model, so these must
        // be set before it runs.
        w.kind = e.kind;
        w.owned = e.owned;
        w.ammo = e.ammo;
        w.magazineSize = e.magazine;
        // The magazine starts full on top of the reserve: the M1911 begins with 7 + 42 = 49
        // rounds.
        w.inMagazine = e.magazine;
        w.damage = e.damage;
        w.fireRate = e.fireRate;
        w.range = e.range;
        w.spread = e.spread;
        w.pellets = e.pellets;
        w.reloadTime = e.reloadTime;
        w.fireModes = e.modes;
        w.zoomFieldOfView = e.zoom;
        w.skin = e.skin;
        w.model = e.model;
        w.fireSound = e.sound;
        w.reloadSound = e.magazine > 0 ? "reload" : "";
        // A radius of 0 keeps NPCs from hearing these kinds; the guns share 40 m unless changed
        // below.
        w.noiseRadius = e.kind == Melee || e.kind == Unarmed || e.kind == Grenade ? 0.0f : 40.0f;
        if (e.kind == Sniper) w.noiseRadius = 80.0f;
        if (e.kind == Crossbow) {
            w.noiseRadius = 8.0f; // a twang, not a bang
            w.impactSound = "bolt_impact";
            w.pickupSound = "reload";
        }
        // Appended after its fields are filled; the index it gets here is its slot.
        weapons.emplace_back(w);
    }
    world().endBatch();
    // If play has not begun, start makes the first draw instead.
    if (started()) drawFirstWeapon(); // built after play began
}

} // namespace df
