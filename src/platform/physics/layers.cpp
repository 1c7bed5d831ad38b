// The layer collision matrix.
#include "platform/physics/layers.h"

#include <bit>

namespace df {

// Both rows are written together, so the matrix stays symmetric and ignores(a, b) needs to read
// only row a.
void LayerCollisionMatrix::setIgnore(int a, int b, bool ignore) {
    if (layerBit(a) == 0 || layerBit(b) == 0) return;
    if (ignore) {
        m_rows[a] &= ~layerBit(b);
        m_rows[b] &= ~layerBit(a);
    } else {
        m_rows[a] |= layerBit(b);
        m_rows[b] |= layerBit(a);
    }
}

bool LayerCollisionMatrix::ignores(int a, int b) const {
    if (layerBit(a) == 0 || layerBit(b) == 0) return false;
    return (m_rows[a] & layerBit(b)) == 0;
}

bool LayerCollisionMatrix::collides(LayerMask a, LayerMask b) const {
    while (a != 0) {
        const int layer = std::countr_zero(a);
        if (m_rows[layer] & b) return true;
        // Clears the lowest set bit, 0b0110 becoming 0b0100, so each layer of the mask is tried
        // once.
        a &= a - 1;
    }
    return false;
}

} // namespace df
