/*
 * Turns one finger's position on the base into two virtual axis values, each raw and smoothed.
 * Pointer events change raw_ and the thumb through Follow and Recentre, while OnUpdate eases
 * smoothed_ towards raw_ and publishes both. trackedPointer_ holds the id of the finger being
 * followed, or -1 when free, and events from other fingers are ignored.
 */
#include "platform/ui/virtual_joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input_devices.h"

namespace engine {
namespace {

float Positive(float value, float fallback) {
    return std::isfinite(value) && value > 0.0f ? value : fallback;
}

}  // namespace

void VirtualJoystick::Describe(TypeBuilder<VirtualJoystick>& t) {
    t.Field("thumb", &VirtualJoystick::thumb)
        .Field("texture", &VirtualJoystick::texture)
        .Field("movementRange", &VirtualJoystick::movementRange, FieldRange::Above(0.0))
        .Field("deadZone", &VirtualJoystick::deadZone, FieldRange::Between(0.0, 1.0))
        .Field("smoothSpeed", &VirtualJoystick::smoothSpeed)
        .Field("horizontalAxis", &VirtualJoystick::horizontalAxis)
        .Field("verticalAxis", &VirtualJoystick::verticalAxis);
}

void VirtualJoystick::OnPointerDown(const PointerEventData& event) {
    if (trackedPointer_ < 0) {
        trackedPointer_ = event.pointerId;
        Follow(event);
    }
}

void VirtualJoystick::OnDrag(const PointerEventData& event) {
    if (event.pointerId == trackedPointer_) {
        Follow(event);
    }
}

void VirtualJoystick::OnPointerUp(const PointerEventData& event) {
    if (event.pointerId == trackedPointer_) {
        Recentre();
    }
}

void VirtualJoystick::Follow(const PointerEventData& event) {
    const float range = Positive(movementRange, 100.0f);
    const float scale = Positive(event.scale, 1.0f);
    // Dividing by scale turns pixels into canvas units before the clamp: 150 pixels to the right
    // at scale 2 is 75 units, or 0.75 of a range of 100.
    const Vector2 offset =
        Vector2::ClampMagnitude((event.position - event.widgetRect.center()) / scale, range);
    if (Transform* moved = thumb.get()) {
        moved->SetLocalPosition(Vector3(offset.x, offset.y, moved->localPosition().z));
    }
    const Vector2 unit = offset / range;
    const float zone = std::isfinite(deadZone) ? std::clamp(deadZone, 0.0f, 1.0f) : 0.0f;
    // The offset is not rescaled past the zone: with a zone of 0.1 the length jumps from 0 to 0.1.
    // The thumb still moves inside the zone.
    raw_ = unit.magnitude() < zone ? Vector2::zero() : unit;
}

void VirtualJoystick::Recentre() {
    // smoothed_ is left alone here so that it glides back to zero over the next updates.
    trackedPointer_ = -1;
    raw_ = Vector2::zero();
    if (Transform* moved = thumb.get()) {
        moved->SetLocalPosition(Vector3(0.0f, 0.0f, moved->localPosition().z));
    }
}

void VirtualJoystick::OnUpdate() {
    const float step = Positive(smoothSpeed, 5.0f) * Time::deltaTime();
    // Clamping raw_ to a window of one step around smoothed_ cannot overshoot: at speed 5 and a
    // frame of 0.02 s, the axis moves by at most 0.1.
    smoothed_.x = std::clamp(raw_.x, smoothed_.x - step, smoothed_.x + step);
    smoothed_.y = std::clamp(raw_.y, smoothed_.y - step, smoothed_.y + step);
    Publish();
}

void VirtualJoystick::OnDisable() {
    Recentre();
    smoothed_ = Vector2::zero();
    // Publishes the zeros at once instead of leaving them to the next OnUpdate, so the axes do not
    // stay held.
    Publish();
}

void VirtualJoystick::Publish() {
    if (InputDevices* input = scene().GetSystem<InputDevices>()) {
        input->SetVirtualAxis(horizontalAxis, raw_.x, smoothed_.x);
        input->SetVirtualAxis(verticalAxis, raw_.y, smoothed_.y);
    }
}

void VirtualJoystick::Draw(Painter2D& painter, const Rect& pixels, float) {
    if (drawBackground) {
        painter.DrawQuad(pixels, color, texture.get(), Rect(0, 0, 1, 1));
    }
}

}  // namespace engine
