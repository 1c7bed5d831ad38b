// A breakable objective built in code for the tests: a box with its mesh and collider, the BreakableObject,
// and, as asked, a break effect and a break sound; its Target a box with a rigid body, switched off.
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/world.h"
#include "platform/fx/particle_system.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "scripting/breakable_object.h"

#include <string>

namespace df::test {

struct Breakable {
    GameObject* object = nullptr;
    BreakableObject* breakable = nullptr;
    GameObject* target = nullptr;
    Rigidbody* targetBody = nullptr;
    ParticleSystem* particles = nullptr; // null when made without
    AudioSource* sound = nullptr;        // null when made without
};

struct BreakableLook {
    bool particles = true;
    bool sound = true;
    float emissionRate = 24.4f;   // particles the break emits, rounded
    float particleLifetime = 0.4f; // seconds
};

// Made outside any batch the caller has open or inside one: nothing here needs to wake first.
inline Breakable makeBreakable(World& world, const std::string& name, glm::vec3 centre, glm::vec3 size,
                               BreakableLook look = {}, GameObject* parent = nullptr) {
    Breakable b;
    world.beginBatch();
    b.target = &world.createObject(name + " Wreck", parent);
    b.target->transform().setPosition(centre + glm::vec3(0.0f, 0.0f, size.z));
    b.target->addComponent<BoxCollider>().size = size * 0.8f;
    b.targetBody = &b.target->addComponent<Rigidbody>();
    b.targetBody->mass = 20.0f;
    b.target->setActive(false);

    b.object = &world.createObject(name, parent);
    b.object->transform().setPosition(centre);
    b.object->addComponent<MeshRenderer>().mesh = PrimitiveMesh::Cube;
    b.object->addComponent<BoxCollider>().size = size;
    if (look.particles) {
        b.particles = &b.object->addComponent<ParticleSystem>();
        b.particles->playOnAwake = false;
        b.particles->looping = false;
        b.particles->emissionRate = look.emissionRate;
        b.particles->lifetime = look.particleLifetime;
        b.particles->maxParticles = 200;
    }
    if (look.sound) {
        b.sound = &b.object->addComponent<AudioSource>();
        b.sound->setPlayOnAwake(false);
        if (auto* audio = world.system<AudioSystem>()) b.sound->setClip(audio->clips().clip("transmitter_break"));
    }
    b.breakable = &b.object->addComponent<BreakableObject>();
    b.breakable->Target = *b.target;
    world.endBatch();
    return b;
}

} // namespace df::test
