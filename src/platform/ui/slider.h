// Sliders: a value within a range, set by code or dragged along the slider's rectangle, with a change
// event.
#pragma once

#include "platform/engine/event.h"
#include "platform/engine/schema.h"
#include "platform/ui/selectable.h"

namespace df {

enum class SliderDirection : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
    DF_TYPE(Slider)

public:
    static void describe(TypeBuilder<Slider>& type);

    SliderDirection direction = SliderDirection::LeftToRight;
    // Raised with the new value (a float) whenever a set or a drag changes the value.
    Event onValueChanged;

    float minValue() const { return m_minValue; }
    float maxValue() const { return m_maxValue; }
    bool wholeNumbers() const { return m_wholeNumbers; }
    // The range and rounding apply to the value at once, without raising the event.
    void setRange(float minValue, float maxValue);
    void setWholeNumbers(bool wholeNumbers);

    float value() const { return m_value; }
    // Clamped to the range, rounded when wholeNumbers is set; raises onValueChanged when that changes it.
    void setValue(float value);
    // The same without raising the event.
    void setValueWithoutNotify(float value);
    // The value as a fraction of the range, 0 to 1.
    float normalizedValue() const;
    void setNormalizedValue(float fraction);

    void awake() override;

protected:
    void onPointerDown(const PointerEvent& event) override;
    void onDrag(const PointerEvent& event) override;

private:
    float constrain(float value) const;
    void setFromPointer(glm::vec2 position);

    float m_minValue = 0.0f;
    float m_maxValue = 1.0f;
    bool m_wholeNumbers = false;
    float m_value = 0.0f;
};

} // namespace df
