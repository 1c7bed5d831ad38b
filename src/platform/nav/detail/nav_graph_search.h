// NavGraphSearch: A* over a NavGraph with the cost model of Detour's findPath, reusing its node records and
// heap from one search to the next.
#pragma once

#include "platform/nav/detail/nav_graph.h"

#include <DetourNavMeshQuery.h>
#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace df::detail {

// A node stands at the midpoint of the portal it was first reached through (the start node at the start
// point); moving on costs the distance to the next node times the area cost of the polygon crossed, and
// reaching the end polygon adds the stretch from its node to the end point, in its own area cost. The
// estimate is the distance to the end point. A polygon is entered only when its flags share a bit with the
// filter's include flags and none with its exclude flags.
class NavGraphSearch {
public:
    // Writes to `corridor` the polygons from `startRef` to `endRef`, or, when the end cannot be reached, to
    // the reached polygon nearest the end point by the estimate; at most `maxPolys` of them, from the start.
    // False, with `corridor` empty, when an end polygon is not in the graph. Reads only the filter's flags
    // and area costs.
    bool findPath(const NavGraph& graph, dtPolyRef startRef, dtPolyRef endRef, const glm::vec3& start,
                  const glm::vec3& end, const dtQueryFilter& filter, std::vector<dtPolyRef>& corridor, int maxPolys);

    // Polygons the last search reached, the start among them.
    int nodesOpened() const { return m_opened; }
    // Memory the node records and heap hold (bytes).
    std::size_t bytes() const;

private:
    struct Node {
        glm::vec3 pos{0.0f};
        float cost = 0.0f;  // from the start to here
        float total = 0.0f; // cost plus heuristic
        float heuristic = 0.0f;
        std::uint32_t parent = NavGraph::kNone;
        std::uint32_t generation = 0; // the search that last reached it; older records read as unreached
    };
    // A node goes on the heap again whenever its total drops; an entry whose total is no longer the node's
    // is stale and skipped when it comes off.
    struct Entry {
        float total;
        std::uint32_t node;
    };

    void push(float total, std::uint32_t node);
    Entry pop();

    std::vector<Node> m_nodes; // one per graph node
    std::vector<Entry> m_heap; // a binary heap, least total first
    std::uint32_t m_generation = 0;
    int m_opened = 0;
};

} // namespace df::detail
