/*
 * Holds a camera on a sphere around its target by means of two angles, a distance and a spin
 * velocity. OnUpdate handles the keys and feeds auto-rotation into velocityX. OnLateUpdate adds
 * the mouse drag, turns velocity into angles, lets Zoom settle the distance, places the camera and
 * then damps the velocities. Drag and auto-rotation share velocityX, so both ease out in the same
 * way.
 */
#include "world/orbit_camera.h"

#include <algorithm>

#include "platform/core/field_codecs.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"

void OrbitCamera::Describe(engine::TypeBuilder<OrbitCamera>& t) {
    t.Field("target", &OrbitCamera::target)
        .Field("autoRotateOn", &OrbitCamera::autoRotateOn)
        .Field("autoRotateReverse", &OrbitCamera::autoRotateReverse)
        .Field("autoRotateSpeed", &OrbitCamera::autoRotateSpeed)
        .Field("autoRotateSpeedFast", &OrbitCamera::autoRotateSpeedFast)
        .Field("distance", &OrbitCamera::distance)
        .Field("xSpeed", &OrbitCamera::xSpeed)
        .Field("ySpeed", &OrbitCamera::ySpeed)
        .Field("yMinLimit", &OrbitCamera::yMinLimit)
        .Field("yMaxLimit", &OrbitCamera::yMaxLimit)
        .Field("distanceMin", &OrbitCamera::distanceMin)
        .Field("distanceMax", &OrbitCamera::distanceMax)
        .Field("smoothTime", &OrbitCamera::smoothTime);
}

void OrbitCamera::OnStart() {
    autoRotateValue = 1.0f;
    // Remembers the choice made with "r", because left Shift forces rotation on and has to restore
    // this state when released.
    rkeyActive = autoRotateOn;
    const engine::Vector3 angles = transform().eulerAngles();
    rotationXAxis = angles.x;
    rotationYAxis = angles.y;
    originalAutoRotateSpeed = autoRotateSpeed;
    if (engine::Rigidbody* body = gameObject().GetComponent<engine::Rigidbody>()) {
        // Or-ed in so that existing constraints survive; otherwise physics could turn the camera
        // away from the angles kept here.
        body->constraints = body->constraints | engine::RigidbodyConstraints::FreezeRotation;
    }
}

void OrbitCamera::AutoRotationKeys() {
    if (engine::Input::GetKeyUp("r")) {
        autoRotateOn = !autoRotateOn;
        rkeyActive = autoRotateOn;
    }
    if (engine::Input::GetKeyDown("left shift") && !faster) {
        faster = true;
        autoRotateOn = true;
        autoRotateSpeed = autoRotateSpeedFast;
    }
    if (engine::Input::GetKeyUp("left shift") && faster) {
        faster = false;
        autoRotateSpeed = originalAutoRotateSpeed;
        autoRotateOn = rkeyActive;
    }
}

void OrbitCamera::OnUpdate() {
    if (autoRotateOn) {
        velocityX += autoRotateSpeed * autoRotateValue * engine::Time::deltaTime();
    }
    AutoRotationKeys();
    autoRotateValue = autoRotateReverse ? -1.0f : 1.0f;
}

void OrbitCamera::Zoom() {
    // A scroll reading of 0.1 brings the camera 0.5 metres closer, within the limits.
    distance = std::clamp(distance - engine::Input::GetAxis("Mouse ScrollWheel") * 5.0f,
                          distanceMin, distanceMax);
    engine::RaycastHit hit;
    if (engine::Physics::Linecast(target->position(), transform().position(), hit)) {
        distance -= hit.distance;
    }
}

void OrbitCamera::OnLateUpdate() {
    if (!target) {
        engine::Log::Warning("Orbit Camera - No Target Set");
        return;
    }
    if (engine::Input::GetMouseButton(0)) {
        velocityX += xSpeed * engine::Input::GetAxis("Mouse X") * distance * 0.02f;
        velocityY += ySpeed * engine::Input::GetAxis("Mouse Y") * 0.02f;
    }
    rotationYAxis += velocityX;
    float pitch = rotationXAxis - velocityY;
    // One full turn is removed before the limits apply: -370 becomes -10, which fits -20..80,
    // instead of being clamped to -20.
    if (pitch < -360.0f) {
        pitch += 360.0f;
    } else if (pitch > 360.0f) {
        pitch -= 360.0f;
    }
    rotationXAxis = std::clamp(pitch, yMinLimit, yMaxLimit);
    Zoom();
    const engine::Quaternion rotation =
        engine::Quaternion::Euler(rotationXAxis, rotationYAxis, 0.0f);
    // Stepping back along the rotated z axis leaves the target straight ahead of the camera.
    transform().SetPositionAndRotation(
        target->position() + rotation * engine::Vector3(0, 0, -distance), rotation);
    // At a smoothTime of 2, a 0.02 second frame removes 4% of the spin; the cap at 1 keeps a long
    // frame from reversing it.
    const float ease = std::clamp(engine::Time::deltaTime() * smoothTime, 0.0f, 1.0f);
    velocityX += (0.0f - velocityX) * ease;
    velocityY += (0.0f - velocityY) * ease;
}
