#pragma once
#include "platform/animation/animator.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/physics/character_controller.h"

namespace Dravik::PlayerContoller {

// Walks, runs and jumps the player root with its character controller, turns the visible
// character towards the joystick and drives the player's animator: the bools "idle", "walk",
// "run", "jump", "inair", the float "Blend" and the weights of layers 1 to 4 (the stances
// Holster, GunHold, Aim, Punch of InputSystem). Reads the raw virtual-joystick axes; writes
// only InputSystem.Jump. The control panel disables it while the player sits in a vehicle.
class PlayerController : public engine::Component {
    SANDBOX_COMPONENT(PlayerController, engine::Component)

  public:
    // ----- scene-set fields
    engine::Handle<engine::CharacterController> PlayerControllerr;
    engine::Handle<engine::Animator> PlayerAnimator;
    engine::Handle<engine::GameObject> Character;    // visible model under the root; turned
    engine::Handle<engine::GameObject> CheckSphere;  // point at the feet for the ground check
    engine::LayerMask GroundMask;
    float WalkSpeed = 0.0f;   // metres per second, >= 0
    float RunSpeed = 0.0f;    // metres per second, >= 0
    float LayerSpeed = 0.0f;  // per second: rate of layer-weight and blend changes
    float g = 0.0f;           // metres per second squared, positive (downwards)
    float JumpForce = 0.0f;   // metres per second given by a jump

    // ----- run-time state (also scene-visible)
    float PlayerSpeed = 0.0f;  // metres per second; WalkSpeed at start, then chosen per frame
    bool isgrounded = false;
    bool inair = false;
    // Metres per second, positive up. Never reset on landing: it keeps growing more negative
    // while standing, so walking off a ledge starts the fall fast.
    float VerticalVelocity = 0.0f;

    // Radius of the ground check sphere, metres.
    static constexpr float kGroundCheckRadius = 0.1f;
    // Stick deflection squared at and above which the character runs.
    static constexpr double kRunThreshold = 0.9;

    static void Describe(engine::TypeBuilder<PlayerController>& type);

    void OnStart() override;
    void OnUpdate() override;

  private:
    enum class Gait { Idle, Walk, Run };
    struct LayerTargets {
        float unarmed, gunHold, aim, punch;
    };

    void ApplyStanceRows(Gait gait);
    void ApplyRow(const LayerTargets& targets, Gait shownGait, float speed);
    void BlendLayer(int layer, float weight);
    void SetGaitBools(Gait gait);
    void BlendDiagonal(float horizontal, float vertical);
    void HandleJump();
    void Move(float h, float v);
    void Face(float h, float v);
};

}  // namespace Dravik::PlayerContoller
