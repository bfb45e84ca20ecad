/*
 * Keeps a number between two limits, sets it from a pointer and draws it as a fill with a handle.
 * SetFromPointer turns a position into a value and goes through SetValue, which clamps, stores and
 * raises onValueChanged only on a real change. Draw works from normalizedValue.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/core/log.h"

namespace engine {

void Slider::Describe(TypeBuilder<Slider>& t) {
    t.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::value_)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Field("fillColor", &Slider::fillColor)
        .Field("handleColor", &Slider::handleColor);
}

float Slider::Clamped(float value) const {
    // The limits may be given in either order; std::clamp needs the lower one first.
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    float clamped = std::clamp(std::isfinite(value) ? value : low, low, high);
    if (wholeNumbers) {
        // Rounding can step past a fractional limit: with limits 0.4 and 2.6, 2.6 rounds to 3 and
        // is brought back to 2.
        clamped = std::clamp(std::round(clamped), std::ceil(low), std::floor(high));
    }
    return clamped;
}

void Slider::SetValue(float value) {
    if (!std::isfinite(value)) {
        Log::Warning("slider: ignored a non-finite value");
        return;
    }
    // Taken before the store, since it decides whether the event is raised.
    const float before = this->value();
    value_ = Clamped(value);
    if (value_ != before) {
        onValueChanged.Invoke();
    }
}

float Slider::normalizedValue() const {
    // The span keeps its sign, so reversed limits work: from 10 to 0, a value of 7.5 is -2.5 / -10
    // = 0.25.
    const float span = maxValue - minValue;
    return span == 0.0f ? 0.0f : std::clamp((value() - minValue) / span, 0.0f, 1.0f);
}

void Slider::SetFromPointer(const PointerEventData& event) {
    const Rect& rect = event.widgetRect;
    const float t =
        rect.width > 0.0f ? std::clamp((event.position.x - rect.x) / rect.width, 0.0f, 1.0f) : 0.0f;
    // A pointer 50 pixels into a 200 pixel slider gives t = 0.25, which is 2.5 on a 0 to 10 range.
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::Draw(Painter2D& painter, const Rect& pixels, float) {
    if (drawBackground) {
        painter.DrawQuad(pixels, color);
    }
    const float filled = pixels.width * normalizedValue();
    painter.DrawQuad(Rect(pixels.x, pixels.y, filled, pixels.height), fillColor);
    const float handle = std::min(pixels.height, pixels.width) * 0.5f;
    // The handle is centred on the end of the fill, so at either limit half of it reaches past the
    // widget.
    painter.DrawQuad(Rect(pixels.x + filled - handle * 0.5f, pixels.y, handle, pixels.height),
                     handleColor);
}

}  // namespace engine
