#include "platform/ui/button.h"

#include "platform/core/field_codecs.h"

namespace engine {

void Button::Describe(TypeBuilder<Button>& t) {
    t.Field("onPress", &Button::onPress)
        .Field("onRelease", &Button::onRelease)
        .Field("onClick", &Button::onClick)
        .Field("interactable", &Button::interactable)
        .Field("texture", &Button::texture)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor);
}

void Button::OnPointerDown(const PointerEventData&) {
    if (!interactable) {
        return;
    }
    ++pressCount_;
    onPress.Invoke();
}

void Button::OnPointerUp(const PointerEventData&) {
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
}

}  // namespace engine
