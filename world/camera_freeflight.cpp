/*
 * Each update turns the object by the mouse first, then moves it along its new axes, so steering
 * takes effect in the same frame.
 */
#include "world/camera_freeflight.h"

#include <algorithm>

#include "platform/core/field_codecs.h"
#include "platform/input/input.h"

void CameraFreeflight::Describe(engine::TypeBuilder<CameraFreeflight>& t) {
    t.Field("speedNormal", &CameraFreeflight::speedNormal)
        .Field("speedFast", &CameraFreeflight::speedFast)
        .Field("mouseSensitivityX", &CameraFreeflight::mouseSensitivityX)
        .Field("mouseSensitivityY", &CameraFreeflight::mouseSensitivityY)
        .Field("rotY", &CameraFreeflight::rotY);
}

void CameraFreeflight::OnUpdate() {
    using engine::Input::GetAxis;
    engine::Transform& self = transform();
    if (engine::Input::GetMouseButton(1)) {
        // The pitch is kept as a signed running total, so the clamp is simple: 88 plus a step of 3
        // stops at 89.5.
        rotY = std::clamp(rotY + GetAxis("Mouse Y") * mouseSensitivityY, -kPitchLimit, kPitchLimit);
        const float yaw = self.localEulerAngles().y + GetAxis("Mouse X") * mouseSensitivityX;
        // Positive rotY looks up, hence the minus; roll is reset to zero.
        self.SetLocalEulerAngles({-rotY, yaw, 0.0f});
    }
    const float speed = engine::Input::GetKey("left shift") ? speedFast : speedNormal;
    const float dt = engine::Time::deltaTime();
    // At speed 10, full input over a 0.02 s frame moves 0.2 m.
    if (const float vertical = GetAxis("Vertical"); vertical != 0.0f) {
        self.SetLocalPosition(self.localPosition() +
                              self.localRotation() * engine::Vector3(0, 0, vertical * speed * dt));
    }
    if (const float horizontal = GetAxis("Horizontal"); horizontal != 0.0f) {
        self.SetLocalPosition(self.localPosition() +
                              self.localRotation() *
                                  engine::Vector3(horizontal * speed * dt, 0, 0));
    }
}
