// FillOverTime: a filled image's amount following real time since the object showed.
#include "platform/ui/fill_over_time.h"

#include "platform/engine/field_rules.h"
#include "platform/ui/image.h"

#include <algorithm>

namespace df {

void FillOverTime::describe(TypeBuilder<FillOverTime>& type) {
    type.field("seconds", &FillOverTime::seconds, rules::seconds());
}

void FillOverTime::onEnable() {
    m_elapsed = 0.0f;
    apply();
}

void FillOverTime::update() {
    // Real time: the overlay runs while the game below it may be paused.
    m_elapsed += world().time().unscaledDeltaTime();
    apply();
}

void FillOverTime::apply() {
    Image* image = gameObject().getComponent<Image>();
    if (!image) return;
    image->setFillAmount(seconds > 0.0f ? std::clamp(m_elapsed / seconds, 0.0f, 1.0f) : 1.0f);
}

} // namespace df
