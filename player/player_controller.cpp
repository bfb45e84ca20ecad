/*
 * Each frame turns the stick axes and the stance flags of InputSystem into animator state, a speed
 * and three moves of the character controller. OnUpdate runs its steps in a fixed order: ground
 * check, gravity, stance rows, diagonal blend, jump, movement, facing. PlayerSpeed is fed back: a
 * frame moves with the speed left by the frame before, and its stance rows choose the speed for
 * the next one. VerticalVelocity takes on gravity before a jump may overwrite it, and Move then
 * spends it.
 */
#include "player/player_controller.h"

#include <algorithm>

#include "platform/core/field_codecs.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "player/input_system.h"

namespace Dravik::PlayerContoller {

namespace {
using Input = Dravik::InputSystem::InputSystem;
using engine::Quaternion;
using engine::Vector3;

// Share of the remaining distance to cover this frame. A rate of 10 with a 0.02 s frame gives 0.2;
// with a 0.5 s frame it would give 5, and the clamp to 1 makes the blend land on its target
// instead of overshooting.
float BlendFactor(float rate) {
    return std::clamp(rate * engine::Time::deltaTime(), 0.0f, 1.0f);
}
}  // namespace

void PlayerController::Describe(engine::TypeBuilder<PlayerController>& type) {
    type.Field("PlayerControllerr", &PlayerController::PlayerControllerr)
        .Field("PlayerAnimator", &PlayerController::PlayerAnimator)
        .Field("Character", &PlayerController::Character)
        .Field("CheckSphere", &PlayerController::CheckSphere)
        .Field("GroundMask", &PlayerController::GroundMask)
        .Field("PlayerSpeed", &PlayerController::PlayerSpeed)
        .Field("WalkSpeed", &PlayerController::WalkSpeed)
        .Field("RunSpeed", &PlayerController::RunSpeed)
        .Field("LayerSpeed", &PlayerController::LayerSpeed)
        .Field("isgrounded", &PlayerController::isgrounded)
        .Field("inair", &PlayerController::inair)
        .Field("g", &PlayerController::g)
        .Field("JumpForce", &PlayerController::JumpForce)
        .Field("VerticalVelocity", &PlayerController::VerticalVelocity);
}

void PlayerController::OnStart() {
    // The idle rows keep PlayerSpeed as it is, so it needs a starting value here: from 0, the
    // first light push would give zero steps and count as idle.
    PlayerSpeed = WalkSpeed;
}

void PlayerController::OnUpdate() {
    const float dt = engine::Time::deltaTime();
    // Must come before HandleJump, which reads both isgrounded and inair from this check.
    isgrounded = engine::Physics::CheckSphere(CheckSphere->transform().position(),
                                              kGroundCheckRadius, GroundMask);
    inair = !isgrounded;

    const float horizontal = engine::VirtualInput::GetAxisRaw("Horizontal");
    const float vertical = engine::VirtualInput::GetAxisRaw("Vertical");
    const float h = horizontal * PlayerSpeed * dt;
    const float v = vertical * PlayerSpeed * dt;
    VerticalVelocity -= g * dt;

    // The deflection is summed in single precision and compared in double, as tuned.
    const float deflection = horizontal * horizontal + vertical * vertical;
    // A stick at (0.7, 0.7) gives 0.98 and runs; (0.6, 0.6) gives 0.72 and walks.
    const bool running = static_cast<double>(deflection) >= kRunThreshold;
    if (h == 0.0f && v == 0.0f) {
        ApplyStanceRows(Gait::Idle);
    } else if (!running) {
        ApplyStanceRows(Gait::Walk);
    }
    // Not part of the chain above: with a full stick and PlayerSpeed 0, the idle rows run first
    // and these rows then overwrite their bools and speed.
    if (running) {
        ApplyStanceRows(Gait::Run);
    }

    BlendDiagonal(horizontal, vertical);
    HandleJump();
    Move(h, v);
    Face(h, v);
}

// Each flag is tested on its own. With two set, both rows blend the layers and the later one
// decides the bools and PlayerSpeed; with none set, all of them keep their values.
void PlayerController::ApplyStanceRows(Gait gait) {
    static constexpr LayerTargets kGunHold{0, 1, 0, 0};
    static constexpr LayerTargets kHolster{1, 0, 0, 0};
    static constexpr LayerTargets kAim{0, 0, 1, 0};
    static constexpr LayerTargets kPunch{0, 0, 0, 1};
    const float moving = gait == Gait::Run ? RunSpeed : WalkSpeed;
    const float chosen = gait == Gait::Idle ? PlayerSpeed : moving;
    const float punching = gait == Gait::Idle ? PlayerSpeed : (Input::PunchHim ? 0.0f : moving);
    if (Input::GunHold) {
        ApplyRow(kGunHold, gait, chosen);
    }
    if (Input::Holster) {
        ApplyRow(kHolster, gait, chosen);
    }
    if (Input::Aim) {
        // No running while aiming.
        const Gait aimGait = gait == Gait::Run ? Gait::Walk : gait;
        ApplyRow(kAim, aimGait, gait == Gait::Idle ? PlayerSpeed : WalkSpeed);
    }
    if (Input::Punch) {
        ApplyRow(kPunch, gait, punching);
    }
}

void PlayerController::ApplyRow(const LayerTargets& targets, Gait shownGait, float speed) {
    BlendLayer(1, targets.unarmed);
    BlendLayer(2, targets.gunHold);
    BlendLayer(3, targets.aim);
    BlendLayer(4, targets.punch);
    SetGaitBools(shownGait);
    PlayerSpeed = speed;
}

void PlayerController::BlendLayer(int layer, float weight) {
    engine::Animator& animator = *PlayerAnimator;
    const float current = animator.GetLayerWeight(layer);
    // Covers a share of the gap, so the weight slows down as it nears the target: from 0 towards 1
    // with a factor of 0.2 it goes 0.2, 0.36, 0.488.
    animator.SetLayerWeight(layer, current + (weight - current) * BlendFactor(LayerSpeed));
}

void PlayerController::SetGaitBools(Gait gait) {
    PlayerAnimator->SetBool("idle", gait == Gait::Idle);
    PlayerAnimator->SetBool("walk", gait == Gait::Walk);
    PlayerAnimator->SetBool("run", gait == Gait::Run);
}

void PlayerController::BlendDiagonal(float horizontal, float vertical) {
    // Only a diagonal push pulls "Blend" towards 0; on a straight push or a centred stick it keeps
    // its value.
    if (horizontal == 0.0f || vertical == 0.0f) {
        return;
    }
    if (horizontal > 0.0f && vertical > 0.0f) {
        engine::Log::Info(horizontal > vertical ? "Right" : "Forward");
    }
    const float blend = PlayerAnimator->GetFloat("Blend");
    PlayerAnimator->SetFloat("Blend", blend - blend * BlendFactor(LayerSpeed));
}

void PlayerController::HandleJump() {
    // Needs the ground result of this frame. While the player aims on the ground the press has no
    // effect, yet it is still used up below.
    if (!Input::Aim && Input::Jump && isgrounded) {
        PlayerAnimator->SetBool("jump", true);
        // Assigned, not added, so the downward speed gathered while standing does not weaken the
        // jump.
        VerticalVelocity = JumpForce;
    }
    PlayerAnimator->SetBool("inair", inair);
    if (inair) {
        // The request stays, so a press in the air jumps on the first grounded frame.
        PlayerAnimator->SetBool("jump", false);
    } else {
        // inair still holds the check made before the jump, so the jumping frame comes here too
        // and one press gives one jump.
        Input::Jump = false;
    }
}

void PlayerController::Move(float h, float v) {
    engine::CharacterController& controller = *PlayerControllerr;
    const float dt = engine::Time::deltaTime();
    // VerticalVelocity is a speed and is scaled by the frame time here; h and v arrive as
    // distances, already scaled in OnUpdate.
    controller.Move(Vector3(0.0f, VerticalVelocity * dt, 0.0f));
    controller.Move(transform().forward() * v);
    controller.Move(transform().right() * h);
}

void PlayerController::Face(float h, float v) {
    engine::Transform& character = Character->transform();
    // Quaternion components fed back as degrees: the result stays within a degree of the
    // joystick angle instead of adding it up every frame.
    const Quaternion q = character.localRotation();
    // Needs both axes off zero, so a straight push leaves the character's facing alone.
    if (h != 0.0f && v != 0.0f && !Input::Aim) {
        character.SetLocalRotation(Quaternion::Euler(q.x, q.y + Input::JoyStickAngle, q.z));
    }
    if (Input::Aim) {
        // Zero local yaw lines the character up with the player root while aiming.
        character.SetLocalRotation(Quaternion::Euler(q.x, 0.0f, q.z));
    }
}

}  // namespace Dravik::PlayerContoller
