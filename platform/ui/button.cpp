/*
 * Counts the pointers holding the button down, raises its events and draws it to match. Down and
 * up keep pressCount_ in step, and Draw reads that count with interactable to choose the colours,
 * the highlight and the icon's fade.
 */
#include "platform/ui/button.h"

#include "platform/core/field_codecs.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Button::Describe(TypeBuilder<Button>& t) {
    t.Field("onPress", &Button::onPress)
        .Field("onRelease", &Button::onRelease)
        .Field("onClick", &Button::onClick)
        .Field("interactable", &Button::interactable)
        .Field("texture", &Button::texture)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("highlight", &Button::highlight)
        .Field("highlightColor", &Button::highlightColor)
        .Field("icon", &Button::icon)
        .Field("iconColor", &Button::iconColor)
        .Field("iconSize", &Button::iconSize);
}

void Button::OnPointerDown(const PointerEventData&) {
    if (!interactable) {
        return;
    }
    ++pressCount_;
    onPress.Invoke();
}

void Button::OnPointerUp(const PointerEventData&) {
    // A lift whose press was not counted is ignored, as when the button was not interactable at
    // the time or OnDisable has since reset the count. This keeps the count from going negative.
    if (pressCount_ == 0) {
        return;
    }
    --pressCount_;
    onRelease.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (interactable) {
        onClick.Invoke();
    }
}

void Button::Draw(Painter2D& painter, const Rect& pixels, float) {
    Color shown = color;
    if (!interactable) {
        shown = disabledColor;
    } else if (pressCount_ > 0) {
        shown = color * pressedColor;
    }
    if (drawBackground) {
        painter.DrawQuad(pixels, shown, texture.get(), Rect(0, 0, 1, 1));
    }
    if (highlight && interactable && pressCount_ > 0) {
        painter.DrawQuad(pixels, highlightColor, highlight.get(), Rect(0, 0, 1, 1));
    }
    if (icon) {
        // A non-finite iconSize falls back to 0.55. A 200 by 80 pixel button then gets a 44 pixel
        // square icon.
        const float share = std::isfinite(iconSize) ? std::clamp(iconSize, 0.0f, 1.0f) : 0.55f;
        const float side = std::min(pixels.width, pixels.height) * share;
        const Vector2 centre = pixels.center();
        Color tint = iconColor;
        if (!interactable) {
            // Fades the local copy, so iconColor keeps its alpha for when the button is
            // interactable again.
            tint.a *= 0.4f;
        }
        painter.DrawQuad(Rect(centre.x - side * 0.5f, centre.y - side * 0.5f, side, side), tint,
                         icon.get(), Rect(0, 0, 1, 1));
    }
}

}  // namespace engine
