/*
 * Draws a map as layers of quads: frame, background, roads, then markers. ToScreen places world
 * points relative to centre_, and Clip trims each road and marker to the widget, so the painter
 * needs no clipping of its own. The lists and the centre persist between draws until a setter
 * replaces them.
 */
#include "platform/ui/minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codecs.h"

namespace engine {
namespace {

// The part of `a` inside `b`; false when they do not meet.
bool Clip(const Rect& a, const Rect& b, Rect& out) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that only share an edge do not count as meeting, and `out` is then left
    // untouched.
    if (x1 <= x0 || y1 <= y0) {
        return false;
    }
    out = Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

}  // namespace

void Minimap::Describe(TypeBuilder<Minimap>& t) {
    t.Field("metresAcross", &Minimap::metresAcross)
        .Field("roadColor", &Minimap::roadColor)
        .Field("frameColor", &Minimap::frameColor)
        .Field("markerTexture", &Minimap::markerTexture);
}

Vector2 Minimap::ToScreen(const Vector2& world, const Rect& pixels) const {
    const float across = std::isfinite(metresAcross) && metresAcross > 0.0f ? metresAcross : 160.0f;
    // On a 200 by 100 widget 160 metres across gives 0.625 pixels per metre, so a point 16 metres
    // east of the centre lies 10 pixels to its right. The longer side shows 320 metres.
    const float pixelsPerMetre = std::min(pixels.width, pixels.height) / across;
    return pixels.center() + (world - centre_) * pixelsPerMetre;
}

void Minimap::Draw(Painter2D& painter, const Rect& pixels, float scale) {
    const float border = std::max(1.0f, 3.0f * scale);
    // The frame is a larger quad drawn first, reaching past the widget by the border on each side.
    painter.DrawQuad(Rect(pixels.x - border, pixels.y - border, pixels.width + 2 * border,
                          pixels.height + 2 * border),
                     frameColor);
    if (drawBackground) {
        painter.DrawQuad(pixels, color);
    }
    for (const Rect& road : roads_) {
        // The mapping only scales and shifts, so a road's least and greatest corners keep their
        // order on screen.
        const Vector2 low = ToScreen(road.min(), pixels);
        const Vector2 high = ToScreen(road.max(), pixels);
        Rect shown;
        if (Clip(Rect(low.x, low.y, high.x - low.x, high.y - low.y), pixels, shown)) {
            painter.DrawQuad(shown, roadColor);
        }
    }
    for (const MinimapMarker& marker : markers_) {
        const Vector2 at = ToScreen(marker.position, pixels);
        const float side = std::max(2.0f, marker.size * scale);
        const Rect dot(at.x - side * 0.5f, at.y - side * 0.5f, side, side);
        Rect shown;
        if (!Clip(dot, pixels, shown)) {
            continue;
        }
        // The visible part of the dot, with the texture cut to match.
        const Rect uv((shown.x - dot.x) / side, (shown.y - dot.y) / side, shown.width / side,
                      shown.height / side);
        // A 20 pixel dot with 5 pixels cut off at its left starts at u 0.25 and spans 0.75, so its
        // picture is cropped, not squeezed.
        painter.DrawQuad(shown, marker.color, markerTexture.get(), uv);
    }
}

}  // namespace engine
