#include <algorithm>
#include "physics_fixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;

// Remembers its body's velocity as the fixed step starts (before the solver runs).
class VelocityProbe : public Component {
    SANDBOX_COMPONENT(VelocityProbe, Component)

  public:
    Vector3 seen;
    void OnFixedUpdate() override { seen = GetComponent<Rigidbody>()->velocity(); }
};

class ContactTest : public PhysicsTest {
  protected:
    ContactTest() {
        ground.gameObject().SetTag("Floor");
        groundLog.label = "ground";
    }
    BoxCollider& ground = Ground();
    ContactLog& groundLog = ground.gameObject().AddComponent<ContactLog>();
};

TEST_F(ContactTest, BeginCarriesRelativeVelocityBeforeTheSolverAndTheFirstContact) {
    Rigidbody& ball = DynamicSphere("ball", {0.3f, 2.0f, 0});
    ContactLog& ballLog = ball.gameObject().AddComponent<ContactLog>();
    VelocityProbe& probe = ball.gameObject().AddComponent<VelocityProbe>();
    Vector3 impact;
    for (int i = 0; i < 100 && ballLog.begins.empty(); ++i) {
        Steps(1);
        impact = ballLog.begins.empty() ? probe.seen : impact;
    }
    ASSERT_EQ(ballLog.begins.size(), 1u);
    const Collision& hit = ballLog.begins.front();
    EXPECT_EQ(hit.gameObject, &ground.gameObject());
    EXPECT_EQ(hit.collider, &ground);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.tag(), "Floor");
    // Ground minus ball: the ball came down, so the ground approaches it from below.
    EXPECT_TRUE(Near(hit.relativeVelocity, -probe.seen, 1e-4f));
    EXPECT_GT(hit.relativeVelocity.y, 4.0f);
    ASSERT_GE(hit.contactCount(), 1);
    EXPECT_TRUE(Near(hit.GetContact(0).point, {0.3f, 0, 0}, 0.05f));
    EXPECT_TRUE(Near(hit.GetContact(0).normal, Vector3::up(), 1e-3f));
    EXPECT_EQ(hit.GetContact(0).thisCollider, ball.GetComponent<Collider>());

    // The ground hears the same contact from its side.
    ASSERT_EQ(groundLog.begins.size(), 1u);
    EXPECT_EQ(groundLog.begins.front().gameObject, &ball.gameObject());
    EXPECT_EQ(groundLog.begins.front().rigidbody, &ball);
    EXPECT_TRUE(Near(groundLog.begins.front().relativeVelocity, probe.seen, 1e-4f));
    EXPECT_TRUE(Near(groundLog.begins.front().GetContact(0).normal, Vector3::down(), 1e-3f));
    (void)impact;
}

TEST_F(ContactTest, StayWhileTouchingThenEndAfterParting) {
    Rigidbody& box = DynamicBox("box", {0, 0.5f, 0});
    ContactLog& log = box.gameObject().AddComponent<ContactLog>();
    Steps(5);
    EXPECT_EQ(log.Count("begin"), 1);
    EXPECT_EQ(log.Count("stay"), 4);
    box.transform().SetPosition({0, 5, 0});
    Steps(1);
    EXPECT_EQ(log.Count("end"), 1);
    EXPECT_EQ(groundLog.Count("end"), 1);
    Steps(3);
    EXPECT_EQ(log.calls.back(), "end:ground");
}

TEST_F(ContactTest, ChildColliderReportsToItsObjectAndToTheBodyObject) {
    GameObject& root = Object("vehicle", {0, 2, 0});
    GameObject& bumper = Object("bumper", {0, 2, 0}, 0, &root.transform());
    bumper.AddComponent<BoxCollider>();
    Rigidbody& body = root.AddComponent<Rigidbody>();
    ContactLog& rootLog = root.AddComponent<ContactLog>();
    ContactLog& bumperLog = bumper.AddComponent<ContactLog>();
    Steps(60);
    EXPECT_EQ(rootLog.Count("begin"), 1);
    EXPECT_EQ(bumperLog.Count("begin"), 1);
    // The object hit is the body's object, not the child that touched.
    ASSERT_EQ(groundLog.begins.size(), 1u);
    EXPECT_EQ(groundLog.begins.front().gameObject, &root);
    EXPECT_EQ(groundLog.begins.front().collider, bumper.GetComponent<Collider>());
    EXPECT_EQ(groundLog.begins.front().transform, &body.transform());
}

TEST_F(ContactTest, TriggerSeesABodyEnterStayAndLeave) {
    BoxCollider& zone = StaticBox("zone", {0, 3, 0}, {4, 1, 4});
    zone.SetTrigger(true);
    ContactLog& zoneLog = zone.gameObject().AddComponent<ContactLog>();
    world.SetGravity(Vector3::zero());
    Rigidbody& ball = DynamicSphere("ball", {0, 5, 0}, 0.25f);
    ContactLog& ballLog = ball.gameObject().AddComponent<ContactLog>();
    ball.SetVelocity({0, -5, 0});
    Steps(40);  // 4 m down: through the zone, not yet at the ground
    EXPECT_EQ(zoneLog.Count("enter"), 1);
    EXPECT_GE(zoneLog.Count("inside"), 5);
    EXPECT_EQ(zoneLog.Count("exit"), 1);
    EXPECT_EQ(ballLog.Count("enter"), 1);
    EXPECT_EQ(ballLog.Count("exit"), 1);
    EXPECT_EQ(zoneLog.calls.front(), "enter:ball");
    EXPECT_EQ(ballLog.calls.front(), "enter:zone");
    // A trigger never pushes.
    EXPECT_NEAR(ball.velocity().y, -5.0f, 1e-4f);
    EXPECT_EQ(ballLog.Count("begin"), 0);
}

TEST_F(ContactTest, OnlyPairsWithASimulatedBodyReportCollisions) {
    Rigidbody& platform = DynamicBox("platform", {0, 0.5f, 0});
    platform.SetKinematic(true);
    ContactLog& log = platform.gameObject().AddComponent<ContactLog>();
    Steps(10);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(groundLog.calls.empty());
}

TEST_F(ContactTest, IgnoringALayerPairEndsReportsForPairsAlreadyTouching) {
    Rigidbody& box = DynamicBox("box", {0, 0.5f, 0}, Vector3::one(), 9);
    ContactLog& log = box.gameObject().AddComponent<ContactLog>();
    Steps(3);
    ASSERT_EQ(log.Count("begin"), 1);
    world.IgnoreLayerCollision(0, 9);
    Steps(3);
    EXPECT_EQ(log.Count("end"), 1);
    EXPECT_EQ(log.calls.back(), "end:ground");
    Steps(20);
    EXPECT_LT(box.transform().position().y, 0.0f);  // falling through now
}

TEST_F(ContactTest, DisablingAColliderMidContactStopsItsReportsSilently) {
    Rigidbody& box = DynamicBox("box", {0, 0.5f, 0});
    ContactLog& log = box.gameObject().AddComponent<ContactLog>();
    Steps(3);
    box.GetComponent<Collider>()->SetEnabled(false);
    const size_t before = log.calls.size();
    Steps(3);
    EXPECT_EQ(log.calls.size(), before);
}

TEST_F(ContactTest, FastSmallBodyHitsAThinWallInsteadOfPassingThrough) {
    world.SetGravity(Vector3::zero());
    BoxCollider& wall = StaticBox("wall", {0, 5, 10}, {4, 4, 0.2f});
    ContactLog& wallLog = wall.gameObject().AddComponent<ContactLog>();
    Rigidbody& shot = DynamicSphere("shot", {0, 5, 0}, 0.05f);
    shot.AddForce({0, 0, 300}, ForceMode::VelocityChange);  // 6 m per step
    Steps(10);
    EXPECT_EQ(wallLog.Count("begin"), 1);
    EXPECT_LT(shot.transform().position().z, 10.0f);
}

// A shot fired from behind its own shooter: the pair told to ignore each other lets it pass
// through the shooter's capsule (a controller) and body, to hit the wall beyond; undoing the
// pair and destroying either side leave no trace.
TEST_F(ContactTest, APairThatIgnoresEachOtherNeverTouches) {
    world.SetGravity(Vector3::zero());
    BoxCollider& wall = StaticBox("wall", {0, 1, 20}, {4, 4, 0.2f});
    ContactLog& wallLog = wall.gameObject().AddComponent<ContactLog>();
    GameObject& shooter = Object("shooter", {0, 0, 5});
    CharacterController& capsule = shooter.AddComponent<CharacterController>();
    capsule.center = {0, 1, 0};
    ContactLog& shooterLog = shooter.AddComponent<ContactLog>();
    Rigidbody& limb = DynamicBox("limb", {0, 1, 8});
    limb.SetKinematic(true);
    Collider& limbCollider = *limb.GetComponent<Collider>();
    Rigidbody& shot = DynamicSphere("shot", {0, 1, 0}, 0.05f);
    Collider& shotCollider = *shot.GetComponent<Collider>();
    Physics::IgnoreCollision(shotCollider, capsule);
    Physics::IgnoreCollision(limbCollider, shotCollider);
    EXPECT_TRUE(Physics::GetIgnoreCollision(capsule, shotCollider));
    EXPECT_FALSE(Physics::GetIgnoreCollision(capsule, limbCollider));
    shot.AddForce({0, 0, 300}, ForceMode::VelocityChange);  // 6 m per step
    Steps(10);
    EXPECT_EQ(shooterLog.calls.size(), 0u);
    EXPECT_EQ(wallLog.Count("begin"), 1);

    // Undone, the same pair meets again.
    Physics::IgnoreCollision(shotCollider, capsule, false);
    EXPECT_FALSE(Physics::GetIgnoreCollision(shotCollider, capsule));
    shot.transform().SetPosition({0, 1, 0});
    shot.SetVelocity({0, 0, 300});
    Steps(3);
    EXPECT_GE(shooterLog.Count("begin"), 1);

    // A destroyed partner is forgotten: the survivor's sweeps read nothing dangling (the
    // sanitizer build would stop here).
    scene.DestroyImmediate(limb.gameObject());
    Physics::IgnoreCollision(shotCollider, capsule);
    shot.transform().SetPosition({0, 1, 0});
    shot.SetVelocity({0, 0, 300});
    const int wallHits = wallLog.Count("begin");
    Steps(10);
    EXPECT_EQ(wallLog.Count("begin"), wallHits + 1);
}

// A walker (a static capsule moved each frame) stepping away from a shot: the shot is stopped
// at its back and must still report the hit, not trail behind it unseen.
TEST_F(ContactTest, AFastShotHitsACapsuleThatMovesAwayFromIt) {
    world.SetGravity(Vector3::zero());
    GameObject& walker = Object("walker", {0, 1, 10});
    CapsuleCollider& body = walker.AddComponent<CapsuleCollider>();
    body.SetRadius(0.35f);
    body.SetHeight(1.8f);
    ContactLog& walkerLog = walker.AddComponent<ContactLog>();
    Rigidbody& shot = DynamicSphere("shot", {0, 1, 0}, 0.005f);
    shot.AddForce({0, 0, 80}, ForceMode::VelocityChange);
    for (int step = 0; step < 20 && walkerLog.Count("begin") == 0; ++step) {
        walker.transform().SetPosition(walker.transform().position() + Vector3(0, 0, 0.1f));
        Steps(1);
    }
    EXPECT_EQ(walkerLog.Count("begin"), 1);
}

// A car with a door zone rolls into a player standing inside the zone: the controller is
// pushed off the car every frame, and the zone must not see it leave and come back.
TEST_F(ContactTest, TriggerDoesNotFlickerWhileAControllerIsPushedOffItsBody) {
    StaticBox("ground", {0, -0.5f, 0}, {200, 1, 200});
    GameObject& car = Object("car", {0, 0.75f, 0});
    car.AddComponent<BoxCollider>().SetSize({2, 1.5f, 4});
    GameObject& door = Object("door", {1.5f, 0.75f, 0}, 0, &car.transform());
    BoxCollider& zone = door.AddComponent<BoxCollider>();
    zone.SetSize({3, 1.5f, 4});
    zone.SetTrigger(true);
    ContactLog& zoneLog = door.AddComponent<ContactLog>();
    Rigidbody& body = car.AddComponent<Rigidbody>();
    body.SetMass(1200.0f);
    GameObject& walker = Object("player", {1.45f, 0, 0}, 8);
    CharacterController& player = walker.AddComponent<CharacterController>();
    player.center = {0, 1, 0};
    player.SetRadius(0.4f);
    float vertical = 0.0f;
    for (int frame = 0; frame < 90; ++frame) {
        if (frame >= 10) {
            body.SetVelocity({1.5f, body.velocity().y, 0});  // the car pushes the player
        }
        vertical -= 9.81f / 60.0f;
        player.Move({0, vertical / 60.0f, 0});
        Frames(1);
    }
    EXPECT_GT(walker.transform().position().x, 2.5f);  // pushed along, still inside the zone
    EXPECT_EQ(std::count(zoneLog.calls.begin(), zoneLog.calls.end(), "enter:player"), 1);
    EXPECT_EQ(std::count(zoneLog.calls.begin(), zoneLog.calls.end(), "exit:player"), 0);
    EXPECT_NEAR(walker.transform().position().y, 0.0f, 0.05f);
}

// Destroys the other object the moment it touches.
class Crusher : public Component {
    SANDBOX_COMPONENT(Crusher, Component)

  public:
    void OnCollisionBegin(const Collision& c) override { scene().DestroyImmediate(*c.gameObject); }
};

TEST_F(ContactTest, CallbacksMayDestroyTheOtherObject) {
    ground.gameObject().AddComponent<Crusher>();
    DynamicSphere("a", {0, 0.6f, 0});
    DynamicSphere("b", {3, 0.6f, 0});
    // Touching b, which goes first: their contact, heard by nobody, is passed over safely
    // (the sanitizer build checks the memory).
    DynamicSphere("c", {3.99f, 0.6f, 0});
    Steps(10);
    EXPECT_EQ(scene.Find("a"), nullptr);
    EXPECT_EQ(scene.Find("b"), nullptr);
    EXPECT_EQ(scene.Find("c"), nullptr);
    EXPECT_EQ(world.colliderCount(), 1);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// A shot that comes near the ground in one step and would pass into it in the next is
// stopped at the surface, so its contact is reported on the face it entered by, not inside.
TEST_F(ContactTest, FastShotsReportTheirGroundContactOnTheSurfaceAtAnyAngle) {
    world.SetGravity(Vector3::zero());
    struct Shot {
        float speed;  // metres per second
        float drop;   // metres down per metre forward
    };
    for (const Shot shot : {Shot{20, 0.03f}, Shot{80, 0.03f}, Shot{80, 0.1f}, Shot{80, 1.0f},
                            Shot{150, 0.1f}, Shot{400, 0.03f}, Shot{400, 0.3f}}) {
        SCOPED_TRACE(::testing::Message() << shot.speed << " m/s, drop " << shot.drop);
        // The bullet template's shape: a 5 cm sphere scaled to 5 mm.
        GameObject& object = Object("shot", {0, 1.6f, -90});
        object.transform().SetLocalScale(Vector3(0.1f, 0.1f, 0.1f));
        object.AddComponent<SphereCollider>().SetRadius(0.05f);
        Rigidbody& body = object.AddComponent<Rigidbody>();
        ContactLog& log = object.AddComponent<ContactLog>();
        body.AddForce(Vector3(0, -shot.drop, 1).normalized() * shot.speed,
                      ForceMode::VelocityChange);
        for (int i = 0; i < 200 && log.begins.empty(); ++i) {
            Steps(1);
        }
        ASSERT_FALSE(log.begins.empty());
        const ContactPoint& contact = log.begins.front().GetContact(0);
        EXPECT_NEAR(contact.point.y, 0.0f, 0.002f);
        EXPECT_GT(contact.separation, -0.003f);
        scene.Destroy(object);
        Steps(1);
    }
}

}  // namespace
}  // namespace engine::testing
