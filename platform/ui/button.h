#pragma once
#include <memory>

#include "platform/core/events.h"
#include "platform/render/texture.h"
#include "platform/ui/widget.h"

namespace engine {

// A pressable widget. Each pointer that goes down on it raises onPress; its lifting raises
// onRelease, and onClick too when it lifts over the button. Events call named operations of
// components (with an optional argument, such as a dial-pad digit). A button that is not
// interactable draws in disabledColor (its icon faded) and raises nothing.
class Button : public Widget {
    SANDBOX_COMPONENT(Button, Widget)

  public:
    static void Describe(TypeBuilder<Button>& t);
    Button() { drawBackground = true; }

    Event onPress;
    Event onRelease;
    Event onClick;
    bool interactable = true;
    std::shared_ptr<Texture> texture;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};  // multiplies color while held
    // Drawn over the background while held (a glow), when set.
    std::shared_ptr<Texture> highlight;
    Color highlightColor{0.35f, 0.7f, 1.0f, 0.5f};
    // Drawn centred over the background, iconSize of the button's shorter side (0..1).
    std::shared_ptr<Texture> icon;
    Color iconColor = Color::white();
    float iconSize = 0.55f;
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Pointers currently holding the button down.
    int pressCount() const { return pressCount_; }

    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData&) override;
    void OnDisable() override { pressCount_ = 0; }
    void Draw(Painter2D& painter, const Rect& pixels, float scale) override;

  private:
    int pressCount_ = 0;
};

}  // namespace engine
