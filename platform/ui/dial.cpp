/*
 * Draws a round gauge entirely out of quads: background, tick marks, needle and hub, in that
 * order. OnUpdate refreshes value from the readout label, NeedleAngle maps it onto the arc, and
 * Draw turns angles into strokes through OnCircle and DotLine.
 */
#include "platform/ui/dial.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/field_codecs.h"

namespace engine {
namespace {

constexpr float kRadiansPerDegree = 0.01745329f;

// Draws a stroke from `from` to `to` as square dots a stroke wide, close enough to merge.
void DotLine(Painter2D& painter, const Vector2& from, const Vector2& to, float width,
             const Color& color) {
    const float length = Vector2::Distance(from, to);
    // Dots sit about half a width apart, so they overlap: a 20 pixel stroke 4 wide has 10 steps
    // and 11 dots. At least one step keeps the division below from being by zero. The width must
    // be above zero, which Draw ensures with its minimums.
    const int dots = std::max(1, static_cast<int>(length / (width * 0.5f)));
    for (int i = 0; i <= dots; ++i) {
        const Vector2 at = Vector2::Lerp(from, to, static_cast<float>(i) / dots);
        painter.DrawQuad(Rect(at.x - width * 0.5f, at.y - width * 0.5f, width, width), color);
    }
}

Vector2 OnCircle(const Vector2& centre, float radius, float degrees) {
    const float radians = degrees * kRadiansPerDegree;
    return centre + Vector2(std::cos(radians), std::sin(radians)) * radius;
}

}  // namespace

void Dial::Describe(TypeBuilder<Dial>& t) {
    t.Field("value", &Dial::value)
        .Field("minValue", &Dial::minValue)
        .Field("maxValue", &Dial::maxValue)
        .Field("startAngle", &Dial::startAngle)
        .Field("endAngle", &Dial::endAngle)
        .Field("ticks", &Dial::ticks)
        .Field("tickColor", &Dial::tickColor)
        .Field("needleColor", &Dial::needleColor)
        .Field("texture", &Dial::texture)
        .Field("readout", &Dial::readout);
}

float Dial::NeedleAngle() const {
    const float span = maxValue - minValue;
    // With the default range and arc, 50 is a share of 0.25 and gives 225 - 270 * 0.25 = 157.5
    // degrees. A non-finite value or an empty range rests the needle at startAngle.
    const float share = std::isfinite(value) && span > 0.0f
                            ? std::clamp((value - minValue) / span, 0.0f, 1.0f)
                            : 0.0f;
    return startAngle + (endAngle - startAngle) * share;
}

void Dial::OnUpdate() {
    // Without a readout, value stays as it was set.
    if (const TextLabel* label = readout.get()) {
        const char* text = label->text.c_str();
        char* end = nullptr;
        // strtof reads a leading number and ignores the rest, so "42 km" gives 42. It leaves end
        // at text when nothing was read, and the finite test rejects words such as "inf" and
        // "nan".
        const float number = std::strtof(text, &end);
        value = end != text && std::isfinite(number) ? number : 0.0f;
    }
}

void Dial::Draw(Painter2D& painter, const Rect& pixels, float scale) {
    if (drawBackground) {
        painter.DrawQuad(pixels, color, texture.get(), Rect(0, 0, 1, 1));
    }
    const Vector2 centre = pixels.center();
    const float radius = std::min(pixels.width, pixels.height) * 0.5f;
    const int marks = std::clamp(ticks, 1, 100);
    const float tickWidth = std::max(1.5f, radius * 0.045f);
    // Both ends are included, so 10 ticks draw 11 marks, 27 degrees apart on the default arc.
    for (int i = 0; i <= marks; ++i) {
        const float angle = startAngle + (endAngle - startAngle) * static_cast<float>(i) / marks;
        DotLine(painter, OnCircle(centre, radius * 0.72f, angle),
                OnCircle(centre, radius * 0.86f, angle), tickWidth, tickColor);
    }
    const float needleWidth = std::max(2.0f, radius * 0.06f);
    // The needle stops at 0.7 of the radius, just short of the marks that begin at 0.72.
    DotLine(painter, centre, OnCircle(centre, radius * 0.7f, NeedleAngle()), needleWidth,
            needleColor);
    const float hub = needleWidth * 2.0f;
    painter.DrawQuad(Rect(centre.x - hub * 0.5f, centre.y - hub * 0.5f, hub, hub), needleColor);
}

}  // namespace engine
