/*
 * Works out where a canvas lies on the screen and how many pixels one canvas unit spans.
 * ScaleFactor builds on LayoutRect, so the scale follows the area left inside the safe-area insets
 * and not the whole screen. Both read the display metrics at each call and store nothing.
 */
#include "platform/ui/canvas.h"

#include "platform/core/display_metrics.h"
#include "platform/core/field_codecs.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortOrder", &Canvas::sortOrder)
        .Field("respectSafeArea", &Canvas::respectSafeArea)
        .Field("minUnitMillimetres", &Canvas::minUnitMillimetres);
}

Rect Canvas::LayoutRect(int screenWidth, int screenHeight) const {
    // At least one pixel, so the logarithms in ScaleFactor never see a zero size.
    const float width = static_cast<float>(std::max(screenWidth, 1));
    const float height = static_cast<float>(std::max(screenHeight, 1));
    if (!respectSafeArea) {
        return Rect(0, 0, width, height);
    }
    const SafeAreaInsets insets = DisplayMetrics::Current().safeArea;
    // Insets that would leave less than a pixel are ignored rather than collapse the canvas.
    const float left = insets.left + insets.right < width - 1.0f ? insets.left : 0.0f;
    // Same test as for the left inset, so the two are kept or dropped together.
    const float right = insets.left + insets.right < width - 1.0f ? insets.right : 0.0f;
    const float bottom = insets.bottom + insets.top < height - 1.0f ? insets.bottom : 0.0f;
    const float top = insets.bottom + insets.top < height - 1.0f ? insets.top : 0.0f;
    return Rect(left, bottom, width - left - right, height - bottom - top);
}

float Canvas::ScaleFactor(int screenWidth, int screenHeight) const {
    const auto usable = [](float value) { return std::isfinite(value) && value > 0.0f; };
    if (!usable(referenceResolution.x) || !usable(referenceResolution.y)) {
        return 1.0f;
    }
    const Rect area = LayoutRect(screenWidth, screenHeight);
    const float match =
        std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0.5f;
    const float logWidth = std::log2(area.width / referenceResolution.x);
    const float logHeight = std::log2(area.height / referenceResolution.y);
    // Blending logarithms lets opposite ratios cancel: an area twice the reference width and half
    // its height gives 1 and -1, so a match of 0.5 yields scale 1, where a plain average would
    // give 1.25.
    const float bySize = std::exp2(logWidth + (logHeight - logWidth) * match);
    const float dotsPerInch = DisplayMetrics::Current().dotsPerInch;
    if (dotsPerInch <= 0.0f || !usable(minUnitMillimetres)) {
        return bySize;
    }
    constexpr float kMillimetresPerInch = 25.4f;
    // At 508 dots per inch a minimum of 0.06 mm is 1.2 pixels, which replaces a smaller bySize.
    return std::max(bySize, minUnitMillimetres * dotsPerInch / kMillimetresPerInch);
}

}  // namespace engine
