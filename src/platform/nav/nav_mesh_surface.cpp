// Baking, caching and placing a surface's mesh.
#include "platform/nav/nav_mesh_surface.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/nav/nav_cache.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace df {
namespace {

// Turns the static colliders below a surface's object into a navigation mesh and keeps it in the
// world's mesh while the surface is enabled. Enabling runs buildNavMesh, which drops the old mesh,
// gathers triangles into m_input, checks them, then loads a cached bake or makes a new one and
// hands its tiles to NavSystem. The layer NavSystem returns is kept in m_layer, because release
// needs it to take the same tiles out again. Once a build has ended, m_data and m_layer are either
// both set or both empty.
const char* kindName(ColliderKind kind) {
    switch (kind) {
    case ColliderKind::Box: return "BoxCollider";
    case ColliderKind::Sphere: return "SphereCollider";
    case ColliderKind::Capsule: return "CapsuleCollider";
    case ColliderKind::Controller: break;
    }
    return "CharacterController";
}

} // namespace

void NavMeshSurface::describe(TypeBuilder<NavMeshSurface>& type) {
    // The ranges the bake takes (navBakeProblem), so that a file the check passes bakes.
    const FieldRule<float> agentSize = rules::number(0.0f, kNavMaxAgentSize, "m");
    type.field("agentRadius", &NavMeshSurface::agentRadius, agentSize)
        .field("agentHeight", &NavMeshSurface::agentHeight, agentSize)
        .field("agentMaxClimb", &NavMeshSurface::agentMaxClimb, agentSize)
        .field("agentMaxSlope", &NavMeshSurface::agentMaxSlope, rules::number(0.0f, 90.0f, "degrees"))
        .field("cellSize", &NavMeshSurface::cellSize, agentSize)
        .field("cellHeight", &NavMeshSurface::cellHeight, agentSize)
        .field("defaultArea", &NavMeshSurface::defaultArea, rules::whole(0, NavArea::kMaxArea))
        .field("useCache", &NavMeshSurface::useCache)
        .op("buildNavMesh", &NavMeshSurface::buildNavMesh);
}

NavBakeSettings NavMeshSurface::settings() const {
    return {agentRadius, agentHeight, agentMaxClimb, agentMaxSlope, cellSize, cellHeight, defaultArea};
}

std::optional<std::string> NavMeshSurface::collectInput() {
    m_input = {};
    std::optional<std::string> problem; // the first collider the bake cannot take
    const GameObject& root = gameObject();
    // A level being activated (or a scene's batch being closed) enables this surface before the objects
    // below it, so activity is read from the active flags on the way up rather than from the hierarchy state.
    auto activeBelowRoot = [&root](const GameObject& object) {
        // The walk stops at the root without testing it, so a collider on the root itself passes
        // at once.
        for (const Transform* t = &object.transform(); t && &t->gameObject() != &root; t = t->parent()) {
            if (!t->gameObject().activeSelf()) return false;
        }
        return true;
    };
    for (Collider* collider : root.getComponentsInChildren<Collider>(true)) {
        if (!collider->enabled() || collider->isTrigger || collider->kind() == ColliderKind::Controller) continue;
        if (!activeBelowRoot(collider->gameObject())) continue;
        const Rigidbody* body = collider->gameObject().getComponentInParent<Rigidbody>();
        // A kinematic body's colliders are baked as static ones, where they stand now.
        if (body && !body->isKinematic) continue;
        if (collider->gameObject().getComponentInParent<NavMeshAgent>()) continue;
        // Vertices are stored as flat x, y, z floats: with 24 floats already in, this collider's
        // first vertex is number 8.
        const int firstVertex = static_cast<int>(m_input.vertices.size() / 3);
        detail::appendColliderTriangles(*collider, m_input);
        // Only the first problem is kept, but later colliders are still appended, so
        // inputTriangles() shows the whole input.
        if (problem) continue;
        if (std::optional<std::string> found = navVertexProblem(m_input, firstVertex)) {
            problem =
                "collider '" + collider->gameObject().name() + "' (" + kindName(collider->kind()) + "): " + *found;
        }
    }
    return problem;
}

void NavMeshSurface::buildNavMesh() {
    if (!isActiveAndEnabled()) return;
    // This has to come before anything else changes: it takes the old tiles out while their layer
    // is known, and leaves m_data null, which is how a cache miss is recognised below.
    release();
    std::optional<std::string> problem = collectInput();
    const NavBakeSettings bake = settings();
    if (!problem) problem = navBakeProblem(m_input, bake);
    if (problem) {
        log::error("nav: surface '" + gameObject().name() + "' cannot bake: " + *problem + "; it has no mesh");
        return;
    }
    // The key covers triangles and settings together, so a change to either looks for a different
    // cache entry.
    const std::uint64_t key = navInputKey(m_input, bake);
    if (useCache) {
        if (std::optional<NavMeshData> cached = loadNavCache(key)) {
            m_data = std::make_unique<NavMeshData>(std::move(*cached));
            m_source = NavBakeSource::Cache;
        }
    }
    if (!m_data) {
        m_data = std::make_unique<NavMeshData>(bakeNavMesh(m_input, bake));
        m_source = NavBakeSource::Baked;
        if (useCache) saveNavCache(*m_data);
    }
    if (m_data->tiles.empty())
        log::warning("nav: surface '" + gameObject().name() + "' found no walkable floor in its colliders");
    NavSystem& system = NavSystem::of(world());
    m_layer = system.addSurface(*m_data);
    // Only a cached mesh gets a second try, since baking the same input again would not help a
    // fresh one. The failed addSurface has already freed its layer.
    if (m_layer < 0 && m_source == NavBakeSource::Cache) {
        log::warning("nav: cache file " + navCacheFile(key).string() + " holds tiles Detour refuses; baking again");
        m_data = std::make_unique<NavMeshData>(bakeNavMesh(m_input, bake));
        m_source = NavBakeSource::Baked;
        saveNavCache(*m_data);
        m_layer = system.addSurface(*m_data);
    }
    if (m_layer < 0) {
        m_data.reset();
        m_source = NavBakeSource::None;
    }
}

void NavMeshSurface::release() {
    // Removal reads the tiles from m_data, so it must come before the reset.
    if (m_data && m_layer >= 0) NavSystem::of(world()).removeSurface(*m_data, m_layer);
    m_layer = -1;
    m_data.reset();
    m_source = NavBakeSource::None;
}

void NavMeshSurface::onEnable() { buildNavMesh(); }

void NavMeshSurface::onDisable() { release(); }

} // namespace df
