// The schemas of the player, its camera, its command record and the scripted player.
#include "platform/engine/event.h"
#include "platform/engine/schema.h"
#include "platform/kit/bot_objective.h"
#include "platform/kit/fps_bot.h"
#include "platform/kit/fps_camera.h"
#include "platform/kit/fps_input.h"
#include "platform/kit/fps_player.h"
#include "platform/kit/kit_types.h"

namespace df {

// Describes the player-side components to the engine by name: each describe function pairs strings
// with members, and registerKitPlayerTypes enters the component types in the registry. Some fields
// also carry a rule for lengths, seconds or stock, and FpsPlayer offers methods as ops beside its
// fields. No game logic runs here; the functions only fill the builder or registry they are given.
void FpsInput::describe(TypeBuilder<FpsInput>& type) {
    // The string and the member pointer are written separately, and the compiler checks only the
    // pointer. Renaming a member therefore leaves its schema name unchanged until the string is
    // edited too, and pairing "movePress" with another member of the same type would still
    // compile. Keep both halves of a line in step when adding or copying one.
    type.field("fireHold", &FpsInput::fireHold)
        .field("firePress", &FpsInput::firePress)
        .field("reloadPress", &FpsInput::reloadPress)
        .field("fireModePress", &FpsInput::fireModePress)
        .field("jumpHold", &FpsInput::jumpHold)
        .field("jumpPress", &FpsInput::jumpPress)
        .field("crouchHold", &FpsInput::crouchHold)
        .field("proneHold", &FpsInput::proneHold)
        .field("sprintHold", &FpsInput::sprintHold)
        .field("zoomHold", &FpsInput::zoomHold)
        .field("zoomPress", &FpsInput::zoomPress)
        .field("leanLeftHold", &FpsInput::leanLeftHold)
        .field("leanRightHold", &FpsInput::leanRightHold)
        .field("useHold", &FpsInput::useHold)
        .field("usePress", &FpsInput::usePress)
        .field("usePressUp", &FpsInput::usePressUp)
        .field("toggleCameraHold", &FpsInput::toggleCameraHold)
        .field("toggleCameraDown", &FpsInput::toggleCameraDown)
        .field("grenadeHold", &FpsInput::grenadeHold)
        .field("deadzonePress", &FpsInput::deadzonePress)
        .field("meleePress", &FpsInput::meleePress)
        .field("flashlightPress", &FpsInput::flashlightPress)
        .field("holsterPress", &FpsInput::holsterPress)
        .field("dropPress", &FpsInput::dropPress)
        .field("bulletTimePress", &FpsInput::bulletTimePress)
        .field("moveHold", &FpsInput::moveHold)
        .field("movePress", &FpsInput::movePress)
        .field("throwHold", &FpsInput::throwHold)
        .field("helpPress", &FpsInput::helpPress)
        .field("menuPress", &FpsInput::menuPress)
        .field("pausePress", &FpsInput::pausePress)
        .field("selectNextPress", &FpsInput::selectNextPress)
        .field("selectPrevPress", &FpsInput::selectPrevPress)
        .field("selectGrenPress", &FpsInput::selectGrenPress)
        .field("selectWeap1Press", &FpsInput::selectWeap1Press)
        .field("selectWeap2Press", &FpsInput::selectWeap2Press)
        .field("selectWeap3Press", &FpsInput::selectWeap3Press)
        .field("selectWeap4Press", &FpsInput::selectWeap4Press)
        .field("selectWeap5Press", &FpsInput::selectWeap5Press)
        .field("selectWeap6Press", &FpsInput::selectWeap6Press)
        .field("selectWeap7Press", &FpsInput::selectWeap7Press)
        .field("selectWeap8Press", &FpsInput::selectWeap8Press)
        .field("selectWeap9Press", &FpsInput::selectWeap9Press)
        .field("selectWeap0Press", &FpsInput::selectWeap0Press)
        .field("mouseWheel", &FpsInput::mouseWheel)
        .field("moveX", &FpsInput::moveX)
        .field("moveY", &FpsInput::moveY)
        .field("lookX", &FpsInput::lookX)
        .field("lookY", &FpsInput::lookY);
}

// One chain holds plain fields, fields with a rule, and ops, which bind a name to a method instead
// of a value. Two ops go by a shorter name than their method: "applyDamage" runs applyDamageAmount
// and "fadeIn" runs fadeInFromBlack, so a search for the op name alone will not lead to the
// function behind it. The other two share their method's name.
void FpsPlayer::describe(TypeBuilder<FpsPlayer>& type) {
    // The rule is a third argument given field by field: the jump, crouch and prone heights and
    // the lean distance are lengths, bulletTimeSeconds is in seconds, and the rest pass none. A
    // new field gets no rule unless its line names one.
    type.field("hitPoints", &FpsPlayer::hitPoints)
        .field("maximumHitPoints", &FpsPlayer::maximumHitPoints)
        .field("walkSpeed", &FpsPlayer::walkSpeed)
        .field("sprintSpeed", &FpsPlayer::sprintSpeed)
        .field("crouchSpeed", &FpsPlayer::crouchSpeed)
        .field("proneSpeed", &FpsPlayer::proneSpeed)
        .field("jumpHeight", &FpsPlayer::jumpHeight, rules::length())
        .field("gravity", &FpsPlayer::gravity)
        .field("crouchHeight", &FpsPlayer::crouchHeight, rules::length())
        .field("proneHeight", &FpsPlayer::proneHeight, rules::length())
        .field("lookSensitivity", &FpsPlayer::lookSensitivity)
        .field("invertLook", &FpsPlayer::invertLook)
        .field("leanAngle", &FpsPlayer::leanAngle)
        .field("leanDistance", &FpsPlayer::leanDistance, rules::length())
        .field("headBob", &FpsPlayer::headBob)
        .field("cameraSway", &FpsPlayer::cameraSway)
        .field("bulletTimeScale", &FpsPlayer::bulletTimeScale)
        .field("bulletTimeSeconds", &FpsPlayer::bulletTimeSeconds, rules::seconds())
        .field("paused", &FpsPlayer::paused)
        .field("restarting", &FpsPlayer::restarting)
        .field("cameraObject", &FpsPlayer::cameraObject)
        .field("weaponObject", &FpsPlayer::weaponObject)
        .field("onDeath", &FpsPlayer::onDeath)
        .field("onDamaged", &FpsPlayer::onDamaged)
        .op("applyDamage", &FpsPlayer::applyDamageAmount)
        .op("fadeIn", &FpsPlayer::fadeInFromBlack)
        .op("reapplyCameraSway", &FpsPlayer::reapplyCameraSway)
        .op("startSlowMotion", &FpsPlayer::startSlowMotion);
}

// These are plain fields, without rules or ops. The camera's bob and sway are members of its own,
// separate from headBob and cameraSway on FpsPlayer, and the schema does not tie the two pairs
// together.
void FpsCamera::describe(TypeBuilder<FpsCamera>& type) {
    type.field("bob", &FpsCamera::bob)
        .field("sway", &FpsCamera::sway)
        .field("bobAmplitude", &FpsCamera::bobAmplitude)
        .field("bobStride", &FpsCamera::bobStride)
        .field("swayRoll", &FpsCamera::swayRoll)
        .field("swaySmoothing", &FpsCamera::swaySmoothing)
        .field("tracerSpeed", &FpsCamera::tracerSpeed)
        .field("tracerLength", &FpsCamera::tracerLength)
        .field("defaultTracerDistance", &FpsCamera::defaultTracerDistance);
}

// Three kinds of rule appear here: seconds for the reaction time and the grenade interval, length
// for the ranges and the arrival distance, and stock for the shot count before a grenade. The
// minimum and maximum grenade range are independent entries; neither line refers to the other, so
// their order is not expressed in the schema.
void FpsBot::describe(TypeBuilder<FpsBot>& type) {
    type.field("goal", &FpsBot::goal)
        .field("hunt", &FpsBot::hunt)
        .field("turnSpeed", &FpsBot::turnSpeed)
        .field("turnResponse", &FpsBot::turnResponse)
        .field("reactionTime", &FpsBot::reactionTime, rules::seconds())
        .field("fireCone", &FpsBot::fireCone)
        .field("engageRange", &FpsBot::engageRange, rules::length())
        .field("arriveDistance", &FpsBot::arriveDistance, rules::length())
        .field("throwGrenades", &FpsBot::throwGrenades)
        .field("grenadeMinRange", &FpsBot::grenadeMinRange, rules::length())
        .field("grenadeMaxRange", &FpsBot::grenadeMaxRange, rules::length())
        .field("grenadeInterval", &FpsBot::grenadeInterval, rules::seconds())
        .field("shotsBeforeGrenade", &FpsBot::shotsBeforeGrenade, rules::stock());
}

// The type goes in as the template argument and its name as a string, so renaming a class does not
// rename its registration. A new player component needs a line here as well as its describe
// function.
void registerKitPlayerTypes(TypeRegistry& registry) {
    registry.component<FpsInput>("FpsInput");
    registry.component<FpsPlayer>("FpsPlayer");
    registry.component<FpsCamera>("FpsCamera");
    registry.component<FpsBot>("FpsBot");
    registry.component<BotObjective>("BotObjective");
}

} // namespace df
