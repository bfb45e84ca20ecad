/*
 * Checks two ways in which a physics world gets its contents: components read from scene JSON by
 * their field names, and objects that exist before the world does. In both, the setup is inspected
 * first, and the scene is then run to see that the bodies really collide.
 */
#include "platform/core/scene_file.h"
#include "physics_fixture.h"

namespace engine::testing {
namespace {

TEST_F(PhysicsTest, ComponentsLoadFromSceneFilesByTheirFieldNames) {
    // Has to come before the load, which looks the component types up by name.
    RegisterPhysicsComponents();
    const Json file = Json::parse(R"({
      "objects": [
        {"name": "Ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [50, 1, 50], "friction": 0.8}]},
        {"name": "Ball", "position": [0, 3, 0], "layer": 9,
         "components": [
           {"type": "SphereCollider", "radius": 0.25, "center": [0, 0.1, 0]},
           {"type": "Rigidbody", "mass": 3, "drag": 0.1, "constraints": 112}]},
        {"name": "Pendulum", "position": [2, 3, 0],
         "components": [
           {"type": "CapsuleCollider", "radius": 0.2, "height": 1, "direction": 2},
           {"type": "Rigidbody"},
           {"type": "CharacterJoint", "connectedBody": "/Ball", "anchor": [0, 0.5, 0],
            "swing1Limit": 30}]},
        {"name": "Wheel", "position": [5, 1, 0],
         "components": [{"type": "WheelCollider", "radius": 0.4,
                         "sidewaysFriction": {"extremumSlip": 0.2, "extremumValue": 0.5,
                                              "asymptoteSlip": 0.5, "asymptoteValue": 0.75,
                                              "stiffness": 2}}]},
        {"name": "Player", "position": [8, 0, 0],
         "components": [{"type": "CharacterController", "stepOffset": 0.4, "slopeLimit": 50}]}
      ]})");
    ASSERT_TRUE(SceneFile::Load(scene, file, "physics.json"));
    const auto& ball = *scene.Find("Ball")->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(ball.mass, 3.0f);
    // The file gives the flags as the plain number 112, which must come out as the full rotation
    // freeze.
    EXPECT_EQ(ball.constraints, RigidbodyConstraints::FreezeRotation);
    EXPECT_FLOAT_EQ(scene.Find("Ball")->GetComponent<SphereCollider>()->radius, 0.25f);
    EXPECT_TRUE(scene.Find("Ball")->GetComponent<SphereCollider>()->inWorld());
    const auto& joint = *scene.Find("Pendulum")->GetComponent<CharacterJoint>();
    // The path "/Ball" must resolve to the very same component, not to an equal one.
    EXPECT_EQ(joint.connectedBody.get(), &ball);
    EXPECT_TRUE(joint.connected());
    const auto& wheel = *scene.Find("Wheel")->GetComponent<WheelCollider>();
    EXPECT_FLOAT_EQ(wheel.sidewaysFriction.stiffness, 2.0f);
    // At the extremum slip the curve gives its extremum value times the stiffness: 0.5 * 2 = 1.
    EXPECT_FLOAT_EQ(wheel.sidewaysFriction.Evaluate(0.2f), 1.0f);
    EXPECT_FLOAT_EQ(scene.Find("Player")->GetComponent<CharacterController>()->stepOffset, 0.4f);
    // Five objects carry a collider or controller, yet the expected count is four.
    EXPECT_EQ(world.colliderCount(), 4);
    Steps(100);
    // The sphere's centre rests 0.25 above the ground's top at y = 0. It sits 0.1 above the
    // object's origin, and frozen rotation keeps it there, so the origin ends at 0.15.
    EXPECT_NEAR(ball.transform().position().y, 0.25f - 0.1f, 0.05f);
}

TEST_F(PhysicsTest, WorldAddedAfterTheObjectsTakesThemIn) {
    Scene late;
    GameObject& box = late.CreateObject("box");
    box.AddComponent<BoxCollider>();
    GameObject& ball = late.CreateObject("ball");
    ball.transform().SetPosition({0, 3, 0});
    ball.AddComponent<SphereCollider>();
    ball.AddComponent<Rigidbody>();
    PhysicsWorld& added = late.AddSystem<PhysicsWorld>(late);
    // Counted before the scene runs, so adding the world must itself collect the existing
    // colliders.
    EXPECT_EQ(added.colliderCount(), 2);
    late.Run(120);
    // The box has no body and stays put with its top at 0.5; the ball's radius of 0.5 puts its
    // centre at 1.
    EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.05f);
}

}  // namespace
}  // namespace engine::testing
