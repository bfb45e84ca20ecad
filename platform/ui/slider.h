#pragma once
#include "platform/core/events.h"
#include "platform/ui/widget.h"

namespace engine {

// A horizontal slider: pressing or dragging along it sets the value in [minValue, maxValue]
// from the pointer's x across the rectangle (left edge minValue). onValueChanged is raised
// whenever the value changes. Values are clamped to the range (rounded with wholeNumbers);
// non-finite values are refused.
class Slider : public Widget {
    SANDBOX_COMPONENT(Slider, Widget)

  public:
    static void Describe(TypeBuilder<Slider>& t);
    Slider() { drawBackground = true; }

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Event onValueChanged;
    Color fillColor{0.3f, 0.6f, 1.0f, 1.0f};
    Color handleColor = Color::white();

    float value() const { return Clamped(value_); }
    void SetValue(float value);
    // Where the value lies in the range, 0..1.
    float normalizedValue() const;

    void OnPointerDown(const PointerEventData& event) override { SetFromPointer(event); }
    void OnDrag(const PointerEventData& event) override { SetFromPointer(event); }
    void Draw(Painter2D& painter, const Rect& pixels, float scale) override;

  private:
    float Clamped(float value) const;
    void SetFromPointer(const PointerEventData& event);
    float value_ = 0.0f;
};

}  // namespace engine
