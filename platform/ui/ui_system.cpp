/*
 * Turns the frame's pointer events into widget callbacks and draws the visible widgets as an
 * overlay. Both paths take their order from WidgetsInOrder, drawing from the front of the list and
 * hit-testing from the back, so the widget drawn last is the first to be offered a press.
 * BeginFrame must run first, because it stores the scene that Deliver and DrawOverlay rely on.
 * pressed_ ties a pointer id to its widget from down to lift.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/input/input_devices.h"
#include "platform/render/render_system.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dial.h"
#include "platform/ui/image.h"
#include "platform/ui/minimap.h"
#include "platform/ui/panel.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_shapes.h"
#include "platform/ui/virtual_joystick.h"

namespace engine {
namespace {

struct Ordered {
    Widget* widget;
    int sortOrder;
};

// Walks depth first, parents before children, so that children draw over their parents. An
// inactive object cuts off its whole subtree.
void Collect(const Transform& at, int sortOrder, std::vector<Ordered>& out) {
    const GameObject& object = at.gameObject();
    if (!object.activeInHierarchy()) {
        return;
    }
    if (const Canvas* canvas = object.GetComponent<Canvas>()) {
        if (!canvas->enabled()) {
            return;  // a disabled canvas hides everything under it
        }
        // A nested canvas replaces the inherited order for its subtree; it does not add to it.
        sortOrder = canvas->sortOrder;
    }
    for (Widget* widget : object.GetComponents<Widget>()) {
        if (widget->Visible()) {
            out.push_back({widget, sortOrder});
        }
    }
    for (int i = 0; i < at.childCount(); ++i) {
        Collect(*at.GetChild(i), sortOrder, out);
    }
}

}  // namespace

std::vector<Widget*> UiSystem::WidgetsInOrder(Scene& scene) const {
    std::vector<Ordered> ordered;
    for (GameObject* root : scene.RootObjects()) {
        Collect(root->transform(), 0, ordered);
    }
    // The sort must be stable: widgets with equal sortOrder keep their hierarchy order, which
    // decides how they overlap.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Ordered& a, const Ordered& b) { return a.sortOrder < b.sortOrder; });
    std::vector<Widget*> widgets;
    widgets.reserve(ordered.size());
    for (const Ordered& entry : ordered) {
        widgets.push_back(entry.widget);
    }
    return widgets;
}

Widget* UiSystem::HitTest(Scene& scene, const Vector2& point, int screenWidth,
                          int screenHeight) const {
    const std::vector<Widget*> widgets = WidgetsInOrder(scene);
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        Widget* widget = *it;
        // Widgets that are not raycast targets are passed over, so a label on a button lets the
        // press through.
        if (widget->raycastTarget &&
            widget->ScreenRect(screenWidth, screenHeight).Contains(point)) {
            return widget;
        }
    }
    return nullptr;
}

// Gives the handlers a copy of the event with the receiver's rectangle and scale filled in, using
// the screen size read in BeginFrame.
void UiSystem::Deliver(Widget& widget, const PointerEventData& event,
                       void (PointerHandler::*call)(const PointerEventData&)) {
    PointerEventData local = event;
    local.widgetRect = widget.ScreenRect(screenWidth_, screenHeight_);
    local.scale = widget.ScaleFactor(screenWidth_, screenHeight_);
    const Handle<GameObject> object(&widget.gameObject());
    for (Component* component : widget.gameObject().components()) {
        auto* handler = dynamic_cast<PointerHandler*>(component);
        if (!handler || !component->isActiveAndEnabled()) {
            continue;
        }
        scene_->Guarded(*component, "pointer event", [&] { (handler->*call)(local); });
        // A handler may remove the object, so the handle is checked before the loop goes on
        // through its components.
        if (!object) {
            return;
        }
    }
}

void UiSystem::BeginFrame(Scene& scene) {
    scene_ = &scene;
    // The overlay is added once; while the scene has no renderer, this tries again on later
    // frames.
    if (!attached_) {
        if (RenderSystem* renderer = scene.GetSystem<RenderSystem>()) {
            renderer->AddOverlay(this);
            attached_ = true;
        }
    }
    InputDevices* input = scene.GetSystem<InputDevices>();
    if (!input) {
        return;
    }
    screenWidth_ = input->screenWidth();
    screenHeight_ = input->screenHeight();
    // Handlers may change the event list's owner state; walk a copy.
    const std::vector<PointerEvent> events = input->pointerEvents();
    for (const PointerEvent& pointer : events) {
        PointerEventData data{pointer.pointerId, pointer.position, {}, {}, 1.0f};
        if (pointer.kind == PointerEvent::Kind::Down) {
            Widget* hit = HitTest(scene, pointer.position, screenWidth_, screenHeight_);
            // A press on empty space is stored too, with a null widget, so its later moves find an
            // entry but reach nobody.
            pressed_[pointer.pointerId] = Press{Handle<Widget>(hit), pointer.position};
            if (hit) {
                Deliver(*hit, data, &PointerHandler::OnPointerDown);
            }
            continue;
        }
        auto it = pressed_.find(pointer.pointerId);
        if (it == pressed_.end()) {
            continue;
        }
        // A copy, because erasing the entry on a lift invalidates the iterator while the press is
        // still needed below.
        const Press press = it->second;
        data.delta = pointer.position - press.last;
        it->second.last = pointer.position;
        if (pointer.kind == PointerEvent::Kind::Up) {
            pressed_.erase(it);
        }
        Widget* widget = press.widget.get();
        // A widget that has been destroyed or hidden since the press gets no drag, up or click.
        if (!widget || !widget->Visible()) {
            continue;
        }
        if (pointer.kind == PointerEvent::Kind::Move) {
            Deliver(*widget, data, &PointerHandler::OnDrag);
            continue;
        }
        Deliver(*widget, data, &PointerHandler::OnPointerUp);
        // The pointer-up handlers may have destroyed or hidden the widget, so it is checked again
        // before the click. A lift over another widget ends without one.
        if (press.widget && press.widget->Visible() &&
            HitTest(scene, pointer.position, screenWidth_, screenHeight_) == press.widget.get()) {
            Deliver(*press.widget.get(), data, &PointerHandler::OnPointerClick);
        }
    }
}

void UiSystem::DrawOverlay(Painter2D& painter, int screenWidth, int screenHeight) {
    if (!scene_) {
        return;
    }
    for (Widget* widget : WidgetsInOrder(*scene_)) {
        widget->Draw(painter, widget->ScreenRect(screenWidth, screenHeight),
                     widget->ScaleFactor(screenWidth, screenHeight));
    }
}

void RegisterUiComponents() {
    RegisterComponent<Canvas>();
    RegisterComponent<Widget>();
    RegisterComponent<Image>();
    RegisterComponent<Panel>();
    RegisterComponent<Button>();
    RegisterComponent<Slider>();
    RegisterComponent<TextLabel>();
    RegisterComponent<VirtualJoystick>();
    RegisterComponent<Dial>();
    RegisterComponent<Minimap>();
    // The shape textures are registered along with the types, so one call sets up both.
    RegisterUiShapes();
}

}  // namespace engine
