// The player's hits on enemies: the kit's hit routing reports each of the player's rounds and bolts that
// strikes a living enemy, with what it did, and whoever shows them (the display's hit marker) reads them
// after the frame's steps.
#pragma once

#include "platform/engine/world.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace df {

// What one of the player's rounds did to the enemy it struck, each outranking the one before: a hit, a kill,
// or a kill by a round to the head.
enum class KitHitOutcome : std::uint8_t { Hit, Kill, HeadShot };

struct KitPlayerHit {
    KitHitOutcome outcome = KitHitOutcome::Hit;
    glm::vec3 point{0.0f}; // where the round struck, world space
};

// One per world, added by the first report.
class KitPlayerHits final : public WorldSystem {
public:
    static constexpr std::size_t kKept = 64; // the latest hits kept for readers (a shotgun's round is 8)

    static KitPlayerHits& of(World& world);

    void report(const KitPlayerHit& hit);
    // How many hits were ever reported: a reader keeps the count it has seen.
    std::uint64_t total() const { return m_total; }
    // The hits reported after the first `seen`, oldest first; at most the latest kKept.
    std::span<const KitPlayerHit> since(std::uint64_t seen) const;

private:
    std::vector<KitPlayerHit> m_latest;
    std::uint64_t m_total = 0;
};

} // namespace df
