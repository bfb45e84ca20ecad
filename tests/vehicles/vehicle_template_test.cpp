/*
 * Loads the game's own vehicle templates and checks that they work as shipped: their child order
 * and wiring, driving, braking, dents, shared models and destruction. Spawn instantiates a
 * template, Drive releases it, and the tests then set the static input flags and run frames,
 * reading results from the physics body and the components. One test only reads the template
 * descriptions without creating any objects. The speed and time limits are bands around measured
 * behaviour, so changes to a template's driving values can move a test out of them.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include "content/humanoid_animation.h"
#include "content/register_content.h"
#include "platform/core/scene_file.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"
#include "tests/vehicles/vehicle_fixture.h"
#include "vehicles/vehicle_model.h"

namespace vehicles_test {
namespace {

// The vehicle templates of the game folder, instantiated on a flat ground with every engine
// service they use.
class VehicleTemplateTest : public VehicleTest {
  protected:
    VehicleTemplateTest() {
        // The component types are registered before a template is loaded, since the template files
        // name their components by type.
        RegisterPhysicsComponents();
        RegisterAnimationComponents();
        RegisterAudioComponents();
        content::RegisterContent();
        RegisterRenderComponents();
        SceneFile::SetDataRoot(VEHICLES_DATA_DIR);
        scene.AddSystem<AudioMixer>();
        // The ground covers -600 to 600. The driving tests start at z = -450, and 15 seconds at
        // the highest speed allowed, 31 m/s, is 465 m, which ends near z = 15.
        Ground(1200.0f);
    }

    GameObject& Spawn(const char* file, const Vector3& position) {
        std::shared_ptr<Template> vehicle = Template::FromFile(file);
        if (!vehicle) {
            // Google Test's ASSERT macros need a function returning void, so a failed load throws
            // instead; the exception ends the test and names the file.
            throw std::runtime_error(std::string("cannot load ") + file);
        }
        GameObject* copy = vehicle->Instantiate(scene, position, Quaternion::identity());
        if (!copy) {
            throw std::runtime_error(std::string("cannot instantiate ") + file);
        }
        return *copy;
    }
    // Takes the parking brake off and hands the vehicle to the controller, as entering does.
    CarController& Drive(GameObject& vehicle) {
        // Both components must be present, since neither lookup is checked.
        vehicle.GetComponent<AutomaticBrakes>()->SetEnabled(false);
        CarController& controller = *vehicle.GetComponent<CarController>();
        controller.SetEnabled(true);
        return controller;
    }
    float Speed(GameObject& vehicle) {
        return vehicle.GetComponent<Rigidbody>()->velocity().magnitude();
    }
};

// Every car template's seat mount stands beside its right door at the ground (a car rests with
// its root about 0.75 m up), clear of the body, and the seated hips the entering clip leads to
// lie inside the body. Read from the expanded descriptions, not instantiated: some cars carry
// components of other modules.
TEST(VehicleTemplateFiles, EveryCarSeatsTheDriverInsideFromAMountBesideTheDoor) {
    constexpr float kRestHeight = 0.75f;
    SceneFile::SetDataRoot(VEHICLES_DATA_DIR);
    int cars = 0;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(VEHICLES_DATA_DIR) / "templates")) {
        const std::string name = entry.path().filename().string();
        // True only for names that begin with "car", so car.json and car_van.json are taken and
        // bike.json is passed over.
        if (name.rfind("car", 0) != 0) {
            continue;
        }
        ++cars;
        const std::shared_ptr<Template> loaded = Template::FromFile("templates/" + name);
        ASSERT_TRUE(loaded) << name;
        const Json& car = loaded->description();
        const auto at = [&](int child) {
            const Json& p = car["children"][child]["position"];
            return Vector3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
        };
        // Stays 0 if the template has no box collider. The seated check below then asks for a
        // distance under -0.2 and fails, so a missing box cannot pass unnoticed.
        float halfWidth = 0.0f;
        for (const Json& component : car["components"]) {
            if (component["type"] == "BoxCollider") {
                halfWidth = component["size"][0].get<float>() * 0.5f;
            }
        }
        const Vector3 mount = at(0);
        // The hips position is the mount plus the shift of the entering clip, so moving the mount
        // in a template moves the seated driver by the same amount.
        const Vector3 hips = mount + content::HumanoidAnimation::kSeatedHips;
        EXPECT_GT(mount.x, halfWidth + 0.35f) << name << ": the standing root clears the body";
        // For a body 1.8 m wide the half width is 0.9, so the mount must lie beyond 1.25 m and the
        // seated hips within 0.7 m of the centre line.
        EXPECT_GT(mount.x, at(4).x) << name << ": on the right door's side";
        EXPECT_NEAR(mount.y, -kRestHeight, 0.05f) << name << ": at the ground";
        EXPECT_LT(std::fabs(hips.x), halfWidth - 0.2f) << name << ": seated inside";
    }
    // Without this, a wrong folder or renamed files would leave the loop with nothing to check and
    // the test would pass.
    EXPECT_GE(cars, 2);
}

TEST_F(VehicleTemplateTest, CarsKeepTheChildOrderTheDoorHandlersExpect) {
    LogCapture log;
    for (const char* file : {"templates/car.json", "templates/car_van.json"}) {
        GameObject& car = Spawn(file, {0, 1, 0});
        const Transform& root = car.transform();
        EXPECT_EQ(root.GetChild(0)->gameObject().name(), "Seat") << file;
        GameObject& door = root.GetChild(4)->gameObject();
        EXPECT_EQ(door.name(), "RightDoor") << file;
        ASSERT_NE(door.GetComponent<SphereCollider>(), nullptr) << file;
        EXPECT_TRUE(door.GetComponent<SphereCollider>()->isTrigger);
        // The controller must point at the component on this very instance's right door, not
        // merely at some door.
        EXPECT_EQ(car.GetComponent<CarController>()->carDoor.get(), door.GetComponent<CarDoor>());
        EXPECT_TRUE(car.CompareTag("Car"));
        for (const char* part : {"Smoke", "Explosion", "BurntBody", "RearLeftTrail"}) {
            ASSERT_NE(root.Find(part), nullptr) << part;
            EXPECT_FALSE(root.Find(part)->gameObject().activeSelf()) << part;
        }
        // Both templates are spawned at the same spot, so the first has to be gone before the
        // second appears.
        scene.DestroyImmediate(car);
    }
    GameObject& bike = Spawn("templates/bike.json", {0, 1, 0});
    EXPECT_TRUE(bike.GetComponent<CarController>()->Bike);
    // On the bike the door component sits on the root instead of on a child.
    EXPECT_EQ(bike.GetComponent<CarController>()->carDoor.get(), bike.GetComponent<CarDoor>());
    // The door trigger registers child 4 for a bike as well, so there must be at least five
    // children.
    EXPECT_GE(bike.transform().childCount(), 5);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
}

class CarTemplateTest : public VehicleTemplateTest,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(CarTemplateTest, ReachesItsTopSpeedBrakesAndDrifts) {
    LogCapture log;
    GameObject& car = Spawn(GetParam(), {0, 1.0f, -450});
    Seconds(1.0f);  // settle on the suspension, parked
    Vector3 parked = car.GetComponent<Rigidbody>()->velocity();
    // Vertical speed is left out, as the suspension may still be moving; the parking brake only
    // has to stop the car from rolling.
    parked.y = 0.0f;
    EXPECT_LT(parked.magnitude(), 0.1f) << "the parking brake holds it";
    // An upward component of 0.99 allows a tilt of about 8 degrees.
    EXPECT_GT(car.transform().up().y, 0.99f) << "level on its wheels";
    CarController& controller = Drive(car);
    Input::Accelerator = 1.0f;
    // The value -1 means 20 m/s was not reached. If it stays, the lower bound of 2 seconds below
    // fails.
    float timeTo20 = -1.0f;
    float top = 0.0f;
    for (int frame = 1; frame <= 15 * 60; ++frame) {
        Frames(1);
        top = std::max(top, Speed(car));
        if (timeTo20 < 0 && Speed(car) >= 20.0f) {
            // Frames count from 1, so this is the time at the end of the frame: frame 150 gives
            // 2.5 seconds.
            timeTo20 = frame * kFrame;
        }
    }
    std::printf("%s: 0-20 m/s in %.1f s, top %.1f m/s, now %.1f m/s at z %.0f\n", GetParam(),
                timeTo20, top, Speed(car), car.transform().position().z);
    EXPECT_GT(timeTo20, 2.0f);
    EXPECT_LT(timeTo20, 9.0f);
    // The limits apply to the highest speed seen, not to the speed at the end of the run.
    EXPECT_GE(top, 24.5f);
    EXPECT_LE(top, 31.0f);
    EXPECT_GT(controller.RunningAudioSource->pitch, 1.5f) << "the engine climbed the bands";

    // Brake and steer hard: the rear steps out and the car squeals, marks the road and slows.
    Input::Accelerator = 0.0f;
    Input::Brake = true;
    Input::HorizontalInput = 1.0f;
    float slip = 0.0f;
    bool squealed = false;
    const float headingBefore = car.transform().eulerAngles().y;
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        // The sign of the slip depends on the direction of the slide, so the largest magnitude is
        // kept. Squealing is collected the same way, because it may stop before the second is
        // over.
        slip = std::max(slip, std::fabs(controller.hit.sidewaysSlip));
        squealed = squealed || controller.AudioDriftSound->activeSelf();
    }
    std::printf("%s: braking turn, peak rear slip %.2f rad, %.1f m/s after 1 s\n", GetParam(), slip,
                Speed(car));
    EXPECT_TRUE(squealed);
    // A car that has almost stopped no longer leaves a trail, so the trail is only required above
    // 0.5 m/s.
    EXPECT_TRUE(car.transform().Find("RearLeftTrail")->gameObject().activeSelf() ||
                Speed(car) <= 0.5f);
    EXPECT_GT(slip, 0.1f);
    // The difference is taken the short way round: from 350 to 20 degrees is 30, where plain
    // subtraction would give -330.
    EXPECT_GT(std::fabs(Mathf::DeltaAngle(headingBefore, car.transform().eulerAngles().y)), 20.0f)
        << "it turns while it slides";
    // Only the steering is released. The brake stays on for the whole stop.
    Input::HorizontalInput = 0.0f;
    // Locked-up sliding tyres slow the car at about 4.5 m/s^2, so from top speed it needs
    // a little over five seconds.
    Seconds(5.0f);
    EXPECT_LT(Speed(car), 1.0f) << "stopped within 6 s of braking";
    EXPECT_GT(car.transform().up().y, 0.9f) << "still on its wheels";
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
}

INSTANTIATE_TEST_SUITE_P(Templates, CarTemplateTest,
                         ::testing::Values("templates/car.json", "templates/car_van.json"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may not contain slashes or dots, so the file's stem is
                             // used: templates/car_van.json becomes car_van.
                             return std::filesystem::path(info.param).stem().string();
                         });

TEST_F(VehicleTemplateTest, BikeRidesAndStaysUpright) {
    LogCapture log;
    GameObject& bike = Spawn("templates/bike.json", {0, 0.8f, -450});
    Seconds(1.0f);
    Drive(bike);
    Input::Accelerator = 1.0f;
    float top = 0.0f;
    for (int frame = 0; frame < 10 * 60; ++frame) {
        Frames(1);
        top = std::max(top, Speed(bike));
    }
    std::printf("bike: top %.1f m/s\n", top);
    EXPECT_GT(top, 15.0f);
    EXPECT_LE(top, 31.0f);
    // An upward component of 0.9 allows a lean of about 26 degrees, enough to tell riding from
    // lying on its side.
    EXPECT_GT(bike.transform().up().y, 0.9f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
}

TEST_F(VehicleTemplateTest, CrashIntoAWallDentsTheFront) {
    GameObject& car = Spawn("templates/car.json", {0, 1.0f, -60});
    // The wall is 1 m thick, so its near face is at z = -20.5 and the car has a run of somewhat
    // under 40 m from z = -60.
    GameObject& wall = Object("Wall", nullptr, {0, 1.5f, -20});
    wall.AddComponent<BoxCollider>().SetSize({20, 3, 1});
    Seconds(1.0f);
    MeshFilter& body = *car.transform().Find("Body")->GetComponent<MeshFilter>();
    // This must be a copy: a reference would show the dented vertices as well, and nothing would
    // differ.
    const std::vector<Vector3> before = body.mesh()->vertices;
    Drive(car);
    Input::Accelerator = 1.0f;
    Seconds(5.0f);
    Input::Accelerator = 0.0f;
    Seconds(1.0f);
    const std::vector<Vector3>& after = body.mesh()->vertices;
    int front = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        // Vertices are compared by index, which relies on a dent moving them without adding or
        // reordering any.
        if (after[i] != before[i]) {
            EXPECT_GT(before[i].z, 1.0f) << "only the front half is dented";
            front += 1;
        }
    }
    EXPECT_GT(front, 0);
}

TEST_F(VehicleTemplateTest, SpawnedCarsDentTheirOwnBodies) {
    GameObject& first = Spawn("templates/car.json", {-5, 0.8f, 0});
    GameObject& second = Spawn("templates/car.json", {5, 0.8f, 0});
    Frames(2);
    const std::vector<Vector3> before =
        second.transform().Find("Body")->GetComponent<MeshFilter>()->mesh()->vertices;
    // The hit is at the front right corner of the first car, and the second stands 10 m away. If
    // its vertices changed, the two would be sharing one mesh.
    first.GetComponent<Damage>()->OnMeshForce(
        first.transform().position() + Vector3(0.9f, 0.5f, 2.1f), 1.0f);
    EXPECT_NE(first.transform().Find("Body")->GetComponent<MeshFilter>()->mesh()->vertices, before);
    EXPECT_EQ(second.transform().Find("Body")->GetComponent<MeshFilter>()->mesh()->vertices,
              before);
}

// Vehicles of one kind draw from one body mesh and material (an instanced draw) until a dent
// gives one its own copy; another kind has a body of its own.
TEST_F(VehicleTemplateTest, VehiclesOfOneKindShareTheirModelUntilDented) {
    GameObject& first = Spawn("templates/car.json", {-5, 0.8f, 0});
    GameObject& second = Spawn("templates/car.json", {5, 0.8f, 0});
    GameObject& van = Spawn("templates/car_van.json", {15, 0.8f, 0});
    Frames(2);
    // The comparisons read sharedMesh, because asking a filter for mesh() could itself give that
    // car its own copy and hide the sharing.
    auto body = [](GameObject& car) {
        return car.transform().Find("Body")->GetComponent<MeshFilter>();
    };
    auto paint = [&](GameObject& car) {
        return body(car)->GetComponent<MeshRenderer>()->sharedMaterial();
    };
    EXPECT_EQ(body(first)->sharedMesh, body(second)->sharedMesh);
    EXPECT_EQ(paint(first), paint(second));
    // Two missing materials would also compare equal, so the equality above means something only
    // together with this check.
    ASSERT_NE(paint(first), nullptr);
    EXPECT_NE(paint(first)->mainTexture(), nullptr) << "coloured through its palette";
    EXPECT_NE(body(first)->sharedMesh, body(van)->sharedMesh);
    EXPECT_NE(paint(first), paint(van));
    first.GetComponent<Damage>()->OnMeshForce(
        first.transform().position() + Vector3(0.9f, 0.2f, 2.1f), 1.0f);
    EXPECT_NE(body(first)->sharedMesh, body(second)->sharedMesh);
    EXPECT_EQ(paint(first), paint(second)) << "the dent keeps the shared material";
}

TEST_F(VehicleTemplateTest, AnOutlineThatCannotBeBuiltIsRefusedWithAnError) {
    LogCapture log;
    GameObject& car = Object("Broken");
    GameObject& bodyObject = Object("Body", &car.transform());
    MeshFilter& filter = bodyObject.AddComponent<MeshFilter>();
    auto& model = car.AddComponent<VehicleModel>();
    model.shape.roof = model.shape.waist - 0.1f;  // a roof under the belt line
    model.Body = filter;
    model.Lamps = filter;
    // The outline is built when frames run, not when the component is added, so the bad shape set
    // above is the one it meets.
    Frames(1);
    EXPECT_EQ(filter.sharedMesh, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// The bike takes bullets as a car does: it smokes, then blows up, its wheels and lamps gone,
// the burnt frame shown, and is removed 7 seconds later. Before that it dents.
TEST_F(VehicleTemplateTest, TheBikeDentsSmokesExplodesAndGoes) {
    LogCapture log;
    GameObject& bike = Spawn("templates/bike.json", {0, 0.8f, 0});
    Frames(2);
    EXPECT_TRUE(bike.CompareTag("Car"));
    MeshFilter& body = *bike.transform().Find("BikeBody")->GetComponent<MeshFilter>();
    // Copied from the shared mesh, before the dent gives this bike a mesh of its own.
    const std::vector<Vector3> before = body.sharedMesh->vertices;
    bike.GetComponent<Damage>()->OnMeshForce(bike.transform().TransformPoint({0.17f, 0.2f, 0.3f}),
                                             1.0f);
    EXPECT_NE(body.mesh()->vertices, before) << "the tank dents";
    CarDamage& damage = *bike.GetComponent<CarDamage>();
    // The bike is destroyed at the end, so its removal is read from a handle; the references to
    // its parts must not be used after that.
    const Handle<GameObject> handle(bike);
    // Leaves exactly 20 health, whatever the template starts with: low enough to smoke but not to
    // explode. The second hit of 25 then takes it to -5.
    damage.TakeHit(damage.Health - 20.0f);
    Frames(1);
    EXPECT_TRUE(damage.Smoke->activeSelf());
    EXPECT_FALSE(damage.Explosion->activeSelf());
    damage.TakeHit(25.0f);
    Frames(1);
    EXPECT_TRUE(damage.Explosion->activeSelf());
    EXPECT_FALSE(damage.Wheels->activeSelf());
    EXPECT_FALSE(damage.Car->activeSelf());
    EXPECT_FALSE(bike.transform().Find("Lamps")->gameObject().activeSelf());
    EXPECT_TRUE(damage.FakeCar->activeSelf());
    EXPECT_FALSE(damage.CarController->enabled());
    // Slightly longer than the 7 seconds until removal, counted from the explosion.
    Seconds(7.2f);
    EXPECT_FALSE(handle) << "removed";
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
}

}  // namespace
}  // namespace vehicles_test
