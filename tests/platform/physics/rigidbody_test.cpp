/*
 * Drives rigid bodies through a physics world in fixed steps of 0.02 s and checks the poses and
 * velocities that come out. Bodies are built with the fixture's helpers, acted on through setters,
 * forces, direct field writes or their transforms, and then stepped, after which the result is
 * read back from the body or its transform. A check placed before the next step call pins down
 * what must act at once; one placed after it covers what may wait for the step. Many tests switch
 * gravity off first, so that the expected numbers come from the tested action alone.
 */
#include "physics_fixture.h"

namespace engine::testing {
namespace {

// Applies a force from its per-frame update once, when asked to.
class Pusher : public Component {
    SANDBOX_COMPONENT(Pusher, Component)

  public:
    Vector3 force;
    ForceMode mode = ForceMode::Force;
    bool armed = false;
    // Disarms itself after one call, so one arming gives exactly one AddForce. The object must
    // also carry a Rigidbody, since the lookup is dereferenced directly.
    void OnUpdate() override {
        if (armed) {
            GetComponent<Rigidbody>()->AddForce(force, mode);
            armed = false;
        }
    }
};

TEST_F(PhysicsTest, BodyFallsUnderGravityAndWritesItsPoseBack) {
    Rigidbody& body = DynamicSphere("ball", {0, 10, 0});
    // Each step adds to the velocity before moving, so n steps fall g * dt^2 * n(n+1)/2: 9.81 *
    // 0.0004 * 1275 = 5.003 m. That is the factor 1.02 (51/50) below.
    Steps(50);  // one second
    // Free fall: 0.5 g t^2 with semi-implicit Euler steps (a little more than exact).
    EXPECT_NEAR(body.transform().position().y, 10.0f - 0.5f * 9.81f * 1.02f, 0.05f);
    EXPECT_NEAR(body.velocity().y, -9.81f, 1e-3f);
    EXPECT_EQ(world.stepCount(), 50);
}

TEST_F(PhysicsTest, GravityChangeAppliesToBodiesAlreadyAtRest) {
    Ground();
    Rigidbody& resting = DynamicBox("box", {0, 0.5f, 0});
    Steps(200);
    // An assert, because a box that is still awake would make the rest of the test prove nothing
    // about waking.
    ASSERT_TRUE(resting.IsSleeping());
    world.SetGravity({0, 1.62f, 0});  // upward, so the sleeper must wake to notice
    // One second at 1.62 upward lifts the box by about 0.5 * 1.62 * 1.02 = 0.83 m, to roughly
    // 1.33, well past the limit of 1.0.
    Steps(50);
    EXPECT_GT(resting.transform().position().y, 1.0f);
    EXPECT_TRUE(Near(Physics::gravity(), {0, 1.62f, 0}));
}

TEST_F(PhysicsTest, ForceActsForOneFixedStepAndImpulseAtOnce) {
    world.SetGravity(Vector3::zero());
    Rigidbody& pushed = DynamicSphere("pushed", {0, 0, 0});
    Pusher& pusher = pushed.gameObject().AddComponent<Pusher>();
    Frames(1);

    pusher.force = {10, 0, 0};
    pusher.armed = true;
    Frames(1);  // the update adds the force after this frame's fixed step
    EXPECT_FLOAT_EQ(pushed.velocity().x, 0.0f);
    Steps(1);  // next fixed step: dv = F / m * dt
    EXPECT_NEAR(pushed.velocity().x, 10.0f * 0.02f, 1e-5f);
    // If the force were kept, three more steps would bring the speed to 0.8 instead of leaving it
    // at 0.2.
    Steps(3);  // cleared afterwards
    EXPECT_NEAR(pushed.velocity().x, 0.2f, 1e-5f);

    // Read back without a step in between, so the impulse must change the velocity inside the
    // call. The body has unit mass here, so 4 N s gives 4 m/s.
    pushed.AddForce({0, 4, 0}, ForceMode::Impulse);
    EXPECT_NEAR(pushed.velocity().y, 4.0f, 1e-5f);
    pushed.AddForce({0, 0, 3}, ForceMode::VelocityChange);
    EXPECT_NEAR(pushed.velocity().z, 3.0f, 1e-5f);
    // Unlike the two calls above, an acceleration waits for the step and is spread over it: 3 + 1
    // * 0.02 = 3.02.
    pushed.AddForce({0, 0, 1}, ForceMode::Acceleration);
    Steps(1);
    EXPECT_NEAR(pushed.velocity().z, 3.02f, 1e-5f);
}

TEST_F(PhysicsTest, MassScalesForcesButNotAccelerations) {
    world.SetGravity(Vector3::zero());
    Rigidbody& heavy = DynamicSphere("heavy", {0, 0, 0});
    heavy.SetMass(4.0f);
    // Without a mode argument this must act as a plain force: 8 / 4 * 0.02 = 0.04 after one step.
    // The impulse below is divided by the mass only, 4 / 4 = 1.
    heavy.AddForce({8, 0, 0});
    heavy.AddForce({0, 0, 4}, ForceMode::Impulse);
    Steps(1);
    EXPECT_NEAR(heavy.velocity().x, 8.0f / 4.0f * 0.02f, 1e-5f);
    EXPECT_NEAR(heavy.velocity().z, 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndSwitchesBack) {
    Rigidbody& body = DynamicBox("platform", {0, 5, 0});
    body.SetKinematic(true);
    Steps(10);
    EXPECT_TRUE(Near(body.transform().position(), {0, 5, 0}));  // no gravity while kinematic

    body.transform().SetPosition({1, 5, 0});
    Steps(1);
    EXPECT_NEAR(body.velocity().x, 1.0f / 0.02f, 1e-2f);  // measured from the move
    const Vector3 placed = body.transform().position();
    // No transform write this time, so the 50 m/s measured above must not carry the body on; it
    // would travel another metre in this step.
    Steps(1);
    EXPECT_TRUE(Near(body.transform().position(), placed));

    body.SetKinematic(false);
    Steps(10);
    EXPECT_LT(body.transform().position().y, 5.0f);
    EXPECT_LT(body.velocity().y, 0.0f);
}

// A ragdoll is let go and shoved in the same frame: the impulse must land on the body that
// has just become dynamic, through its centre of mass (no spin), even off its transform.
TEST_F(PhysicsTest, ImpulseRightAfterTurningDynamicIsCentralAndActsAtOnce) {
    world.SetGravity(Vector3::zero());
    Rigidbody& body = DynamicBox("hip", {0, 1, 0});
    // Lifts the shape, and with it the centre of mass, half a metre above the transform's origin.
    // An impulse applied at the origin would then have a lever arm and spin the body.
    body.GetComponent<BoxCollider>()->SetCenter({0, 0.5f, 0});
    body.SetMass(4.0f);
    body.SetKinematic(true);
    Steps(2);
    body.SetKinematic(false);
    // No step runs after the switch, so the body must already count as dynamic, with its mass of
    // 4: 8 / 4 = 2 and -4 / 4 = -1.
    body.AddForce({8, 0, -4}, ForceMode::Impulse);
    EXPECT_TRUE(Near(body.velocity(), {2, 0, -1}));
    Steps(5);
    EXPECT_TRUE(Near(body.velocity(), {2, 0, -1}));
    EXPECT_TRUE(Near(body.angularVelocity(), Vector3::zero()));
    // Five steps are 0.1 s, so (2, 0, -1) m/s moves the body by (0.2, 0, -0.1).
    EXPECT_TRUE(Near(body.transform().position(), {0.2f, 1, -0.1f}));
    EXPECT_NEAR(Quaternion::Angle(body.transform().rotation(), Quaternion::identity()), 0.0f,
                0.01f);

    body.SetKinematic(true);  // and back: a kinematic body keeps no velocity
    EXPECT_TRUE(Near(body.velocity(), Vector3::zero()));
    // An impulse on a kinematic body has to be dropped, not saved up; the position after two steps
    // shows it.
    body.AddForce({8, 0, 0}, ForceMode::Impulse);
    Steps(2);
    EXPECT_TRUE(Near(body.transform().position(), {0.2f, 1, -0.1f}));
}

TEST_F(PhysicsTest, KinematicFieldWrittenDirectlyIsTakenAtTheNextStep) {
    Rigidbody& body = DynamicBox("box", {0, 5, 0});
    // Goes round SetKinematic, so the world has to notice the changed field by itself. A body
    // still dynamic would drop about 0.22 m in the ten steps.
    body.isKinematic = true;
    Steps(10);
    EXPECT_TRUE(Near(body.transform().position(), {0, 5, 0}));
}

TEST_F(PhysicsTest, KinematicBodyPushesDynamicBodies) {
    world.SetGravity(Vector3::zero());
    Rigidbody& pusher = DynamicBox("pusher", {0, 0, 0});
    pusher.SetKinematic(true);
    Rigidbody& box = DynamicBox("box", {1.2f, 0, 0});
    // The pusher's front face goes from x = 0.5 to 1.5 while the box's near face starts at 0.7, so
    // contact comes after a few moves. Each small move gets its own step, so the box meets a
    // moving face and not one large jump.
    for (int i = 0; i < 20; ++i) {
        pusher.transform().Translate({0.05f, 0, 0}, Space::World);
        Steps(1);
    }
    EXPECT_GT(box.transform().position().x, 1.5f);
}

TEST_F(PhysicsTest, TransformWriteTeleportsADynamicBodyKeepingItsVelocity) {
    world.SetGravity(Vector3::zero());
    Rigidbody& body = DynamicSphere("ball", {0, 0, 0});
    body.SetVelocity({1, 0, 0});
    Steps(1);
    // The jump must not be read as motion, as it is for a kinematic body; that would give about
    // 500 m/s. The next step just adds 1 * 0.02 to the new place, hence 10.02.
    body.transform().SetPosition({10, 0, 0});
    Steps(1);
    EXPECT_TRUE(Near(body.transform().position(), {10.02f, 0, 0}));
    EXPECT_TRUE(Near(body.velocity(), {1, 0, 0}));
}

TEST_F(PhysicsTest, ChildCollidersMoveWithTheirParentBody) {
    Ground();
    GameObject& root = Object("cart", {0, 3, 0});
    GameObject& wheel = Object("child", {2, 3, 0}, 0, &root.transform());
    wheel.AddComponent<SphereCollider>().SetRadius(0.5f);
    // The body comes after the child's collider, so adding it must claim colliders already below
    // it. The next line checks this before any step.
    Rigidbody& body = root.AddComponent<Rigidbody>();
    EXPECT_EQ(wheel.GetComponent<Collider>()->attachedRigidbody(), &body);
    Steps(100);
    // The child sphere is the only shape: the body rests on it.
    EXPECT_NEAR(wheel.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(wheel.transform().localPosition().x, 2.0f, 1e-3f);
    // The centre of mass follows the child sphere, 2 m to the side of the root. It lies straight
    // above the contact point, so the body does not tip over.
    EXPECT_NEAR(body.worldCenterOfMass().x, 2.0f, 1e-3f);
}

TEST_F(PhysicsTest, ColliderParentedUnderABodyJoinsIt) {
    world.SetGravity(Vector3::zero());
    Rigidbody& cart = DynamicBox("cart", {0, 0, 0});
    BoxCollider& crate = StaticBox("crate", {0, 2, 0}, {1, 1, 1});
    EXPECT_EQ(crate.attachedRigidbody(), nullptr);
    crate.transform().SetParent(&cart.transform());
    cart.SetVelocity({1, 0, 0});
    // Joining and leaving a body are checked only after steps have run. The cart covers 0.2 m
    // here, enough to show that the crate travels with it.
    Steps(10);
    EXPECT_EQ(crate.attachedRigidbody(), &cart);
    EXPECT_NEAR(crate.transform().position().x, cart.transform().position().x, 1e-4f);
    EXPECT_GT(crate.transform().position().x, 0.1f);
    crate.transform().SetParent(nullptr);
    Steps(2);
    EXPECT_EQ(crate.attachedRigidbody(), nullptr);
}

TEST_F(PhysicsTest, CenterOfMassIsSettableAtRunTime) {
    world.SetGravity(Vector3::zero());
    Rigidbody& body = DynamicBox("bar", {0, 0, 0}, {4, 0.2f, 0.2f});
    EXPECT_TRUE(Near(body.centerOfMass(), Vector3::zero()));
    // No step runs until both pushes are done, so the body stays in place and the world points
    // below keep their exact distance from this centre: 0 for the first, 1 m for the second.
    body.SetCenterOfMass({1, 0, 0});
    EXPECT_TRUE(Near(body.worldCenterOfMass(), {1, 0, 0}));
    // A push through the centre of mass does not turn the body.
    body.AddForceAtPosition({0, 10, 0}, {1, 0, 0}, ForceMode::Impulse);
    EXPECT_TRUE(Near(body.angularVelocity(), Vector3::zero(), 1e-4f));
    // One off-centre turns it about z.
    body.AddForceAtPosition({0, 10, 0}, {2, 0, 0}, ForceMode::Impulse);
    EXPECT_GT(std::fabs(body.angularVelocity().z), 0.1f);
    // The chosen centre must survive a step; one worked out again from the collider would be back
    // at zero.
    Steps(1);
    EXPECT_TRUE(Near(body.centerOfMass(), {1, 0, 0}));
}

TEST_F(PhysicsTest, TriggersDoNotMoveTheCenterOfMassOfASolidBody) {
    GameObject& car = Object("car", {0, 0, 0});
    car.AddComponent<BoxCollider>().SetSize({2, 1, 4});
    GameObject& door = Object("door", {3, 0, 0}, 0, &car.transform());
    door.AddComponent<SphereCollider>().SetRadius(2.0f);
    // If this sphere counted as solid, its volume at x = 3 would pull the centre of mass away from
    // the car's origin.
    door.GetComponent<SphereCollider>()->SetTrigger(true);
    Rigidbody& body = car.AddComponent<Rigidbody>();
    EXPECT_TRUE(Near(body.centerOfMass(), Vector3::zero()));
}

// Cars lower their centre of mass below their thinnest half extent; the anti-tunnelling
// sweep must not mistake the ground they stand on for something they are passing through.
TEST_F(PhysicsTest, FastBodyWithALowCenterOfMassIsNotHeldBackByTheGround) {
    Ground().friction = 0.0f;
    GameObject& car = Object("car", {0, 0.5f, 0});
    BoxCollider& box = car.AddComponent<BoxCollider>();
    box.SetSize({2, 1, 4});
    // Both surfaces are frictionless, so any speed lost below comes from the handling of contacts
    // or fast motion.
    box.friction = 0.0f;
    Rigidbody& body = car.AddComponent<Rigidbody>();
    body.SetCenterOfMass({0, -0.4f, 0});  // 0.1 m above the ground
    Steps(5);
    // At 30 m/s the car moves 0.6 m a step, more than its half height of 0.5. Free sliding covers
    // about 30 m in the second, so the 27 m limit leaves some slack.
    body.SetVelocity({0, 0, 30});
    Steps(50);  // one second
    EXPECT_GT(car.transform().position().z, 27.0f);
    EXPECT_GT(body.velocity().z, 29.0f);
}

// A solid box with a large trigger hanging off one side, as a car with its door zone.
TEST_F(PhysicsTest, TriggersAddNoMassInertiaOrCenterOfMass) {
    Ground();
    GameObject& car = Object("car", {0, 0.5f, 0});
    car.AddComponent<BoxCollider>().SetSize({2, 1, 4});
    GameObject& door = Object("door", {3, 0.5f, 0}, 0, &car.transform());
    BoxCollider& zone = door.AddComponent<BoxCollider>();
    // The zone spans x from 1 to 5 and y from -1 to 2, so it reaches into the ground. Treated as
    // solid it would push the car up; counted as mass it would tip it.
    zone.SetSize({4, 3, 4});
    zone.SetTrigger(true);
    Rigidbody& body = car.AddComponent<Rigidbody>();
    body.SetMass(1000.0f);
    EXPECT_TRUE(Near(body.centerOfMass(), Vector3::zero()));
    Steps(300);  // parked for six seconds
    EXPECT_LT(std::fabs(car.transform().eulerAngles().z - 0.0f), 1.0f);
    EXPECT_NEAR(car.transform().position().x, 0.0f, 0.01f);
    // The same box without the trigger turns the same under the same off-centre push.
    Rigidbody& plain = DynamicBox("plain", {20, 0.5f, 0}, {2, 1, 4});
    plain.SetMass(1000.0f);
    world.SetGravity(Vector3::zero());
    for (Rigidbody* r : {&body, &plain}) {
        // The point is taken from each body's own centre of mass, giving both the same 1 m lever
        // arm wherever they stand. The impulse acts at once, so the spins can be compared without
        // a step.
        r->AddForceAtPosition({0, 1000, 0}, r->worldCenterOfMass() + Vector3(1, 0, 0),
                              ForceMode::Impulse);
    }
    EXPECT_NEAR(body.angularVelocity().z, plain.angularVelocity().z, 1e-4f);
    // Guards the comparison above, which two bodies that never turned would also pass.
    EXPECT_NE(plain.angularVelocity().z, 0.0f);
}

// A body whose only collider is a trigger keeps a unit-like inertia and its own origin.
TEST_F(PhysicsTest, BodyWithOnlyATriggerKeepsDefaultMassProperties) {
    world.SetGravity(Vector3::zero());
    GameObject& holder = Object("holder", {0, 0, 0});
    GameObject& zone = Object("zone", {0, 0, 0}, 0, &holder.transform());
    SphereCollider& sphere = zone.AddComponent<SphereCollider>();
    sphere.SetRadius(3.0f);
    sphere.SetTrigger(true);
    Rigidbody& body = holder.AddComponent<Rigidbody>();
    // A push along y, 1 m out on x, turns the body about z. A body without usable inertia would
    // show a spin that is zero or not finite.
    body.AddForceAtPosition({0, 1, 0}, {1, 0, 0}, ForceMode::Impulse);
    EXPECT_TRUE(body.angularVelocity().IsFinite());
    EXPECT_GT(std::fabs(body.angularVelocity().z), 0.0f);
}

TEST_F(PhysicsTest, ConstraintsFreezeChosenAxes) {
    Rigidbody& body = DynamicSphere("ball", {0, 5, 0});
    // Gravity stays on in this test, so only the constraint holds the height at 5. The spin set
    // afterwards must not get past the frozen rotation either.
    body.SetConstraints(RigidbodyConstraints::FreezePositionY |
                        RigidbodyConstraints::FreezeRotation);
    body.SetVelocity({1, 0, 0});
    body.SetAngularVelocity({0, 3, 0});
    Steps(10);
    EXPECT_NEAR(body.transform().position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(body.transform().position().x, 0.2f, 1e-3f);
    EXPECT_TRUE(body.transform().rotation() == Quaternion::identity());
}

TEST_F(PhysicsTest, SleepAndWake) {
    Ground();
    Rigidbody& box = DynamicBox("box", {0, 0.5f, 0});
    Steps(200);
    EXPECT_TRUE(box.IsSleeping());
    box.WakeUp();
    EXPECT_FALSE(box.IsSleeping());
    box.canSleep = false;
    // Longer than the 200 steps that put the box to sleep before, so staying awake is due to
    // canSleep.
    Steps(300);
    EXPECT_FALSE(box.IsSleeping());
}

TEST_F(PhysicsTest, LayerMatrixLetsIgnoredLayersPassThrough) {
    StaticBox("floor", {0, -0.5f, 0}, {20, 1, 20}, 8);
    Rigidbody& ghost = DynamicSphere("ghost", {0, 2, 0}, 0.5f, 9);
    Rigidbody& solid = DynamicSphere("solid", {3, 2, 0}, 0.5f, 10);
    world.IgnoreLayerCollision(8, 9);
    // Asked with the layers swapped, since the ignore flag has to hold in both directions.
    EXPECT_TRUE(world.GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(world.CollisionMask(8).Contains(9));
    world.IgnoreLayerCollision(-1, 8);  // out of range: refused
    world.IgnoreLayerCollision(8, 32);
    EXPECT_FALSE(world.GetIgnoreLayerCollision(8, 10));
    // In two seconds the ghost falls nearly 20 m, far below the floor, while the solid sphere
    // stops with its centre one radius above the floor's top at y = 0.
    Steps(100);
    EXPECT_LT(ghost.transform().position().y, -5.0f);
    EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, NonFiniteInputLeavesBodyStateIntact) {
    world.SetGravity(Vector3::zero());
    Rigidbody& body = DynamicSphere("ball", {0, 0, 0});
    body.SetVelocity({1, 2, 3});
    // The bad value sits on a different axis each time, so a check of one component alone would
    // not pass.
    const Vector3 bad[] = {{kNaN, 0, 0}, {0, kInf, 0}, {0, 0, -kInf}};
    for (const Vector3& v : bad) {
        body.SetVelocity(v);
        body.SetAngularVelocity(v);
        body.AddForce(v);
        body.AddForce(v, ForceMode::Impulse);
        body.AddTorque(v);
        // The force is valid here and only the point is bad; the whole call must be dropped, or
        // the velocity would change.
        body.AddForceAtPosition({1, 0, 0}, v);
        body.SetCenterOfMass(v);
        body.MovePosition(v);
        world.SetGravity(v);
    }
    for (float f : {kNaN, kInf, -kInf, 0.0f, -1.0f}) {
        body.SetMass(f);
        // Zero is a bad mass but a legal drag, so NaN takes its place here; the other four values
        // are passed on as they are.
        body.SetDrag(f < 0 || !std::isfinite(f) ? f : kNaN);
        body.SetAngularDrag(f < 0 || !std::isfinite(f) ? f : kNaN);
    }
    body.MoveRotation(Quaternion(kNaN, 0, 0, 1));
    // A single accepted NaN would spread through the body's state in these steps. Untouched, (1,
    // 2, 3) m/s over 0.1 s ends at (0.1, 0.2, 0.3).
    Steps(5);
    EXPECT_TRUE(Near(body.velocity(), {1, 2, 3}));
    EXPECT_TRUE(Near(body.transform().position(), Vector3(1, 2, 3) * 0.1f));
    EXPECT_FLOAT_EQ(body.mass, 1.0f);
    EXPECT_TRUE(Near(world.gravity(), Vector3::zero()));
    EXPECT_TRUE(body.transform().rotation() == Quaternion::identity());
}

TEST_F(PhysicsTest, ComponentsWithoutAWorldDoNothing) {
    Scene bare;
    GameObject& object = bare.CreateObject("ball");
    object.AddComponent<SphereCollider>();
    Rigidbody& body = object.AddComponent<Rigidbody>();
    bare.Run(10);
    EXPECT_FALSE(body.inWorld());
    EXPECT_TRUE(Near(object.transform().position(), Vector3::zero()));
    // The ray runs straight through the sphere's place at the origin, so a miss shows that its
    // collider was never taken in.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down()));
}

}  // namespace
}  // namespace engine::testing
