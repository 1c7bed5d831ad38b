// NavMeshSurface: on a level's root object, bakes the walkable mesh of the static colliders below it when it
// is enabled (so activating a level bakes that level) and takes it out of the world's mesh when disabled.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"
#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_mesh.h"

#include <memory>
#include <optional>
#include <string>

namespace df {

enum class NavBakeSource : std::uint8_t { None, Baked, Cache };

// Colliders taken: boxes, spheres and capsules that are enabled, not triggers, on active objects below this
// one and not moved by a non-kinematic rigid body nor carried by a NavMeshAgent. Add the surface once the
// level's colliders are in place (a scene file's batch sees to that), or call buildNavMesh after changes.
// Input no bake can take (a collider with a size, scale or position that is not finite or reaches beyond
// kNavMaxCoordinate, more tiles than the mesh holds, a setting out of range) leaves the surface without a mesh,
// with an error naming the surface and the problem.
class NavMeshSurface final : public Behaviour {
    DF_TYPE(NavMeshSurface)
    static void describe(TypeBuilder<NavMeshSurface>& type);

    float agentRadius = 0.5f;    // metres kept clear of walls
    float agentHeight = 2.0f;    // metres of headroom
    float agentMaxClimb = 0.4f;  // highest step (metres)
    float agentMaxSlope = 45.0f; // degrees
    float cellSize = 0.0f;       // metres; 0 = agentRadius / 2
    float cellHeight = 0.0f;     // metres; 0 = cellSize / 2
    int defaultArea = NavArea::kWalkable; // area type of every polygon this surface bakes
    bool useCache = true;        // look in, and write to, the on-disk cache

    // Bakes again from the colliders as they are now (or loads the matching cache file), if enabled.
    void buildNavMesh();
    NavBakeSettings settings() const;

    // Where the mesh in use came from, and what it holds.
    NavBakeSource bakeSource() const { return m_source; }
    const NavMeshData* data() const { return m_data.get(); }
    // The triangles the last bake took in (world space).
    const detail::TriangleSoup& inputTriangles() const { return m_input; }

    void onEnable() override;
    void onDisable() override;

private:
    // Gathers the colliders' triangles; says which collider the bake cannot take, and why, if one.
    std::optional<std::string> collectInput();
    void release();

    std::unique_ptr<NavMeshData> m_data;
    detail::TriangleSoup m_input;
    NavBakeSource m_source = NavBakeSource::None;
    int m_layer = -1; // the tile layer the world's mesh holds this surface in, -1 when not in it
};

} // namespace df
