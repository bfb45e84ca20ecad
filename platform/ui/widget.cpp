/*
 * Lays widgets out by anchors and converts the result to screen pixels. CanvasUnitsRect works in
 * canvas units, calling itself up the chain of parent widgets until it reaches the canvas area or,
 * with no canvas, the whole screen. ScreenRect multiplies by the scale once at the end, so the
 * recursion passes unscaled rectangles down. No rectangle is cached, so a changed anchor or
 * position shows on the next call.
 */
#include "platform/ui/widget.h"

#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"

namespace engine {
namespace {

Vector2 FiniteOr(const Vector2& value, const Vector2& fallback) {
    return std::isfinite(value.x) && std::isfinite(value.y) ? value : fallback;
}

// The nearest widget or canvas above `transform`.
const Widget* ParentWidget(const Transform& transform, const Canvas** canvas) {
    for (const Transform* t = transform.parent(); t; t = t->parent()) {
        // The widget is looked up first, so an object carrying both a widget and a canvas counts
        // as a widget parent.
        if (const Widget* widget = t->gameObject().GetComponent<Widget>()) {
            return widget;
        }
        if (const Canvas* found = t->gameObject().GetComponent<Canvas>()) {
            *canvas = found;
            return nullptr;
        }
    }
    return nullptr;
}

const Canvas* CanvasOf(const Transform& transform) {
    for (const Transform* t = &transform; t; t = t->parent()) {
        if (const Canvas* canvas = t->gameObject().GetComponent<Canvas>()) {
            return canvas;
        }
    }
    return nullptr;
}

}  // namespace

void Widget::Describe(TypeBuilder<Widget>& t) {
    t.Field("anchorMin", &Widget::anchorMin)
        .Field("anchorMax", &Widget::anchorMax)
        .Field("pivot", &Widget::pivot)
        .Field("sizeDelta", &Widget::sizeDelta)
        .Field("color", &Widget::color)
        .Field("raycastTarget", &Widget::raycastTarget)
        .Field("drawBackground", &Widget::drawBackground);
}

float Widget::ScaleFactor(int screenWidth, int screenHeight) const {
    const Canvas* canvas = CanvasOf(transform());
    return canvas ? canvas->ScaleFactor(screenWidth, screenHeight) : 1.0f;
}

Rect Widget::CanvasUnitsRect(int screenWidth, int screenHeight) const {
    const Canvas* canvas = nullptr;
    Rect parent;
    if (const Widget* above = ParentWidget(transform(), &canvas)) {
        parent = above->CanvasUnitsRect(screenWidth, screenHeight);
    } else {
        const float scale = ScaleFactor(screenWidth, screenHeight);
        // ParentWidget starts above this object, so CanvasOf is needed to find a canvas on the
        // object itself.
        const Canvas* root = canvas ? canvas : CanvasOf(transform());
        const Rect area =
            root ? root->LayoutRect(screenWidth, screenHeight)
                 : Rect(0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
        parent = Rect(area.x / scale, area.y / scale, area.width / scale, area.height / scale);
    }
    const Vector2 low = FiniteOr(anchorMin, Vector2(0.5f, 0.5f));
    // A non-finite anchorMax falls back to low, which collapses the anchors to a point.
    const Vector2 high = FiniteOr(anchorMax, low);
    // Anchors 0 to 1 in a parent 800 wide with a sizeDelta of -20 give a width of 780; equal
    // anchors leave just sizeDelta.
    const Vector2 size =
        Vector2::Scale(high - low, parent.size()) + FiniteOr(sizeDelta, Vector2::zero());
    const Vector2 anchorLow = parent.min() + Vector2::Scale(low, parent.size());
    const Vector2 anchorHigh = parent.min() + Vector2::Scale(high, parent.size());
    const Vector2 safePivot = FiniteOr(pivot, Vector2(0.5f, 0.5f));
    const Vector2 anchorPoint = anchorLow + Vector2::Scale(anchorHigh - anchorLow, safePivot);
    const Vector2 pivotPoint = anchorPoint + Vector2::FromXY(transform().localPosition());
    // With a parent 800 wide at x 0, anchors and pivot at 0.5, width 100 and local x 30, the pivot
    // point is 430 and the corner 380.
    const Vector2 corner = pivotPoint - Vector2::Scale(size, safePivot);
    return Rect(corner.x, corner.y, std::max(size.x, 0.0f), std::max(size.y, 0.0f));
}

Rect Widget::ScreenRect(int screenWidth, int screenHeight) const {
    const float scale = ScaleFactor(screenWidth, screenHeight);
    const Rect units = CanvasUnitsRect(screenWidth, screenHeight);
    return Rect(units.x * scale, units.y * scale, units.width * scale, units.height * scale);
}

void Widget::Draw(Painter2D& painter, const Rect& pixels, float) {
    if (drawBackground) {
        painter.DrawQuad(pixels, color);
    }
}

}  // namespace engine
