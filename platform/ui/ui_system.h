#pragma once
#include <map>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/system.h"
#include "platform/render/overlay.h"
#include "platform/ui/widget.h"

namespace engine {

class InputDevices;

// Delivers the frame's pointer events to widgets and draws them. Add it after the
// InputDevices so it sees this frame's pointers (both run in step 1 of the frame).
//
// When the scene has a RenderSystem the widgets are drawn as one of its overlays.
//
// A pointer going down hits the topmost visible widget under it that is a raycast target
// (canvases by sortOrder, then later in the hierarchy on top); each pointer keeps that widget
// until it lifts, so two fingers press two widgets at once. Moves are delivered as drags to
// the pressed widget, the lift as pointer-up, and as a click when it lifts over the same
// widget. Events go to every enabled PointerHandler component on the widget's object.
class UiSystem : public System, public OverlayProvider {
  public:
    void BeginFrame(Scene& scene) override;
    void SceneUnloading(Scene&) override { pressed_.clear(); }
    void DrawOverlay(Painter2D& painter, int screenWidth, int screenHeight) override;

    // Visible widgets in drawing order (bottom first).
    std::vector<Widget*> WidgetsInOrder(Scene& scene) const;
    // The topmost raycast target under a screen point, or nullptr.
    Widget* HitTest(Scene& scene, const Vector2& point, int screenWidth, int screenHeight) const;

  private:
    struct Press {
        Handle<Widget> widget;
        Vector2 last;
    };
    void Deliver(Widget& widget, const PointerEventData& event,
                 void (PointerHandler::*call)(const PointerEventData&));

    Scene* scene_ = nullptr;
    bool attached_ = false;
    std::map<int, Press> pressed_;
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
};

// Registers the widget component types for scene files.
void RegisterUiComponents();

}  // namespace engine
