/*
 * Loads each car template into a small physics world and measures the result: child order and
 * names, parked stance, acceleration, lights, collider coverage, and how a seated figure fits the
 * cabin. The fixture builds the ground and systems once per test, and tests then spawn cars from
 * template files and read their components. The pedal input is static state shared by all cars, so
 * it is reset before and after each test. Positions are mostly converted into the car's own frame,
 * so the checks do not depend on where a car stands.
 */
#include <cstdio>
#include <set>

#include "content/register_content.h"
#include "platform/animation/animation.h"
#include "platform/animation/animation_clip.h"
#include "platform/animation/humanoid.h"
#include "platform/audio/audio.h"
#include "platform/core/assets.h"
#include "platform/render/light.h"
#include "player/input_system.h"
#include "tests/world/world_fixture.h"
#include "vehicles/automatic_brakes.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_door.h"
#include "vehicles/vehicle_model.h"

namespace world_test {
namespace {

using Dravik::CarController::CarController;
using Drive = Dravik::InputSystem::InputSystem;

// The dial pad's car templates on a flat ground with every engine service they use.
class CarTemplatesTest : public WorldTest {
  protected:
    // Component types and game content are registered before any template is loaded. The ground
    // box is 1 m thick and centred at y = -0.5, which puts its top face at y = 0, the level the
    // spawn heights are measured from.
    CarTemplatesTest() {
        RegisterAnimationComponents();
        RegisterAudioComponents();
        content::RegisterContent();
        scene.AddSystem<AnimationSystem>();
        scene.AddSystem<AudioMixer>();
        Drive::ResetToInitialValues();
        GameObject& ground = Object("Ground", {0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({1200, 1, 1200});
    }
    // The input values outlive the fixture, so a test that ends early with the pedal down must not
    // pass it on to the next one.
    ~CarTemplatesTest() override { Drive::ResetToInitialValues(); }

    // Throws instead of using an ASSERT macro, because those macros need a function returning
    // void. The scene holds the car. A test that reuses the same spot must destroy it first.
    GameObject& Spawn(const std::string& file, const Vector3& at) {
        std::shared_ptr<Template> car = Template::FromFile(file);
        if (!car) {
            throw std::runtime_error("cannot load " + file);
        }
        return *car->Instantiate(scene, at, Quaternion::identity());
    }
};

// Each entry is the middle of a file name: "taxi" gives "templates/car_taxi.json". The plain car
// and the van are not listed here, so tests that need them add their files themselves.
const std::vector<std::string> kKinds = {"sedan",  "hatchback", "sports", "taxi",
                                         "pickup", "truck",     "police", "muscle"};

TEST_F(CarTemplatesTest, EachKindIsACarTheDoorHandlersCanEnter) {
    std::set<std::string> names;
    for (const std::string& kind : kKinds) {
        SCOPED_TRACE(kind);
        GameObject& car = Spawn("templates/car_" + kind + ".json", {0, 1, 0});
        names.insert(car.name());
        EXPECT_TRUE(car.CompareTag("Car"));
        const Transform& root = car.transform();
        // Seat and door are looked up by child index, so the order of children in the template
        // matters. Inserting a child ahead of them breaks this even if the names stay right.
        EXPECT_EQ(root.GetChild(0)->gameObject().name(), "Seat");
        GameObject& door = root.GetChild(CarDoor::kRightDoorChild)->gameObject();
        EXPECT_EQ(door.name(), "RightDoor");
        // Compares addresses: the controller must refer to the door component on this very child,
        // not just to some door.
        EXPECT_EQ(car.GetComponent<CarController>()->carDoor.get(), door.GetComponent<CarDoor>());
        const Vector3 collider = car.GetComponent<BoxCollider>()->size;
        const Bounds body =
            root.Find("Body")->gameObject().GetComponent<MeshFilter>()->sharedMesh->bounds();
        // The bumpers stand a little proud of the box, the mirrors further.
        EXPECT_NEAR(body.size().z, collider.z, 0.2f) << "the body is as long as the box";
        EXPECT_NEAR(body.size().x, collider.x, 0.35f) << "and as wide";
        // The next kind spawns at the same point, so this car has to be gone first.
        scene.DestroyImmediate(car);
    }
    // A set drops duplicates, so two templates sharing a display name would leave fewer entries
    // than kinds.
    EXPECT_EQ(names.size(), kKinds.size());
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
}

TEST_F(CarTemplatesTest, EachKindParksLevelAndDrivesWithItsOwnPace) {
    std::set<int> timesTo15;  // tenths of a second from rest to 15 m/s
    // Cars start at x = -300 and move 80 m along for each kind, so the eighth stands at x = 260,
    // well inside the ground's 600 m half width. Starting at z = -450 leaves 1050 m of ground
    // towards +z for the run.
    float x = -300.0f;
    for (const std::string& kind : kKinds) {
        SCOPED_TRACE(kind);
        GameObject& car = Spawn("templates/car_" + kind + ".json", {x, 1.2f, -450});
        x += 80.0f;
        // The car is dropped from slightly above the ground and needs this second to settle on its
        // wheels before its speed and tilt mean anything.
        Seconds(1.0f);
        Rigidbody& body = *car.GetComponent<Rigidbody>();
        EXPECT_LT(body.velocity().magnitude(), 0.2f) << "parked";
        EXPECT_GT(car.transform().up().y, 0.99f) << "level on its wheels";
        // Nobody gets in during this test, so it switches the car from parked to driven by hand:
        // automatic brakes off, controller on.
        car.GetComponent<AutomaticBrakes>()->SetEnabled(false);
        car.GetComponent<CarController>()->SetEnabled(true);
        Drive::Accelerator = 1.0f;
        float top = 0.0f;
        int framesTo15 = -1;
        // Runs the full 720 frames, 12 s, even once 15 m/s is reached, because the same loop also
        // records the top speed.
        for (int frame = 1; frame <= 12 * 60; ++frame) {
            Frames(1);
            top = std::max(top, body.velocity().magnitude());
            // The best speed so far first reaches 15 in the same frame as the current speed does,
            // so testing `top` is enough. The -1 check keeps the first such frame; if it never
            // comes, -1 stays and the check below fails.
            if (framesTo15 < 0 && top >= 15.0f) {
                framesTo15 = frame;
            }
        }
        // The pedal is shared, so it is released before the next car spawns and has to pass the
        // parked check.
        Drive::Accelerator = 0.0f;
        std::printf("%-9s 0-15 m/s in %.2f s, top %.1f m/s\n", kind.c_str(), framesTo15 * kFrame,
                    top);
        EXPECT_GT(framesTo15, 0);
        EXPECT_GT(top, 20.0f);
        EXPECT_GT(car.transform().up().y, 0.95f) << "still on its wheels";
        // Integer division groups frames into tenths of a second: frames 198 to 203 all give 33,
        // and 204 gives 34. Differences smaller than that may count as the same pace.
        timesTo15.insert(framesTo15 / 6);
        car.GetComponent<CarController>()->SetEnabled(false);
        scene.DestroyImmediate(car);
    }
    // Eight kinds need only six distinct times, which leaves room for a couple of them to land in
    // the same tenth.
    EXPECT_GE(timesTo15.size(), 6u) << "their tunings differ";
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
}

TEST_F(CarTemplatesTest, ThePoliceLightsFlickerAndTheTaxiSignGlows) {
    GameObject& police = Spawn("templates/car_police.json", {0, 1, 0});
    GameObject& taxi = Spawn("templates/car_taxi.json", {10, 1, 0});
    Light& red = *police.transform().Find("LightBarRed")->gameObject().GetComponent<Light>();
    MeshRenderer& sign =
        *taxi.transform().Find("TaxiSign")->gameObject().GetComponent<MeshRenderer>();
    std::set<int> intensities;
    float brightest = 0.0f;
    // 120 frames are 2 s, time for about 13 changes at one every 0.15 s. Asking for 8 distinct
    // values allows for some that repeat once cut to hundredths.
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        intensities.insert(static_cast<int>(red.intensity * 100.0f));
        // Keeps the maximum over the run, so a sign whose glow varies passes as long as its red
        // channel exceeds 0.5 at some point.
        brightest = std::max(brightest, sign.material()->GetColor("_EmissionColor").r);
    }
    EXPECT_GE(intensities.size(), 8u) << "a new intensity every 0.15 s";
    EXPECT_GT(brightest, 0.5f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
}

// A shot at the cabin hits the car: from above onto the roof, and across at window height,
// where the body's box alone stops short.
TEST_F(CarTemplatesTest, TheCollidersCoverTheCabin) {
    std::vector<std::string> files = {"templates/car.json", "templates/car_van.json"};
    for (const std::string& kind : kKinds) {
        files.push_back("templates/car_" + kind + ".json");
    }
    float x = 0.0f;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        GameObject& car = Spawn(file, {x, 1, 0});
        // These cars stay in the scene. The 10 m spacing keeps them apart, as the sideways ray
        // only reaches 3 m to either side of its own car's centre line.
        x += 10.0f;
        Frames(1);
        const Transform& root = car.transform();
        const CarShape& shape = car.GetComponent<VehicleModel>()->shape;
        // The average of the four cabin and roof ends gives a point along the car that lies under
        // the roof whatever the slope of the front and rear glass.
        const float middle =
            (shape.cabinFront + shape.cabinRear + shape.roofFront + shape.roofRear) * 0.25f;
        const Rigidbody* body = car.GetComponent<Rigidbody>();
        RaycastHit hit;
        // Start point and direction both go through the car's transform, so the distance holds
        // even if the car has dropped or tilted a little. Starting 2 m over the roof, a ray that
        // reaches it travels 2 m.
        ASSERT_TRUE(Physics::Raycast(root.TransformPoint({0, shape.roof + 2, middle}), -root.up(),
                                     hit, 5.0f, LayerMask::All(), QueryTriggers::Ignore));
        // Checks that the ray met this car's body; the ground has no rigidbody.
        EXPECT_EQ(hit.rigidbody, body);
        EXPECT_NEAR(hit.distance, 2.0f, 0.05f) << "stopped by the roof";
        // Half way between the waist line and the roof, the height of the side windows.
        const float windows = (shape.waist + shape.roof) * 0.5f;
        ASSERT_TRUE(Physics::Raycast(root.TransformPoint({3, windows, middle}), -root.right(), hit,
                                     6.0f, LayerMask::All(), QueryTriggers::Ignore));
        EXPECT_EQ(hit.rigidbody, body);
        // The ray starts 3 m out from the centre line and the side is half a width out, so a car
        // 1.8 m wide should stop it after 2.1 m.
        EXPECT_NEAR(hit.distance, 3.0f - shape.width * 0.5f, 0.12f) << "stopped by the side";
    }
}

// The distance along the ray from `origin` in direction `along` (unit) to the nearest triangle
// of `mesh` (in the same frame), or a large number when it hits none.
float DistanceToMesh(const Mesh& mesh, const Vector3& origin, const Vector3& along) {
    // The Möller-Trumbore test, run on each triangle: u and v place the hit within the triangle
    // and `distance` is how far along the ray it lies. With a at the origin, ab = (1,0,0), ac =
    // (0,0,1) and a ray down from (0.25,1,0.25), det is -1, u and v are 0.25 and the distance is
    // 1.
    float nearest = 1e9f;
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        const Vector3 a = mesh.vertices[mesh.triangles[i]];
        const Vector3 ab = mesh.vertices[mesh.triangles[i + 1]] - a;
        const Vector3 ac = mesh.vertices[mesh.triangles[i + 2]] - a;
        const Vector3 p = Vector3::Cross(along, ac);
        const float det = Vector3::Dot(ab, p);
        // A determinant near zero means the ray runs parallel to the triangle or the triangle has
        // no area; dividing by it would give meaningless values. Either sign is accepted
        // otherwise, so triangles count from both sides.
        if (std::fabs(det) < 1e-9f) {
            continue;
        }
        const Vector3 t = origin - a;
        const float u = Vector3::Dot(t, p) / det;
        const Vector3 q = Vector3::Cross(t, ab);
        const float v = Vector3::Dot(along, q) / det;
        const float distance = Vector3::Dot(ac, q) / det;
        // The last condition drops triangles behind the origin.
        if (u >= 0 && v >= 0 && u + v <= 1 && distance > 0) {
            nearest = std::min(nearest, distance);
        }
    }
    return nearest;
}

// The figure the entering clip seats at each car's seat mount: its thighs rest on the driver's
// seat (neither sunk into it nor floating over it) and its head and shoulders stay inside the
// cabin, under the roof and clear of the glass; every seat stands inside the cabin too.
TEST_F(CarTemplatesTest, TheSeatedDriverRestsOnTheSeatInsideTheCabin) {
    using engine::Humanoid::Bone;
    constexpr float kThighRadius = 0.075f;  // the figure's thigh half way to the knee, metres
    std::vector<std::string> files = {"templates/car.json", "templates/car_van.json"};
    for (const std::string& kind : kKinds) {
        files.push_back("templates/car_" + kind + ".json");
    }
    const auto clip = AssetLibrary<AnimationClip>::Find("Entering Car (1)");
    ASSERT_TRUE(clip);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        GameObject& car = Spawn(file, {0, 1, 0});
        const Transform& root = car.transform();
        const Transform& mount = *root.GetChild(0);
        GameObject& driver = engine::Humanoid::Build(scene, "Driver");
        driver.transform().SetPositionAndRotation(mount.position(), mount.rotation());
        // Sampling at the clip's full length gives its final pose, the seated one. No frame runs
        // afterwards, so neither physics nor animation moves the figure or the car before the
        // measurements.
        clip->SampleOnto(driver, clip->length());
        auto bone = [&](Bone which) {
            return driver.transform().Find(engine::Humanoid::BonePath(which));
        };
        // The body mesh and the cabin shape are measured in the car's frame, so bone positions are
        // brought into it too.
        auto local = [&](const Vector3& world) { return root.InverseTransformPoint(world); };
        const auto& model = *car.GetComponent<VehicleModel>();
        const Mesh& body = *model.Body->sharedMesh;
        for (Bone thigh : {Bone::LeftThigh, Bone::RightThigh}) {
            const Vector3 hip = local(bone(thigh)->position());
            // Relies on the enumeration listing the bone at the knee directly after each thigh.
            const Vector3 knee = local(bone(static_cast<Bone>(thigh + 1))->position());
            // Casts down from the middle of the thigh. A resting leg has its centre one thigh
            // radius above the cushion, so gaps from 0.05 to 0.1 m pass; a miss returns 1e9 and
            // fails.
            const float gap = DistanceToMesh(body, (hip + knee) * 0.5f, Vector3(0, -1, 0));
            EXPECT_NEAR(gap, kThighRadius, 0.025f) << "the thigh lies on the cushion";
        }
        const Transform& head = *bone(Bone::Head);
        // A point inside the skull, offset from the head bone in the bone's own axes. The reaches
        // added below run along the car's axes: up, forward, back and to both sides.
        const Vector3 skull = local(head.TransformPoint({0, 0.1f, 0.01f}));
        for (const Vector3& reach :
             {Vector3(0, 0.12f, 0), Vector3(0, 0, 0.13f), Vector3(0, 0, -0.12f),
              Vector3(0.1f, 0, 0), Vector3(-0.1f, 0, 0)}) {
            EXPECT_TRUE(InsideCabin(model.shape, skull + reach))
                << "head at " << (skull + reach).x << " " << (skull + reach).y << " "
                << (skull + reach).z;
        }
        for (Bone arm : {Bone::LeftUpperArm, Bone::RightUpperArm}) {
            EXPECT_TRUE(InsideCabin(model.shape, local(bone(arm)->position()))) << "shoulder";
        }
        const Vector3 hips = local(bone(Bone::Hips)->position());
        for (const auto& block : CarSeatBlocks(model.shape, DriverSeat{hips})) {
            for (const Vector3& corner : block) {
                // Seat blocks may reach down to the floor, where a corner would fail the cabin
                // test for its height alone. Raising low corners to 5 cm above the floor leaves
                // their sideways and lengthwise fit to be judged.
                const Vector3 above(corner.x, std::max(corner.y, model.shape.floor + 0.05f),
                                    corner.z);
                EXPECT_TRUE(InsideCabin(model.shape, above))
                    << "seat corner " << corner.x << " " << corner.y << " " << corner.z;
            }
        }
        scene.DestroyImmediate(driver);
        scene.DestroyImmediate(car);
    }
}

}  // namespace
}  // namespace world_test
