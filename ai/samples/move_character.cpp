/*
 * Drives a demo character from the keyboard. At start it finds the controller and animator, sets
 * the initial facing and may lock the cursor. Each update then moves by the input axes, pins the
 * height, turns to the held key and updates the animation flag, in that order. Controller and
 * animator are optional, and without a controller the character still turns.
 */
#include "ai/samples/move_character.h"

#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"

namespace TarvixAIDemo {
namespace {

engine::Quaternion Yaw(float degrees) {
    return engine::Quaternion::Euler(0.0f, degrees, 0.0f);
}

}  // namespace

void MoveCharacter::Describe(engine::TypeBuilder<MoveCharacter>& t) {
    t.Field("controller", &MoveCharacter::controller)
        .Field("anim", &MoveCharacter::anim)
        .Field("playerSpeed", &MoveCharacter::playerSpeed)
        .Field("lockCursor", &MoveCharacter::lockCursor);
}

void MoveCharacter::OnStart() {
    controller = GetComponent<engine::CharacterController>();
    anim = gameObject().GetComponentInChildren<engine::Animator>();
    // The same yaw as the W key, so the character starts out facing its forward direction.
    transform().SetLocalRotation(Yaw(-90.0f));
    if (lockCursor) {
        if (engine::InputDevices* input = engine::Input::Current()) {
            input->SetCursorLocked(true);
        }
    }
}

void MoveCharacter::OnUpdate() {
    const float v = engine::Input::GetAxis("Vertical");
    const float h = engine::Input::GetAxis("Horizontal");
    if (controller) {
        // Forward input runs along negative x and sideways input along z. At speed 5, a full axis
        // over a 0.02 s frame moves 0.1 m; both axes at full add up to about 7.07 m/s.
        controller->Move(engine::Vector3(-v, 0.0f, h) * engine::Time::deltaTime() * playerSpeed);
    }
    engine::Vector3 position = transform().position();
    // Set after the move, so any height the controller gained or lost in it is discarded.
    position.y = kHeight;
    transform().SetPosition(position);
    FaceHeldKey();
    if (anim) {
        // Follows the input rather than the distance covered, so pushing against a wall still
        // counts as running.
        anim->SetBool("Running", v != 0.0f || h != 0.0f);
    }
}

void MoveCharacter::FaceHeldKey() {
    // Tested in this order, so the last held key wins.
    if (engine::Input::GetKey(engine::KeyCode::A)) {
        transform().SetLocalRotation(Yaw(-180.0f));
    }
    if (engine::Input::GetKey(engine::KeyCode::D)) {
        transform().SetLocalRotation(Yaw(0.0f));
    }
    if (engine::Input::GetKey(engine::KeyCode::W)) {
        transform().SetLocalRotation(Yaw(-90.0f));
    }
    if (engine::Input::GetKey(engine::KeyCode::S)) {
        transform().SetLocalRotation(Yaw(90.0f));
    }
}

}  // namespace TarvixAIDemo
