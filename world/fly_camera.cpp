/*
 * Moves and turns its own transform from the input state once per frame. OnUpdate calls Look
 * first, so the movement that follows already uses the new heading. It then scales the direction
 * from KeyInput by a speed that depends on Shift, and adds the Q/E height change last. totalRun
 * carries the acceleration from one frame to the next.
 */
#include "world/fly_camera.h"

#include <algorithm>

#include "platform/core/field_codecs.h"
#include "platform/input/input.h"

void FlyCamera::Describe(engine::TypeBuilder<FlyCamera>& t) {
    t.Field("mainSpeed", &FlyCamera::mainSpeed)
        .Field("shiftAdd", &FlyCamera::shiftAdd)
        .Field("maxShift", &FlyCamera::maxShift)
        .Field("totalRun", &FlyCamera::totalRun)
        .Field("mouseSensitivity", &FlyCamera::mouseSensitivity)
        .Field("rotationY", &FlyCamera::rotationY);
}

void FlyCamera::Look() {
    if (engine::Input::GetMouseButtonDown(1)) {
        isRotating = true;
    }
    if (engine::Input::GetMouseButtonUp(1)) {
        isRotating = false;
    }
    if (!isRotating) {
        return;
    }
    // Pitch is accumulated here instead of being read back from the transform, so the clamp works
    // on a continuous value.
    rotationY =
        std::clamp(rotationY + engine::Input::GetAxis("Mouse Y") * mouseSensitivity, -90.0f, 90.0f);
    const float yaw =
        transform().localEulerAngles().y + engine::Input::GetAxis("Mouse X") * mouseSensitivity;
    transform().SetLocalEulerAngles({-rotationY, yaw, 0.0f});
}

engine::Vector3 FlyCamera::KeyInput() const {
    engine::Vector3 input;
    if (engine::Input::GetKey("w")) {
        input.z = 1.0f;
    }
    if (engine::Input::GetKey("s")) {
        // Subtracting lets W and S held together cancel to zero.
        input.z -= 1.0f;
    }
    if (engine::Input::GetKey("a")) {
        input.x = -1.0f;
    }
    if (engine::Input::GetKey("d")) {
        input.x += 1.0f;
    }
    return input;
}

void FlyCamera::OnUpdate() {
    Look();
    const float dt = engine::Time::deltaTime();
    engine::Vector3 move = KeyInput();
    if (engine::Input::GetKey("left shift")) {
        totalRun += dt;
        // With the default values a totalRun of 2 gives 2 * 250 = 500 metres per second, and the
        // cap of 1000 is reached at 4.
        move = move * totalRun * shiftAdd;
        move.x = std::clamp(move.x, -maxShift, maxShift);
        move.y = std::clamp(move.y, -maxShift, maxShift);
        move.z = std::clamp(move.z, -maxShift, maxShift);
        speedMultiplier = std::clamp(totalRun * shiftAdd * dt, -maxShift, maxShift);
    } else {
        // The gathered run halves each frame down to 1 (8, 4, 2, 1), so a quick second press keeps
        // part of it.
        totalRun = std::clamp(totalRun * 0.5f, 1.0f, 1000.0f);
        move = move * mainSpeed;
        speedMultiplier = mainSpeed * dt;
    }
    transform().Translate(move * dt, engine::Space::Self);
    engine::Vector3 position = transform().position();
    if (engine::Input::GetKey("q")) {
        position.y -= speedMultiplier;
    }
    if (engine::Input::GetKey("e")) {
        position.y += speedMultiplier;
    }
    transform().SetPosition(position);
}
