// The player's hits on enemies, kept for the readers of the frame.
#include "platform/kit/kit_player_hits.h"

#include <algorithm>

namespace df {

KitPlayerHits& KitPlayerHits::of(World& world) {
    if (KitPlayerHits* existing = world.system<KitPlayerHits>()) return *existing;
    return world.addSystem<KitPlayerHits>();
}

void KitPlayerHits::report(const KitPlayerHit& hit) {
    // Dropping from the front keeps m_latest oldest first, the order since() relies on.
    if (m_latest.size() >= kKept) m_latest.erase(m_latest.begin());
    m_latest.push_back(hit);
    ++m_total;
}

std::span<const KitPlayerHit> KitPlayerHits::since(std::uint64_t seen) const {
    const std::uint64_t unseen = m_total > seen ? m_total - seen : 0;
    // With 70 reported and 3 seen, 67 are unseen but only the 64 still kept are returned.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(unseen, m_latest.size()));
    // A view into m_latest, not a copy: the next report() may shift or reallocate what it points
    // at.
    return std::span<const KitPlayerHit>(m_latest).last(n);
}

} // namespace df
