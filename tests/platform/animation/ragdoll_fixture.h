#pragma once
#include <cmath>

#include "platform/physics/physics.h"
#include "tests/platform/animation/animation_fixture.h"

namespace engine::testing {

// The animation fixture with physics and a wide ground box whose top is at y = 0.
class RagdollTest : public AnimationTest {
  protected:
    RagdollTest() {
        physics = &scene.AddSystem<PhysicsWorld>();
        GameObject& ground = scene.CreateObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({100, 1, 100});
    }
    Transform& Bone(GameObject& root, int bone) {
        return *root.transform().Find(Humanoid::BonePath(bone));
    }
    // The stillness test the game uses: every velocity component at most 0.3 m/s.
    static bool Still(const Rigidbody& body) {
        Vector3 v = body.velocity();
        return std::fabs(v.x) <= 0.3f && std::fabs(v.y) <= 0.3f && std::fabs(v.z) <= 0.3f;
    }

    PhysicsWorld* physics = nullptr;
};

}  // namespace engine::testing
