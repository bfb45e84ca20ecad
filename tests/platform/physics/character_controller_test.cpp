/*
 * Drives a CharacterController through small levels built from static boxes and checks where its
 * feet end up and whether it counts as grounded. A test places the capsule with Player and usually
 * attaches a Walker, which turns each frame run by Frames into a vertical move followed by a
 * horizontal one. Some tests call Move directly instead, to control each displacement. Geometry
 * that is moved after its creation needs a fixed step before the player walks, so that the physics
 * world sees the new pose. The distances expected follow from speed times frames at 60 frames per
 * second, less whatever the obstacle takes away.
 */
#include "physics_fixture.h"

namespace engine::testing {
namespace {

// Walks its controller like the on-foot player: gravity accumulates without reset while
// standing, then the vertical move and the walk are applied each frame.
class Walker : public Component {
    SANDBOX_COMPONENT(Walker, Component)

  public:
    Vector3 walk;           // metres per second, horizontal
    float gravity = 9.81f;  // metres per second squared
    // Never reset on landing, so the downward move grows every frame and the controller has to
    // absorb it against the ground.
    float verticalVelocity = 0.0f;
    int groundedFrames = 0;
    int frames = 0;
    void OnUpdate() override {
        // Dereferenced without a check: a Walker needs a CharacterController on its own object,
        // which Walk guarantees by adding it there.
        CharacterController& controller = *GetComponent<CharacterController>();
        const float dt = Time::deltaTime();
        verticalVelocity -= gravity * dt;
        controller.Move({0, verticalVelocity * dt, 0});
        controller.Move(walk * dt);
        ++frames;
        // Read after the horizontal move, so a frame counts only if the walk, even one of zero
        // length, keeps the grounded state found by the vertical move.
        groundedFrames += controller.isGrounded() ? 1 : 0;
    }
};

class ControllerTest : public PhysicsTest {
  protected:
    // The ground exists before any test body runs; its surface is the zero height that the Feet
    // checks compare against.
    ControllerTest() { Ground(); }
    // A 2 m tall capsule whose feet stand at `feet`.
    CharacterController& Player(const Vector3& feet) {
        GameObject& object = Object("player", feet, 8);
        CharacterController& controller = object.AddComponent<CharacterController>();
        // Half the 2 m height: the capsule's lowest point is 1 - 2/2 = 0 above the object's
        // origin. Feet relies on this when it returns the transform's y.
        controller.center = {0, 1, 0};
        controller.SetRadius(0.4f);
        controller.SetHeight(2.0f);
        return controller;
    }
    Walker& Walk(CharacterController& controller, const Vector3& velocity) {
        Walker& walker = controller.gameObject().AddComponent<Walker>();
        walker.walk = velocity;
        return walker;
    }
    float Feet(const CharacterController& controller) const {
        return controller.transform().position().y;
    }
};

TEST_F(ControllerTest, SettlesOnTheGroundAndReportsGrounded) {
    CharacterController& player = Player({0, 1, 0});
    Walk(player, Vector3::zero());
    // Falling 1 m takes about 0.45 s, or 27 frames, so the rest of the second is spent standing.
    Frames(60);
    EXPECT_NEAR(Feet(player), 0.0f, 0.05f);
    EXPECT_TRUE(player.isGrounded());
    EXPECT_TRUE(HasFlag(player.collisionFlags(), CollisionFlags::Below));
}

TEST_F(ControllerTest, WalksUpAStepOfTheStepOffset) {
    // The height equals the default step offset of 0.3, so this tests the limit itself.
    StaticBox("step", {0, 0.15f, 3}, {4, 0.3f, 2});  // top at 0.3, from z = 2 to 4
    CharacterController& player = Player({0, 0, 0});
    Walk(player, {0, 0, 2});
    Frames(120);
    EXPECT_GT(player.transform().position().z, 3.0f);
    EXPECT_NEAR(Feet(player), 0.3f, 0.05f);
    EXPECT_TRUE(player.isGrounded());
}

TEST_F(ControllerTest, StopsAtAStepHigherThanTheStepOffset) {
    // The top is at 0.5, above the 0.3 step offset, and the front face is at z = 2.
    StaticBox("ledge", {0, 0.25f, 3}, {4, 0.5f, 2});
    CharacterController& player = Player({0, 0, 0});
    Walk(player, {0, 0, 2});
    Frames(120);
    // A capsule of radius 0.4 touches the face with its centre at z = 1.6; the bound of 1.61
    // leaves a centimetre for contact tolerance.
    EXPECT_LT(player.transform().position().z, 2.0f - 0.39f);
    EXPECT_NEAR(Feet(player), 0.0f, 0.05f);
}

TEST_F(ControllerTest, DoesNotClimbASixtyDegreeSlope) {
    // A slab tilted 60 degrees about x, rising towards +z from z = 2.
    BoxCollider& slope = StaticBox("slope", {0, 0, 0}, {6, 0.5f, 12});
    slope.transform().SetEulerAngles({-60, 0, 0});
    // Places the slab by its near lower edge, which lands at y = -0.25, z = 2. Turned by 60
    // degrees, the 0.5 m thickness then brings the near upper edge to y = 0, so the slope starts
    // flush with the ground and there is no lip to step over.
    slope.transform().SetPosition(Vector3(0, 0, 2) +
                                  slope.transform().TransformDirection({0, 0.25f, 6}) -
                                  Vector3(0, 0.25f, 0));
    // The slab was created flat at the origin; the step carries its new pose into the physics
    // world before the player is placed there.
    Steps(1);
    CharacterController& player = Player({0, 0, -1});
    Walk(player, {0, 0, 3});
    // Unhindered, 3 m/s for three seconds would reach z = 8, so staying short of z = 2 means the
    // slope held the player.
    Frames(180);
    EXPECT_LT(Feet(player), 0.3f);
    EXPECT_LT(player.transform().position().z, 2.0f);
}

TEST_F(ControllerTest, WalksUpAGentleSlope) {
    BoxCollider& ramp = StaticBox("ramp", {0, 0, 0}, {6, 0.5f, 12});
    ramp.transform().SetEulerAngles({-20, 0, 0});
    // The same placement as for the steep slope, but at 20 degrees the upper edge lies at -0.25 +
    // 0.5 * cos(20) = 0.22. The player first steps over that lip, which is below the 0.3 step
    // offset, then walks up the surface.
    ramp.transform().SetPosition(Vector3(0, 0, 2) +
                                 ramp.transform().TransformDirection({0, 0.25f, 6}) -
                                 Vector3(0, 0.25f, 0));
    Steps(1);
    CharacterController& player = Player({0, 0, -1});
    Walk(player, {0, 0, 3});
    // Six metres of walking end near z = 5, where the surface is about 1.37 high; the 1.0 bound
    // leaves room for a slower climb.
    Frames(120);
    EXPECT_GT(Feet(player), 1.0f);
}

TEST_F(ControllerTest, StaysGroundedForTenMinutesOfAccumulatedFall) {
    CharacterController& player = Player({0, 0, 0});
    Walker& walker = Walk(player, Vector3::zero());
    // 36000 frames are 600 s, so the speed reaches about 9.81 * 600 = 5886 m/s and the last moves
    // push almost 98 m down in one frame. A sweep that tunnels or loses precision at such lengths
    // would show here.
    Frames(36000);
    EXPECT_LT(walker.verticalVelocity, -5000.0f);
    EXPECT_EQ(walker.groundedFrames, walker.frames);
    EXPECT_NEAR(Feet(player), 0.0f, 0.05f);
    EXPECT_TRUE(player.transform().position().IsFinite());
}

TEST_F(ControllerTest, SlidesAlongAWall) {
    StaticBox("wall", {0, 1, 2}, {20, 2, 1});  // face at z = 1.5
    CharacterController& player = Player({0, 0, 0});
    // Free of the wall, z would reach 2. The wall must take only that part of the motion, so x
    // still has to cover most of its 2 m.
    Walk(player, {2, 0, 2});
    Frames(60);
    EXPECT_NEAR(player.transform().position().z, 1.5f - 0.4f, 0.05f);
    EXPECT_GT(player.transform().position().x, 1.5f);
    EXPECT_TRUE(HasFlag(player.collisionFlags(), CollisionFlags::Sides) ||
                player.transform().position().x > 1.5f);
}

TEST_F(ControllerTest, DoorTriggerSeesThePlayerWalkInAndOut) {
    BoxCollider& door = StaticBox("door", {0, 1, 3}, {2, 2, 1});
    door.SetTrigger(true);
    ContactLog& doorLog = door.gameObject().AddComponent<ContactLog>();
    CharacterController& player = Player({0, 0, 0});
    ContactLog& playerLog = player.gameObject().AddComponent<ContactLog>();
    Walk(player, {0, 0, 3});
    Frames(120);  // six metres: through the door and out
    EXPECT_EQ(doorLog.Count("enter"), 1);
    // The capsule overlaps the door from z = 2.1 to 3.9, about 36 frames at 3 m/s, so there is
    // time for many stay calls between the one enter and the one exit.
    EXPECT_GT(doorLog.Count("inside"), 0);
    EXPECT_EQ(doorLog.Count("exit"), 1);
    EXPECT_EQ(doorLog.calls.front(), "enter:player");
    EXPECT_EQ(playerLog.Count("enter"), 1);
    EXPECT_EQ(playerLog.Count("exit"), 1);
    EXPECT_GT(player.transform().position().z, 5.0f);  // the trigger did not block
}

TEST_F(ControllerTest, CollidesWithDynamicBodiesWithoutPassingThrough) {
    Rigidbody& crate = DynamicBox("crate", {0, 0.5f, 2}, Vector3::one());
    crate.SetMass(1000.0f);
    CharacterController& player = Player({0, 0, 0});
    // Two metres of walking would put the centre at z = 2, inside the crate, whose near face
    // starts at z = 1.5.
    Walk(player, {0, 0, 4});
    Frames(30);
    EXPECT_LT(player.transform().position().z, 1.5f);
}

TEST_F(ControllerTest, DisabledControllerMovesFreelyAndCanBeTeleported) {
    StaticBox("wall", {0, 1, 2}, {20, 2, 1});
    CharacterController& player = Player({0, 0, 0});
    player.SetEnabled(false);
    // A single move across the wall, which fills z = 1.5 to 2.5. Landing exactly at z = 5 shows
    // that a disabled controller adds the displacement without sweeping.
    player.Move({0, 0, 5});
    EXPECT_TRUE(Near(player.transform().position(), {0, 0, 5}));
    EXPECT_FALSE(player.isGrounded());
    player.transform().SetPosition({0, 0, -3});
    player.SetEnabled(true);
    Walk(player, {0, 0, 3});
    Frames(60);
    EXPECT_LT(player.transform().position().z, 1.2f);  // the wall stops it again
}

// A jump from standing, as one combined move per frame or as the vertical move and the walk
// apart: the upward moves must not be snapped back to the ground.
TEST_F(ControllerTest, JumpRisesFromStandingWhetherWalkingOrNot) {
    struct Case {
        Vector3 walk;
        bool separateMoves;
    };
    const Case cases[] = {{Vector3::zero(), false}, {{0, 0, 3}, false}, {{0, 0, 3}, true}};
    float x = 0.0f;
    for (const Case& c : cases) {
        CharacterController& player = Player({x, 0, 0});
        // All cases share one scene, so each player gets its own lane, 5 m from the last.
        x += 5.0f;
        const float dt = 1.0f / 60.0f;
        float vertical = 0.0f;
        for (int i = 0; i < 30; ++i) {  // settle
            vertical -= 9.81f * dt;
            player.Move({0, vertical * dt, 0});
        }
        ASSERT_TRUE(player.isGrounded());
        // Replaces the fall speed built up while settling, about -4.9 m/s, which would otherwise
        // cancel the jump.
        vertical = 5.0f;  // v^2 / 2g: a 1.27 m jump
        float peak = 0.0f;
        for (int i = 0; i < 120; ++i) {
            vertical -= 9.81f * dt;
            if (c.separateMoves) {
                player.Move({0, vertical * dt, 0});
                // The first rise is only (5 - 0.16) / 60 = 0.08 m, so the ground is still close
                // below when this level move runs. Pulling the player down here would end the jump
                // in its first frame.
                player.Move(c.walk * dt);
            } else {
                player.Move(c.walk * dt + Vector3(0, vertical * dt, 0));
            }
            peak = std::max(peak, Feet(player));
        }
        // Gravity is applied before each move, so the stepped peak is about 1.23 m, slightly under
        // the 1.27 m of the formula.
        EXPECT_NEAR(peak, 1.2f, 0.15f) << "walk z " << c.walk.z << " separate " << c.separateMoves;
        EXPECT_NEAR(Feet(player), 0.0f, 0.05f);
        EXPECT_TRUE(player.isGrounded());
    }
}

TEST_F(ControllerTest, StaysGroundedWalkingDownAStepAndASlope) {
    StaticBox("step", {0, 0.125f, 0}, {4, 0.25f, 4});  // top at 0.25, down at z = 2
    GameObject& ramp = Object("ramp", {8, 3, 0});
    // The rotation is set before the collider is added, so the ramp is built in its final pose and
    // needs no extra step.
    ramp.transform().SetRotation(Quaternion::Euler(20, 0, 0));  // down towards +z
    ramp.AddComponent<BoxCollider>().SetSize({4, 0.2f, 12});
    for (float x : {0.0f, 8.0f}) {
        CharacterController& player = Player({x, x == 0.0f ? 0.3f : 3.2f, 0});
        Walker& walker = Walk(player, Vector3::zero());
        Frames(10);  // settle
        // Drops the frames of the initial fall, which are not grounded, so that the comparison
        // below covers the walk alone.
        walker.groundedFrames = walker.frames = 0;
        walker.walk = {0, 0, 3};
        // Three metres from z = 0 cross the step's edge at z = 2, or descend about 1.1 m on the
        // ramp. One airborne frame is enough to fail.
        Frames(60);
        EXPECT_EQ(walker.groundedFrames, walker.frames) << "x " << x;
    }
}

// A seated player: the capsule starts inside a car's box and is still held up by the ground.
TEST_F(ControllerTest, MoveStartingInsideABodyStillCollidesWithTheGround) {
    Rigidbody& car = DynamicBox("car", {0, 0.75f, 0}, {2, 1.5f, 4});
    car.SetMass(1200.0f);
    CharacterController& player = Player({0, 0.3f, 0});
    Walker& walker = Walk(player, Vector3::zero());
    Frames(120);
    EXPECT_GT(Feet(player), -0.05f);
    // The roof is at 1.5, so both standing on the ground and being lifted onto the car pass;
    // sinking or being thrown upwards does not.
    EXPECT_LT(Feet(player), 2.0f);
    EXPECT_GT(walker.groundedFrames, 0);
    EXPECT_TRUE(player.isGrounded());
}

TEST_F(ControllerTest, NonFiniteMovesAndSettingsAreRefused) {
    CharacterController& player = Player({0, 0.02f, 0});
    player.Move({0, -1, 0});
    const Vector3 before = player.transform().position();
    player.Move({kNaN, 0, 0});
    player.Move({0, kInf, 0});
    player.Move({0, 0, -kInf});
    // Zero tolerance: a refused move must leave the position untouched, not merely close.
    EXPECT_TRUE(Near(player.transform().position(), before, 0.0f));
    for (float bad : {kNaN, kInf, -1.0f}) {
        player.SetRadius(bad);
        player.SetHeight(bad);
        player.SetStepOffset(bad);
    }
    player.SetSlopeLimit(kNaN);
    // A finite angle out of range is clamped to 90, whereas the NaN before it is ignored.
    player.SetSlopeLimit(200.0f);
    EXPECT_FLOAT_EQ(player.radius, 0.4f);
    EXPECT_FLOAT_EQ(player.height, 2.0f);
    EXPECT_FLOAT_EQ(player.stepOffset, 0.3f);
    EXPECT_FLOAT_EQ(player.slopeLimit, 90.0f);
    // Huge but finite, so it is carried out and must still stop at the ground.
    player.Move({0, -1e30f, 0});
    EXPECT_NEAR(Feet(player), 0.0f, 0.05f);
}

}  // namespace
}  // namespace engine::testing
