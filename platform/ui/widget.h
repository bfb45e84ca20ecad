#pragma once
#include "platform/core/component.h"
#include "platform/math/math.h"
#include "platform/render/overlay.h"
#include "platform/render/rect.h"

namespace engine {

// A pointer event delivered to a widget: the pointer (the touch's finger id), where it is in
// screen pixels and how far it moved since the last event it delivered.
struct PointerEventData {
    int pointerId = 0;
    Vector2 position;
    Vector2 delta;
    Rect widgetRect;     // the receiving widget's rectangle in screen pixels
    float scale = 1.0f;  // pixels per canvas unit of its canvas
};

// Components on a widget's object that want its pointer events implement this.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    // While a pointer that went down on this widget moves.
    virtual void OnDrag(const PointerEventData&) {}
    // Up over the same widget it went down on.
    virtual void OnPointerClick(const PointerEventData&) {}
};

// A rectangle of the user interface, laid out in its parent widget's rectangle (or the
// canvas) by anchors: anchorMin/anchorMax are fractions (0..1) of the parent's size, the
// pivot a fraction of the widget's own size, and the object's local position (x, y) puts the
// pivot relative to the anchor point, in canvas units. sizeDelta adds to the anchored size.
// Deactivating the object hides the widget and stops its events.
class Widget : public Component, public PointerHandler {
    SANDBOX_COMPONENT(Widget, Component)

  public:
    static void Describe(TypeBuilder<Widget>& t);

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100.0f, 100.0f};  // canvas units
    Color color = Color::white();
    // Receives pointer events; widgets under it get none where it covers them.
    bool raycastTarget = true;

    // The laid-out rectangle in screen pixels for the given screen size.
    Rect ScreenRect(int screenWidth, int screenHeight) const;
    // Pixels per canvas unit of this widget's canvas (1 without a canvas).
    float ScaleFactor(int screenWidth, int screenHeight) const;
    // Receives events and is drawn: enabled on an active object.
    bool Visible() const { return isActiveAndEnabled(); }

    // Draws the widget; the base draws a plain rectangle of `color` when drawBackground.
    virtual void Draw(Painter2D& painter, const Rect& pixels, float scale);
    bool drawBackground = false;

  private:
    Rect CanvasUnitsRect(int screenWidth, int screenHeight) const;
};

}  // namespace engine
