/*
 * Turns mouse drags into camera motion. OnUpdate first lets TrackButtons start or end the three
 * modes, then takes one offset from Drag and applies it to each active mode. The modes share
 * mouseOrigin, so pressing a second button restarts the measurement for the one already held.
 */
#include "world/move_camera.h"

#include "platform/core/field_codecs.h"
#include "platform/input/input.h"

namespace {
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kMiddle = 2;
}  // namespace

void MoveCamera::Describe(engine::TypeBuilder<MoveCamera>& t) {
    t.Field("turnSpeed", &MoveCamera::turnSpeed)
        .Field("panSpeed", &MoveCamera::panSpeed)
        .Field("zoomSpeed", &MoveCamera::zoomSpeed);
}

void MoveCamera::TrackButtons() {
    const engine::Vector2 mouse = engine::Input::mousePosition();
    const engine::Vector3 here(mouse.x, mouse.y, 0.0f);
    if (engine::Input::GetMouseButtonDown(kLeft)) {
        mouseOrigin = here;
        isRotating = true;
    }
    if (engine::Input::GetMouseButtonDown(kRight)) {
        mouseOrigin = here;
        isPanning = true;
    }
    if (engine::Input::GetMouseButtonDown(kMiddle)) {
        mouseOrigin = here;
        isZooming = true;
    }
    // A mode needs both a press seen here and the button still held, so a button that was down
    // beforehand starts nothing.
    isRotating = isRotating && engine::Input::GetMouseButton(kLeft);
    isPanning = isPanning && engine::Input::GetMouseButton(kRight);
    isZooming = isZooming && engine::Input::GetMouseButton(kMiddle);
}

engine::Vector2 MoveCamera::Drag() const {
    const engine::InputDevices* input = engine::Input::Current();
    const float width = input ? static_cast<float>(input->screenWidth()) : 1.0f;
    const float height = input ? static_cast<float>(input->screenHeight()) : 1.0f;
    const engine::Vector2 mouse = engine::Input::mousePosition();
    // Dividing by the screen size makes the speeds independent of resolution: 192 pixels on a 1920
    // pixel wide screen is 0.1.
    return {(mouse.x - mouseOrigin.x) / width, (mouse.y - mouseOrigin.y) / height};
}

void MoveCamera::OnUpdate() {
    TrackButtons();
    const engine::Vector2 drag = Drag();
    engine::Transform& self = transform();
    if (isRotating) {
        // Pitch turns about the camera's own right axis but yaw about world up, so dragging adds
        // no roll.
        self.RotateAround(self.position(), self.right(), -drag.y * turnSpeed);
        self.RotateAround(self.position(), engine::Vector3::up(), drag.x * turnSpeed);
    }
    if (isPanning) {
        self.Translate(engine::Vector3(drag.x * panSpeed, drag.y * panSpeed, 0.0f),
                       engine::Space::Self);
    }
    if (isZooming) {
        self.Translate(self.forward() * (drag.y * zoomSpeed), engine::Space::World);
    }
}
