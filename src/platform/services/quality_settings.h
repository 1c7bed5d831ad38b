// Quality settings: the graphics quality level, vertical sync and anti-aliasing, kept for the renderer.
#pragma once

#include "platform/engine/world.h"

namespace df {

class QualitySettings final : public WorldSystem {
public:
    static constexpr int kLevelCount = 6; // levels 0 (fastest) to 5 (best looking)
    static constexpr int kDefaultLevel = 3;

    QualitySettings() = default;
    // The world's settings, added on first use.
    static QualitySettings& of(World& world);

    int qualityLevel() const { return m_level; }
    // Clamped to 0..5. Without applyExpensiveChanges, changes that need the renderer to rebuild (the
    // anti-aliasing of the level) wait for the next scene.
    void setQualityLevel(int level, bool applyExpensiveChanges = true);
    bool expensiveChangesPending() const { return m_expensivePending; }

    // 0: off; 1 to 4: wait for that many vertical blanks per frame.
    int vSyncCount() const { return m_vSyncCount; }
    void setVSyncCount(int count);
    // Samples per pixel as the game sets it, 0 or more (the renderer rounds to what it supports).
    int antiAliasing() const { return m_antiAliasing; }
    void setAntiAliasing(int samples);

private:
    int m_level = kDefaultLevel;
    int m_vSyncCount = 1;
    int m_antiAliasing = 0;
    bool m_expensivePending = false;
};

} // namespace df
