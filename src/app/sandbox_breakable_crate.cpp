// The sandbox's breakable crate.
#include "app/sandbox_breakable_crate.h"

#include "platform/engine/math.h"
#include "platform/engine/random.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/kit/one_shot_sound.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <vector>

namespace df::app {

namespace {

// Turns damage into a one-time break that replaces the crate with flying planks. Hits lower
// hitPoints until they reach zero, then burst() plays the sound and builds the planks from the
// crate's transform and material. Listeners are told after that, and the crate is destroyed last
// because burst() still reads from it.
constexpr float kPlankMass = 1.5f;      // kilograms
constexpr float kPlankThickness = 0.08f; // metres
constexpr float kPlankWidth = 0.22f;     // metres
constexpr float kPlankLift = 0.5f;       // share of debrisSpeed added upwards

} // namespace

void SandboxBreakableCrate::describe(TypeBuilder<SandboxBreakableCrate>& type) {
    type.field("hitPoints", &SandboxBreakableCrate::hitPoints)
        .field("debrisPieces", &SandboxBreakableCrate::debrisPieces, rules::whole(0, kMaxDebrisPieces))
        .field("debrisSpeed", &SandboxBreakableCrate::debrisSpeed)
        .field("debrisLifetime", &SandboxBreakableCrate::debrisLifetime, rules::seconds())
        .asset("breakSound", &SandboxBreakableCrate::breakSound, "clip")
        .field("onBroken", &SandboxBreakableCrate::onBroken);
}

void SandboxBreakableCrate::kitBreakableHit(float damage) {
    // A broken crate ignores further hits, so it bursts once, and negative damage cannot add hit
    // points.
    if (m_broken || damage <= 0.0f) return;
    hitPoints -= damage;
    // Exactly zero breaks it: 10 points survive a hit of 4 but not a following 6.
    if (hitPoints > 0.0f) return;
    // Set before the burst and the event, so a listener that hits the crate again is turned away.
    m_broken = true;
    burst();
    onBroken.invoke();
    world().destroy(gameObject());
}

void SandboxBreakableCrate::burst() {
    const Transform& t = transform();
    const glm::vec3 centre = t.position();
    const glm::vec3 size = t.lossyScale();
    if (!breakSound.empty()) OneShotSound::play(world(), breakSound, centre);
    // A crate without a renderer gives its planks the default material.
    Material look;
    if (const auto* renderer = gameObject().getComponent<MeshRenderer>()) look = renderer->material;

    Random& random = world().random();
    // Planks follow the longest side and their scatter the shortest: a 2 x 1 x 0.5 crate gives
    // planks 1.8 long, centred within 0.25 of its middle.
    const float length = std::max({size.x, size.y, size.z}) * 0.9f;
    struct Piece {
        Rigidbody* body;
        glm::vec3 velocity;
    };
    std::vector<Piece> pieces;
    // One batch, so that each body wakes up with its mass and shape in place.
    world().beginBatch();
    for (int i = 0; i < debrisPieces; ++i) {
        const glm::vec3 offset = random.insideUnitSphere() * (0.5f * std::min({size.x, size.y, size.z}));
        GameObject& plank = world().createObject("Plank");
        plank.transform().setPositionAndRotation(centre + offset, random.rotationUniform());
        plank.transform().setLocalScale({length, kPlankThickness, kPlankWidth});
        auto& renderer = plank.addComponent<MeshRenderer>();
        renderer.mesh = PrimitiveMesh::Cube;
        renderer.material = look;
        plank.addComponent<BoxCollider>();
        auto& body = plank.addComponent<Rigidbody>();
        body.mass = kPlankMass;
        glm::vec3 out(offset.x, 0.0f, offset.z);
        // A plank almost straight above or below the centre has no usable sideways direction, and
        // normalising a zero vector would give invalid numbers, so a random direction stands in.
        out = glm::length(out) > 1e-3f ? glm::normalize(out) : random.onUnitSphere();
        // With a debrisSpeed of 4 a plank leaves at 4 sideways and 2 upwards.
        pieces.push_back({&body, (out + kUp * kPlankLift) * debrisSpeed});
        world().destroy(plank, debrisLifetime);
    }
    world().endBatch();
    // Velocities are held back until the batch has ended, since the bodies wake up only then.
    for (const Piece& p : pieces) p.body->setVelocity(p.velocity);
}

} // namespace df::app
