// A* over the compiled polygon graph.
#include "platform/nav/detail/nav_graph_search.h"

#include "platform/engine/assert.h"

#include <algorithm>

namespace df::detail {
namespace {

// Detour's findPath counts the estimate at this fraction of the straight distance; the same here ranks the
// nodes alike, so both searches settle on the same corridors.
constexpr float kHeuristicScale = 0.999f;

bool passes(unsigned short flags, unsigned short include, unsigned short exclude) {
    return (flags & include) != 0 && (flags & exclude) == 0;
}

} // namespace

bool NavGraphSearch::findPath(const NavGraph& graph, dtPolyRef startRef, dtPolyRef endRef, const glm::vec3& start,
                              const glm::vec3& end, const dtQueryFilter& filter, std::vector<dtPolyRef>& corridor,
                              int maxPolys) {
    corridor.clear();
    m_opened = 0;
    const std::uint32_t first = graph.indexOf(startRef);
    const std::uint32_t goal = graph.indexOf(endRef);
    if (first == NavGraph::kNone || goal == NavGraph::kNone || maxPolys <= 0) return false;

    if (m_nodes.size() < graph.nodeCount()) {
        m_nodes.resize(graph.nodeCount());
        m_heap.reserve(2 * static_cast<std::size_t>(graph.nodeCount()));
    }
    if (++m_generation == 0) { // wrapped after four billion searches: forget every record once
        for (Node& n : m_nodes) n.generation = 0;
        m_generation = 1;
    }
    const std::uint32_t generation = m_generation;
    const unsigned short include = filter.getIncludeFlags();
    const unsigned short exclude = filter.getExcludeFlags();
    m_heap.clear();

    const float startHeuristic = glm::distance(start, end) * kHeuristicScale;
    m_nodes[first] = {start, 0.0f, startHeuristic, startHeuristic, NavGraph::kNone, generation};
    push(startHeuristic, first);
    m_opened = 1;
    std::uint32_t nearest = first; // the reached node with the smallest estimate, for a partial path
    float nearestHeuristic = startHeuristic;

    while (!m_heap.empty()) {
        const Entry top = pop();
        const std::uint32_t current = top.node;
        const Node& from = m_nodes[current];
        if (top.total != from.total) continue; // reached more cheaply since it went on the heap
        if (current == goal) {
            nearest = goal;
            break;
        }
        const glm::vec3 fromPos = from.pos;
        const float fromCost = from.cost;
        const std::uint32_t fromParent = from.parent;
        const float costPerMetre = filter.getAreaCost(graph.area(current));
        for (const NavGraph::Edge& edge : graph.edges(current)) {
            const std::uint32_t next = edge.to;
            if (next == fromParent || !passes(graph.flags(next), include, exclude)) continue;
            Node& node = m_nodes[next];
            const bool fresh = node.generation != generation;
            const glm::vec3 pos = fresh ? edge.mid : node.pos;
            float cost = fromCost + glm::distance(fromPos, pos) * costPerMetre;
            float heuristic = 0.0f;
            if (next == goal)
                cost += glm::distance(pos, end) * filter.getAreaCost(graph.area(goal));
            else
                heuristic = fresh ? glm::distance(pos, end) * kHeuristicScale : node.heuristic;
            const float total = cost + heuristic;
            if (fresh) {
                node = {pos, cost, total, heuristic, current, generation};
                ++m_opened;
            } else {
                // Reached before at no greater cost. A node already expanded may go on again: the weighted
                // estimate can expand a node before its cheapest way in is known.
                if (total >= node.total) continue;
                node.cost = cost;
                node.total = total;
                node.parent = current;
            }
            push(total, next);
            if (heuristic < nearestHeuristic) {
                nearestHeuristic = heuristic;
                nearest = next;
            }
        }
    }

    // Back from the last node to the start, keeping the first maxPolys polygons from the start.
    std::uint32_t length = 0;
    for (std::uint32_t n = nearest; n != NavGraph::kNone; n = m_nodes[n].parent) {
        ++length;
        DF_ASSERT(length <= graph.nodeCount(), "the search's parent links loop");
    }
    corridor.resize(std::min<std::size_t>(length, static_cast<std::size_t>(maxPolys)));
    std::uint32_t fromStart = length;
    for (std::uint32_t n = nearest; n != NavGraph::kNone; n = m_nodes[n].parent) {
        if (--fromStart < corridor.size()) corridor[fromStart] = graph.refOf(n);
    }
    return true;
}

std::size_t NavGraphSearch::bytes() const {
    return m_nodes.capacity() * sizeof(Node) + m_heap.capacity() * sizeof(Entry);
}

void NavGraphSearch::push(float total, std::uint32_t node) {
    std::size_t slot = m_heap.size();
    m_heap.push_back({total, node});
    while (slot > 0) {
        const std::size_t parent = (slot - 1) / 2;
        if (m_heap[parent].total <= total) break;
        m_heap[slot] = m_heap[parent];
        slot = parent;
    }
    m_heap[slot] = {total, node};
}

NavGraphSearch::Entry NavGraphSearch::pop() {
    const Entry top = m_heap.front();
    const Entry last = m_heap.back();
    m_heap.pop_back();
    const std::size_t count = m_heap.size();
    if (count == 0) return top;
    std::size_t slot = 0;
    for (;;) {
        std::size_t child = 2 * slot + 1;
        if (child >= count) break;
        if (child + 1 < count && m_heap[child + 1].total < m_heap[child].total) ++child;
        if (m_heap[child].total >= last.total) break;
        m_heap[slot] = m_heap[child];
        slot = child;
    }
    m_heap[slot] = last;
    return top;
}

} // namespace df::detail
