#pragma once
#include "platform/core/events.h"
#include "platform/ui/widget.h"

namespace engine {

// A screen area that receives pointer events: it raises its configured events and passes
// the events to every PointerHandler component on its object (a touch-look area, say).
// Draws its colour as a background when drawBackground is set (clear panels draw nothing).
class Panel : public Widget {
    SANDBOX_COMPONENT(Panel, Widget)

  public:
    static void Describe(TypeBuilder<Panel>& t);

    Event onPointerDown;
    Event onPointerUp;

    void OnPointerDown(const PointerEventData&) override { onPointerDown.Invoke(); }
    void OnPointerUp(const PointerEventData&) override { onPointerUp.Invoke(); }
};

}  // namespace engine
