#pragma once
#include <memory>

#include "platform/core/object.h"
#include "platform/render/texture.h"
#include "platform/ui/text_label.h"
#include "platform/ui/widget.h"

namespace engine {

// A round gauge: a face (texture tinted by color), tick marks along an arc and a needle
// pointing at value between minValue and maxValue (clamped). Angles are degrees
// anticlockwise from the right; the arc runs from startAngle at minValue to endAngle at
// maxValue. With a readout label set, value is the number its text shows each frame (0 when
// the text is no number), so the needle and the figure always agree.
class Dial : public Widget {
    SANDBOX_COMPONENT(Dial, Widget)

  public:
    static void Describe(TypeBuilder<Dial>& t);

    float value = 0.0f;
    float minValue = 0.0f;
    float maxValue = 200.0f;  // > minValue
    float startAngle = 225.0f;
    float endAngle = -45.0f;
    int ticks = 10;  // marks between the ends, 1..100
    Color tickColor{1, 1, 1, 0.8f};
    Color needleColor{1.0f, 0.35f, 0.2f, 1.0f};
    std::shared_ptr<Texture> texture;
    Handle<TextLabel> readout;

    // The needle's angle for the current value, degrees.
    float NeedleAngle() const;

    void OnUpdate() override;
    void Draw(Painter2D& painter, const Rect& pixels, float scale) override;
};

}  // namespace engine
