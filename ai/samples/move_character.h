#pragma once
#include "platform/animation/animator.h"
#include "platform/core/component.h"
#include "platform/physics/character_controller.h"

namespace TarvixAIDemo {

// A keyboard-driven target for sample scenes: moves by the axes in world x and z at a fixed
// height, faces the last held of A, D, W, S, and sets the animator bool "Running" while moving.
class MoveCharacter : public engine::Component {
    SANDBOX_COMPONENT(MoveCharacter, engine::Component)

  public:
    static constexpr float kHeight = -1.75f;  // metres, the sample level's floor

    engine::Handle<engine::CharacterController> controller;
    engine::Handle<engine::Animator> anim;
    float playerSpeed = 5.0f;  // metres per second per unit of axis
    bool lockCursor = true;    // hide and lock the mouse cursor at start

    static void Describe(engine::TypeBuilder<MoveCharacter>& t);

    void OnStart() override;
    void OnUpdate() override;

  private:
    void FaceHeldKey();
};

}  // namespace TarvixAIDemo
