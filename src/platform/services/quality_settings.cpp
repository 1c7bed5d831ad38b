// Quality settings kept within their ranges, and logged when they change.
#include "platform/services/quality_settings.h"

#include "platform/engine/log.h"

#include <algorithm>

namespace df {

// Setters bring values into range before storing them, so readers need no checks of their own:
// level 9 becomes 5, and a vertical sync count of -1 becomes 0.
QualitySettings& QualitySettings::of(World& world) {
    if (QualitySettings* existing = world.system<QualitySettings>()) return *existing;
    return world.addSystem<QualitySettings>();
}

void QualitySettings::setQualityLevel(int level, bool applyExpensiveChanges) {
    m_level = std::clamp(level, 0, kLevelCount - 1);
    // Reflects the latest call only: a later one that applies expensive changes clears the flag.
    m_expensivePending = !applyExpensiveChanges;
    log::info("quality: level " + std::to_string(m_level) +
              (applyExpensiveChanges ? "" : " (expensive changes later)"));
}

void QualitySettings::setVSyncCount(int count) { m_vSyncCount = std::clamp(count, 0, 4); }

void QualitySettings::setAntiAliasing(int samples) { m_antiAliasing = std::max(samples, 0); }

} // namespace df
