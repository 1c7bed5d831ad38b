// Layers as physics sees them: masks of the 32 object layers, the layers ray casts skip by default, and the
// matrix saying which pairs of layers collide.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace df {

// One bit per object layer: bit n set means layer n is included.
using LayerMask = std::uint32_t;

inline constexpr int kPhysicsLayerCount = 32;
// The layer ray casts leave out unless their mask names it.
inline constexpr int kIgnoreRaycastLayer = 2;

// The mask of one layer; layers outside 0..31 give an empty mask.
constexpr LayerMask layerBit(int layer) {
    return layer >= 0 && layer < kPhysicsLayerCount ? LayerMask{1} << layer : LayerMask{0};
}

constexpr LayerMask layerMask(std::initializer_list<int> layers) {
    LayerMask mask = 0;
    for (int layer : layers) mask |= layerBit(layer);
    return mask;
}

constexpr bool maskContains(LayerMask mask, int layer) { return (mask & layerBit(layer)) != 0; }

inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
inline constexpr LayerMask kDefaultRaycastLayers = kAllLayers & ~layerBit(kIgnoreRaycastLayer);

// Which layers collide with which; every pair collides until told otherwise. Symmetric.
class LayerCollisionMatrix {
public:
    LayerCollisionMatrix() { m_rows.fill(kAllLayers); }

    // Out-of-range layers are ignored.
    void setIgnore(int a, int b, bool ignore);
    bool ignores(int a, int b) const;
    // The layers that collide with `layer`.
    LayerMask row(int layer) const { return layer >= 0 && layer < kPhysicsLayerCount ? m_rows[layer] : 0; }
    // True when some layer of `a` collides with some layer of `b` (a rigid body's colliders may sit on
    // several layers).
    bool collides(LayerMask a, LayerMask b) const;

private:
    std::array<LayerMask, kPhysicsLayerCount> m_rows;
};

} // namespace df
