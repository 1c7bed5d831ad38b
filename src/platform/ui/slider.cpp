// Sliders: clamping, rounding, the change event and dragging along the rectangle.
#include "platform/ui/slider.h"

#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

namespace df {

// Keeps a value inside a range and turns pointer positions into values. A press or a drag goes
// through setFromPointer(), which makes a fraction of the screen rectangle, then
// setNormalizedValue() and setValue(), the one place that raises the event. The other setters and
// awake() assign what constrain() returns and stay silent.
float Slider::constrain(float value) const {
    const float low = std::min(m_minValue, m_maxValue);
    const float high = std::max(m_minValue, m_maxValue);
    float v = std::clamp(value, low, high);
    if (m_wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setRange(float minValue, float maxValue) {
    m_minValue = minValue;
    m_maxValue = maxValue;
    m_value = constrain(m_value);
}

void Slider::setWholeNumbers(bool wholeNumbers) {
    m_wholeNumbers = wholeNumbers;
    m_value = constrain(m_value);
}

void Slider::setValue(float value) {
    const float v = constrain(value);
    // Compared after constraining, so a drag past an end, or within the same whole number, raises
    // nothing.
    if (v == m_value) return;
    m_value = v;
    onValueChanged.invoke(Argument(v));
}

void Slider::setValueWithoutNotify(float value) { m_value = constrain(value); }

float Slider::normalizedValue() const {
    if (m_maxValue == m_minValue) return 0.0f;
    // A reversed range works too, as both differences turn negative: 7 in a range from 10 to 0
    // gives -3 / -10 = 0.3.
    return std::clamp((m_value - m_minValue) / (m_maxValue - m_minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float fraction) {
    setValue(m_minValue + (m_maxValue - m_minValue) * std::clamp(fraction, 0.0f, 1.0f));
}

void Slider::awake() { m_value = constrain(m_value); }

void Slider::setFromPointer(glm::vec2 position) {
    const RectTransform* rect = gameObject().getComponent<RectTransform>();
    if (!rect) return;
    const UiRect r = rect->screenRect();
    const glm::vec2 size = r.size();
    float fraction = 0.0f;
    // The fraction is measured from the edge where the value is lowest; a rectangle without extent
    // along the axis gives 0 instead of dividing by it.
    switch (direction) {
    case SliderDirection::LeftToRight: fraction = size.x > 0 ? (position.x - r.min.x) / size.x : 0.0f; break;
    case SliderDirection::RightToLeft: fraction = size.x > 0 ? (r.max.x - position.x) / size.x : 0.0f; break;
    case SliderDirection::BottomToTop: fraction = size.y > 0 ? (position.y - r.min.y) / size.y : 0.0f; break;
    case SliderDirection::TopToBottom: fraction = size.y > 0 ? (r.max.y - position.y) / size.y : 0.0f; break;
    }
    setNormalizedValue(fraction);
}

void Slider::onPointerDown(const PointerEvent& event) { setFromPointer(event.position); }

void Slider::onDrag(const PointerEvent& event) { setFromPointer(event.position); }

} // namespace df
