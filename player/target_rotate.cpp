/*
 * Turns the camera pivot by the movement of one touch. Pointer events, or the two named
 * operations, switch the look on and off; OnLateUpdate then reads the recorded touch and applies
 * yaw and pitch as separate steps.
 */
#include "player/target_rotate.h"

#include "platform/core/field_codecs.h"
#include "platform/core/time.h"
#include "platform/input/input.h"

void TargetRotate::Describe(engine::TypeBuilder<TargetRotate>& type) {
    type.Field("Target", &TargetRotate::Target)
        .Field("TouchSenstivity", &TargetRotate::TouchSenstivity)
        .Field("xsenstivity", &TargetRotate::xsenstivity)
        .Field("ysenstivity", &TargetRotate::ysenstivity)
        .Field("istouching", &TargetRotate::istouching)
        .Field("pointerid", &TargetRotate::pointerid);
    type.Operation("Touching", &TargetRotate::Touching)
        .Operation("UnTouching", &TargetRotate::UnTouching);
}

// Sets the same flag as OnPointerDown but records no pointer, so the look goes on with the id
// stored last.
void TargetRotate::Touching() {
    istouching = true;
}
void TargetRotate::UnTouching() {
    istouching = false;
}

void TargetRotate::OnPointerDown(const engine::PointerEventData& event) {
    istouching = true;
    pointerid = event.pointerId;
}

void TargetRotate::OnPointerUp(const engine::PointerEventData&) {
    istouching = false;
}

void TargetRotate::OnLateUpdate() {
    const int count = engine::Input::touchCount();
    if (!istouching || count == 0) {
        return;
    }
    // The recorded id is used as an index into this frame's touches.
    if (pointerid < 0 || pointerid >= count) {
        return;
    }
    touch = engine::Input::GetTouch(pointerid);
    const float dt = engine::Time::deltaTime();
    const engine::Vector2 drag = touch.deltaPosition;
    // A drag of 10 pixels with a sensitivity of 5 and a 0.02 s frame turns the pivot by 1 degree.
    xsenstivity = drag.x * TouchSenstivity * dt;
    ysenstivity = drag.y * TouchSenstivity * dt;
    engine::Transform& pivot = Target->transform();
    if (drag.x != 0.0f) {
        const engine::Vector3 e = pivot.eulerAngles();
        pivot.SetEulerAngles({e.x, e.y + xsenstivity, e.z});
    }
    if (drag.y != 0.0f) {
        // Read again, so that the yaw just set above is kept when the pitch is written.
        const engine::Vector3 e = pivot.eulerAngles();
        pivot.SetEulerAngles({e.x - ysenstivity, e.y, e.z});
    }
}
