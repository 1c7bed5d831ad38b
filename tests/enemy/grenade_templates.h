// The enemy grenade's templates for the tests: a small blast effect object and the grenade itself (a
// rigid ball with the GernadeScript), written into an EnemyScene's own asset folder.
#pragma once

#include <string>

namespace df::test {

inline constexpr const char* kBlastTemplateName = "Blast";
inline constexpr const char* kGrenadeTemplateName = "Gernade";
inline constexpr float kGrenadeBallRadius = 0.08f; // metres

inline const std::string kBlastTemplate = R"({ "root": { "name": "Blast" } })";

// The grenade: explodes on contact, hurting the player by `playerDamage` within `range` metres and pushing
// rigid bodies there with `force`.
inline std::string grenadeTemplate(float playerDamage, float range, float force) {
    return R"({ "root": { "name": "Gernade", "components": [
        { "type": "Rigidbody", "mass": 0.4, "collisionDetectionMode": "Continuous" },
        { "type": "SphereCollider", "radius": )" +
           std::to_string(kGrenadeBallRadius) + R"( },
        { "type": "GernadeScript", "ExplosionForce": )" +
           std::to_string(force) + R"(, "PlayerDamage": )" + std::to_string(playerDamage) +
           R"(, "BlastPrefab": "Blast", "ExplosionRange": )" + std::to_string(range) + R"(, "playerTag": "Player" }
    ] } })";
}

} // namespace df::test
