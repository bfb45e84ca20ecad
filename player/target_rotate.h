#pragma once
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/input/input_devices.h"
#include "platform/ui/widget.h"

// On the touch-look panel: while a finger that went down on the panel drags, turns the camera
// pivot, yaw with horizontal and pitch with vertical movement (no pitch limit). Tracks one
// pointer: the one recorded at the last pointer-down; any pointer-up ends the look.
class TargetRotate : public engine::Component, public engine::PointerHandler {
    SANDBOX_COMPONENT(TargetRotate, engine::Component)

  public:
    // ----- scene-set fields
    engine::Handle<engine::GameObject> Target;  // the camera pivot to turn
    // Degrees of turn per pixel of drag, multiplied again by the frame time.
    float TouchSenstivity = 0.0f;
    float xsenstivity = 0.0f;  // degrees: this frame's yaw step
    float ysenstivity = 0.0f;  // degrees: this frame's pitch step
    bool istouching = false;
    int pointerid = 0;  // pointer id recorded at pointer-down

    // ----- run-time state
    engine::Touch touch;  // the last touch read

    static void Describe(engine::TypeBuilder<TargetRotate>& type);

    void Touching();
    void UnTouching();

    void OnPointerDown(const engine::PointerEventData& event) override;
    void OnPointerUp(const engine::PointerEventData& event) override;
    void OnLateUpdate() override;
};
