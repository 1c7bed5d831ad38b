// Effect components' schemas.
#include "platform/fx/fx_types.h"

#include "platform/engine/schema.h"
#include "platform/fx/particle_system.h"

namespace df {

// Ties the names that data uses to ParticleSystem's settings and to the four operations that can
// be called by name. Durations, sizes, the emission rate and the particle cap carry a rule on the
// values accepted, while speed, colour, gravity, shape angle and seed carry none. The rules belong
// to this schema and not to the fields, so code that assigns a field directly bypasses them, and
// the simulation does its own clamping.
void ParticleSystem::describe(TypeBuilder<ParticleSystem>& type) {
    type.field("duration", &ParticleSystem::duration, rules::seconds())
        .field("looping", &ParticleSystem::looping)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("emissionRate", &ParticleSystem::emissionRate,
               rules::number(0.0f, ParticleSystem::kMaxEmissionRate, "per second"))
        .field("lifetime", &ParticleSystem::lifetime, rules::seconds())
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize, rules::length())
        .field("startColor", &ParticleSystem::startColor)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("maxParticles", &ParticleSystem::maxParticles, rules::whole(0, ParticleSystem::kMaxParticles))
        .enumField("shape", &ParticleSystem::shape, {{"cone", ParticleShape::Cone}, {"sphere", ParticleShape::Sphere}})
        .field("shapeAngle", &ParticleSystem::shapeAngle)
        .field("shapeRadius", &ParticleSystem::shapeRadius, rules::length())
        .field("randomSeed", &ParticleSystem::randomSeed)
        .op("play", &ParticleSystem::play)
        .op("stop", &ParticleSystem::stop)
        .op("clear", &ParticleSystem::clear)
        .op("emit", &ParticleSystem::emit);
}

// Needs the complete ParticleSystem type, which is why the component's header is included here and
// not in the registration header.
void registerFxTypes(TypeRegistry& registry) { registry.component<ParticleSystem>("ParticleSystem"); }

} // namespace df
