// Effect components' schemas.
#include "platform/fx/fx_types.h"

#include "platform/engine/schema.h"
#include "platform/fx/particle_system.h"

namespace df {

void ParticleSystem::describe(TypeBuilder<ParticleSystem>& type) {
    type.field("duration", &ParticleSystem::duration)
        .field("looping", &ParticleSystem::looping)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .enumField("shape", &ParticleSystem::shape, {{"cone", ParticleShape::Cone}, {"sphere", ParticleShape::Sphere}})
        .field("shapeAngle", &ParticleSystem::shapeAngle)
        .field("shapeRadius", &ParticleSystem::shapeRadius)
        .field("randomSeed", &ParticleSystem::randomSeed)
        .op("play", &ParticleSystem::play)
        .op("stop", &ParticleSystem::stop)
        .op("clear", &ParticleSystem::clear)
        .op("emit", &ParticleSystem::emit);
}

void registerFxTypes(TypeRegistry& registry) { registry.component<ParticleSystem>("ParticleSystem"); }

} // namespace df
