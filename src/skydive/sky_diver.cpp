// SkyDiver: the free fall and the parachute of the player's body, and the enemy divers' fall without input.
#include "skydive/sky_diver.h"

#include "mission/gameplay_script_handler.h"
#include "platform/anim/animator.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"
#include "platform/fx/particle_system.h"
#include "platform/input/touch_input.h"
#include "platform/physics/constant_force.h"
#include "platform/physics/physics_world.h"
#include "progress/my_game_constants.h"
#include "skydive/camera_manager.h"
#include "skydive/shaker.h"

#include <algorithm>
#include <string>

namespace df {

namespace {

// Turns the move stick into forces, a heading and animator values each frame, and carries a diver
// from free fall to the canopy. The player's frameStep reads the stick first, since the later
// steps work from x and y, then sets the forces for the current state, turns the body and casts
// the ground ray. The ray's result opens the parachute in free fall and starts the mission's
// completion under the canopy. curSate chooses the branch, and the code here only ever moves it
// from dive to parachute. Enemy divers share the force, ground and opening steps but run a shorter
// frameStep.
constexpr const char* kVertical = "vertical";
constexpr const char* kParaTrigger = "Para";
constexpr const char* kDiveCameraState = "Dive";
constexpr float kVerticalDampSeconds = 0.2f;
constexpr double kSetCameraDelaySeconds = 1.0;
constexpr double kCanopyShowSeconds = 1.0;
constexpr double kTouchdownDelaySeconds = 0.1;

// Free fall: down and forward in the body's own axes (newtons).
constexpr glm::vec3 kDiveForce{0.0f, -200.0f, 0.0f};
constexpr glm::vec3 kDivePush{0.0f, 0.0f, 300.0f};
// Under the canopy: the world-space pull, and the body-relative sink and forward push.
constexpr glm::vec3 kCanopyWorldForce{0.0f, -100.0f, 0.0f};
// Added to the world pull of 100, this gives an upright body 150 N downward, against 200 N in free
// fall.
constexpr glm::vec3 kCanopyForce{0.0f, -50.0f, 0.0f};
constexpr glm::vec3 kCanopyPush{0.0f, 0.0f, 400.0f};
constexpr float kCanopyTiltDegrees = 30.0f;
constexpr float kCanopyTiltRate = 3.0f; // per second
constexpr float kTurnRate = 5.0f;       // per second

// The free-fall shake: faster glides while pushing forward.
constexpr float kPushShakeThreshold = 0.2f;
// Shaker multiplies this by the frame time to get its smoothing time, so the smaller number is the
// quicker glide: at 60 frames a second 6 gives 0.1 s and 10 about 0.17 s.
constexpr float kPushShakeSpeed = 6.0f;
constexpr float kDriftShakeSpeed = 10.0f;
// Free fall restarts the shake every frame, so this is only how long it runs on after the last
// free-fall frame.
constexpr float kShakeDuration = 0.1f;
constexpr float kShakeAmount = 0.2f;

} // namespace

// --- Creation

void SkyDiver::awake() {
    if (Gameplay_Script_Handler* mission = Gameplay_Script_Handler::of(world());
        mission && mission->selectedLevel_Prefs == 1)
        LandingCharOn();
    anim = gameObject().getComponent<Animator>();
    constForce = gameObject().getComponent<ConstantForce>();
    // Replaces any mask set earlier, so a change to what the ray can hit belongs in kGroundLayers.
    ignoreGroundCheckLayers = static_cast<std::int32_t>(kGroundLayers);
}

void SkyDiver::start() { startRoutine(delayedSetCamera()); }

Routine SkyDiver::delayedSetCamera() {
    // Until this wait is over camHandler is normally empty, and HandleRotation keeps the heading
    // it has.
    co_await waitSeconds(kSetCameraDelaySeconds);
    SetCamera();
}

void SkyDiver::LandingCharOn() {
    const int character = world().prefs().getInt(MyGameConstants::characterPrefs, 0);
    const auto count = [](const std::vector<Handle<GameObject>>& list) { return static_cast<int>(list.size()); };
    // Both lists must have the slot before either handle changes, so model and parachute stay a
    // pair. Character 2 with three models but two parachutes is refused.
    if (character < 0 || character >= count(LandingChars) || character >= count(ParachuteList)) {
        log::error("SkyDiver on " + gameObject().name() + ": no diver model and parachute for character " +
                   std::to_string(character) + " (LandingChars has " + std::to_string(LandingChars.size()) +
                   ", ParachuteList " + std::to_string(ParachuteList.size()) + "); the scene's models stay");
        return;
    }
    // Only chosen here; the canopy is made visible later, by OpenParachute.
    Parachute = ParachuteList[static_cast<std::size_t>(character)];
    diver = LandingChars[static_cast<std::size_t>(character)];
    GameObject* model = diver.get();
    if (!model) return;
    // Looked up afresh because awake calls this method before it fills in anim.
    if (Animator* body = gameObject().getComponent<Animator>()) {
        if (Animator* own = model->getComponent<Animator>()) {
            body->takeOverAvatar(*own);
        } else {
            // A model without an animator of its own: its bones are found by name.
            body->setAvatar(Avatar::build(model->transform()));
        }
    }
    model->setActive(true);
}

void SkyDiver::SetCamera() {
    camHandler = CameraManager::Instance(world());
    if (CameraManager* rig = camHandler.get()) rig->ChangeState(kDiveCameraState, false, true);
}

// --- The frame step

void SkyDiver::update() { frameStep(); }

// The state is tested once, near the top, so the frame that opens the parachute is still a
// free-fall frame, and the canopy forces begin with the next one.
void SkyDiver::frameStep() {
    HandleInput();
    if (curSate == DiveState::parachute) {
        HandleParachuteMovement();
        HandleRotation();
        HandleGround(parachuteGroundCheck, parachuteGroundDis);
        // Every frame the ray hits starts one: the mission's end guard lets only the first complete it.
        if (parachuteGroundCheck) startRoutine(LevelCompleteScenario());
        return;
    }

    HandleDiveMovement();
    if (Shaker* shaker = Shaker::Instance(world())) {
        shaker->shakeSpeed = moveAmount > kPushShakeThreshold ? kPushShakeSpeed : kDriftShakeSpeed;
        shaker->StartShake(kShakeDuration, kShakeAmount);
    }
    HandleRotation();
    HandleGround(diveGroundCheck, diveGroundDis);
    if (diveGroundCheck) {
        if (ParticleSystem* clouds = cloudParticles.get()) clouds->stop();
        openChute();
    }
}

void SkyDiver::openChute() {
    if (Animator* animator = anim.get()) animator->setTrigger(kParaTrigger);
    // Leaving the dive state is what makes the opening happen once, since both frameStep versions
    // call openChute only from that state.
    curSate = DiveState::parachute;
    // Taken before HandleParachuteMovement first tilts the model, so the tilt is measured from the
    // untilted pose. Without a model it keeps its earlier value.
    if (GameObject* model = diver.get()) baseRotation = model->transform().localEulerAngles();
    startRoutine(OpenParachute());
}

void SkyDiver::HandleInput() {
    const TouchInput& input = TouchInput::of(world());
    x = input.getAxis("Joystick Move X");
    y = input.getAxis("Joystick Move Y");
}

void SkyDiver::HandleDiveMovement() {
    // Pulling the stick back counts as no push, but HandleRotation uses the raw y, so at y = -1
    // the diver gets no forward force and turns to face the camera's rear.
    moveAmount = std::clamp(y, 0.0f, 1.0f);
    if (Animator* animator = anim.get())
        animator->setFloat(kVertical, moveAmount, kVerticalDampSeconds, world().time().deltaTime());
    // Assigned, not added, so forces do not build up over frames. Half stick gives (0, -200, 150).
    if (ConstantForce* force = constForce.get()) force->relativeForce = kDiveForce + kDivePush * moveAmount;
}

void SkyDiver::HandleParachuteMovement() {
    const float push = std::clamp(y, 0.0f, 1.0f);
    const float dt = world().time().deltaTime();
    if (GameObject* model = diver.get()) {
        Transform& t = model->transform();
        // With a base x of 10 degrees and half stick the target is 25. At 60 frames a second the
        // rate is 0.05, so each frame closes a twentieth of the remaining gap.
        const glm::vec3 target = glm::vec3(kCanopyTiltDegrees * push, 0.0f, 0.0f) + baseRotation;
        const glm::vec3 current = t.localEulerAngles();
        // Along the shorter turn: angles read back in 0 … 360, so a tilt across 0 must not spin the model
        // the long way round.
        const float rate = dt * kCanopyTiltRate;
        t.setLocalEulerAngles({lerpAngle(current.x, target.x, rate), lerpAngle(current.y, target.y, rate),
                               lerpAngle(current.z, target.z, rate)});
    }
    if (Animator* animator = anim.get()) animator->setFloat(kVertical, push, kVerticalDampSeconds, dt);
    if (ConstantForce* force = constForce.get()) {
        // The world-space force is set only here; in free fall the component keeps whatever it was
        // given.
        force->force = kCanopyWorldForce;
        force->relativeForce = kCanopyForce + kCanopyPush * push;
    }
}

void SkyDiver::HandleRotation() {
    if (CameraManager* rig = camHandler.get()) {
        movement = rig->forward() * y + rig->right() * x;
        // Flattened before the length is taken, so a camera looking steeply down still gives a
        // level heading of full length.
        movement.y = 0.0f;
    }
    const float length = glm::length(movement);
    // The stick's strength drops out here: it decides where the body turns, not how fast.
    movement = length > kEpsilon ? movement / length : glm::vec3(0.0f); // too short to be a heading
    Transform& body = transform();
    // With no input the body aims at its own forward direction and so holds its heading.
    if (movement == glm::vec3(0.0f)) movement = body.forward();
    // About 0.083 at 60 frames a second. A frame longer than 0.2 s would pass 1 and overshoot the
    // target, hence the clamp below.
    const float t = world().time().deltaTime() * kTurnRate;
    body.setRotation(nlerp(body.rotation(), lookRotation(movement, kUp), clamp01(t)));
}

void SkyDiver::HandleGround(bool& groundCheck, float dis) {
    // The caller's flag is cleared first, so it speaks for this frame's ray only and falls back to
    // false when the ground is out of reach.
    groundCheck = false;
    const auto hit = PhysicsWorld::of(world()).raycast(transform().position(), -kUp, dis,
                                                       static_cast<LayerMask>(ignoreGroundCheckLayers));
    if (hit) groundCheck = true;
}

// --- Routines

Routine SkyDiver::OpenParachute() {
    if (GameObject* canopy = Parachute.get()) canopy->setActive(true);
    co_await waitSeconds(kCanopyShowSeconds);
}

// Runs can overlap: while the ray keeps hitting, a new one starts each frame, about six at 60
// frames a second before the first has finished its 0.1 s wait.
Routine SkyDiver::LevelCompleteScenario() {
    Gameplay_Script_Handler* mission = Gameplay_Script_Handler::of(world());
    if (!mission || mission->DiverInTrigger) co_return; // the destination volume completes it
    if (GameObject* controls = mission->gp_4.get()) controls->setActive(false);
    co_await waitSeconds(kTouchdownDelaySeconds);
    // Looked up again because the handler may have gone during the wait, which would leave the
    // earlier pointer dangling.
    if (Gameplay_Script_Handler* still = Gameplay_Script_Handler::of(world())) still->level_complete_dailoug();
}

// --- Enemy divers

void EnemySkyDiver::frameStep() {
    // The stick is not read here, so x and y keep their initial zeros unless set from outside, and
    // the force is the plain (0, -200, 0). With no HandleRotation the enemy is not turned either.
    if (curSate == DiveState::dive) {
        HandleDiveMovement();
        HandleGround(diveGroundCheck, diveGroundDis);
        if (diveGroundCheck) openChute();
        return;
    }
    HandleParachuteMovement();
    HandleGround(parachuteGroundCheck, parachuteGroundDis);
}

} // namespace df
