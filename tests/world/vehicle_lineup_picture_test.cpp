// Parks one vehicle of every template in rows and checks by colour that each is modelled as a
// vehicle: glass in its windscreen, a lit headlight, a light rim inside a dark tyre. With
// SANDBOX_WRITE_SCREENSHOTS=1 the picture is also saved as docs/screenshots/vehicles_lineup.png
// (under SANDBOX_SCREENSHOT_DIR when set).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "content/humanoid_animation.h"
#include "content/register_content.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_file.h"
#include "platform/core/template.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"
#include "tests/platform/render/picture_probe.h"
#include "tests/platform/render/render_fixture.h"
#include "tests/world/world_fixture.h"
#include "vehicles/vehicle_model.h"

namespace world_test {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kColumns = 4;
const Vector3 kEye(2, 9, 15);

// In rows of four from the camera, the tall ones at the back.
const std::vector<std::string> kLineup = {"car",           "car_sedan", "bike",       "car_sports",
                                          "car_hatchback", "car_taxi",  "car_pickup", "car_police",
                                          "car_muscle",    "car_van",   "car_truck"};

float Brightest(const Color& c) {
    return std::max({c.r, c.g, c.b});
}
float Darkest(const Color& c) {
    return std::min({c.r, c.g, c.b});
}

class VehicleLineupPicture : public WorldTest {
  protected:
    void SetUp() override {
        std::string error;
        OffscreenContext* context = engine::testing::SharedContext(error);
        ASSERT_NE(context, nullptr) << "no OpenGL context: " << error;
        context->MakeCurrent();
        RegisterAnimationComponents();
        RegisterAudioComponents();
        content::RegisterContent();
        QualitySettings::SetQualityLevel(2);
        renderer = &scene.AddSystem<RenderSystem>(kWidth, kHeight);
        ASSERT_TRUE(renderer->usable());
        scene.AddSystem<AnimationSystem>();
        scene.AddSystem<AudioMixer>();
        GameObject& slab = scene.CreateObject("Ground");
        slab.transform().SetPosition({0, -0.5f, 0});
        slab.AddComponent<BoxCollider>().SetSize({200, 1, 200});
        AddStage();
        for (size_t i = 0; i < kLineup.size(); ++i) {
            const int column = static_cast<int>(i) % kColumns;
            const int row = static_cast<int>(i) / kColumns;
            const Vector3 at((static_cast<float>(column) - 1.5f) * 5.0f, 0.9f,
                             -static_cast<float>(row) * 8.0f);
            auto vehicle = Template::FromFile("templates/" + kLineup[i] + ".json");
            ASSERT_TRUE(vehicle) << kLineup[i];
            // Each turned the same way from the camera: its front and right side in view.
            const Vector3 toCamera = kEye - at;
            const float facing = std::atan2(toCamera.x, toCamera.z) * 57.29578f;
            GameObject* copy =
                vehicle->Instantiate(scene, at, Quaternion::Euler(0, facing + 35, 0));
            ASSERT_TRUE(copy) << kLineup[i];
            vehicles.push_back(copy);
        }
        Seconds(1.5f);  // settle on the springs
        scene.SetRendering(true);
    }

    void AddStage() {
        GameObject& ground = scene.CreateObject("Ground Look");
        ground.AddComponent<MeshFilter>().sharedMesh = Mesh::Plane(60, 60);
        ground.AddComponent<MeshRenderer>().SetSharedMaterial(
            Material::Create({0.42f, 0.43f, 0.45f, 1.0f}));
        GameObject& sun = scene.CreateObject("Sun");
        sun.transform().SetRotation(Quaternion::Euler(50, 150, 0));
        sun.AddComponent<Light>().intensity = 1.0f;
        GameObject& eye = scene.CreateObject("Camera");
        eye.SetTag("MainCamera");
        camera = &eye.AddComponent<Camera>();
        camera->backgroundColor = {0.55f, 0.65f, 0.8f, 1.0f};
        camera->SetFieldOfView(40);
        eye.transform().SetPosition(kEye);
        eye.transform().SetRotation(Quaternion::LookRotation(Vector3(0, 0, -7) - kEye));
    }

    std::shared_ptr<Texture> Shoot() {
        scene.Step(kFrame);
        auto picture = renderer->ReadPixels();
        engine::testing::SaveScreenshotIfAsked(
            *renderer, std::filesystem::path(WORLD_DATA_DIR) / ".." / "docs" / "screenshots",
            "vehicles_lineup");
        return picture;
    }

    // The mean colour of the 3 x 3 pixels where the vehicle-local point is drawn.
    Color ColourAt(const Texture& picture, const GameObject& vehicle, const Vector3& local) const {
        return engine::testing::MeanColourAt(picture, *camera,
                                             vehicle.transform().TransformPoint(local), 1);
    }

    RenderSystem* renderer = nullptr;
    Camera* camera = nullptr;
    std::vector<GameObject*> vehicles;
};

std::string Describe(const Color& c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

TEST_F(VehicleLineupPicture, EveryVehicleShowsGlassLightsAndRims) {
    auto picture = Shoot();
    for (size_t i = 0; i < vehicles.size(); ++i) {
        GameObject& vehicle = *vehicles[i];
        SCOPED_TRACE(kLineup[i]);
        const VehicleModel& model = *vehicle.GetComponent<VehicleModel>();
        const bool bike = model.style == VehicleStyle::Bike;
        const CarShape& s = model.shape;
        if (!bike) {
            // The middle of the windscreen, just proud of the glass.
            const Vector3 windscreen(0, (s.waist + s.roof) * 0.5f,
                                     (s.cabinFront + s.roofFront) * 0.5f + 0.05f);
            const Color glass = ColourAt(*picture, vehicle, windscreen);
            EXPECT_LT(Brightest(glass), 0.35f) << "dark glass: " << Describe(glass);
            EXPECT_GT(glass.b, glass.r) << "bluish glass: " << Describe(glass);
        }
        // The left headlight (the one nearer the camera).
        const Vector3 headlight =
            bike ? Vector3(0, 0.405f, 0.76f)
                 : Vector3(-s.width * 0.35f, s.floor + 0.72f * (s.waist - s.floor),
                           s.length * 0.5f - 0.11f);
        const Color lamp = ColourAt(*picture, vehicle, headlight);
        EXPECT_GT(Darkest(lamp), 0.75f) << "a lit headlight: " << Describe(lamp);
        // The hub of the front wheel on the side the camera sees better, then its tyre.
        const Vector3 toCamera = vehicle.transform().InverseTransformDirection(
            camera->transform().position() - vehicle.transform().position());
        const float side = toCamera.x > 0.0f ? 1.0f : -1.0f;
        const Transform& wheel = *vehicle.transform().Find(
            bike ? "Wheels/Wheel1" : (side > 0.0f ? "Wheels/FrontRight" : "Wheels/FrontLeft"));
        const Vector3 hub = vehicle.transform().InverseTransformPoint(wheel.position());
        const Vector3 out((bike ? 0.08f : 0.1f) * side, 0, 0);
        const float tyreRadius = bike ? 0.3f : 0.32f;
        const Color rim = ColourAt(*picture, vehicle, hub + out);
        const Color tyre = ColourAt(*picture, vehicle, hub + out + Vector3(0, -tyreRadius, 0));
        EXPECT_GT(Brightest(rim), Brightest(tyre) + 0.15f)
            << "rim " << Describe(rim) << " against tyre " << Describe(tyre);
        EXPECT_LT(Brightest(tyre), 0.2f) << "a black tyre: " << Describe(tyre);
    }
}

// Tan upholstery seen through the bluish glass: a little more red than green and blue. The
// dark lining, the headliner and the ground seen through two panes are bluer than red, and the
// paint seen through the glass (red, orange, yellow) is far less green or blue for its red.
bool IsSeatThroughGlass(const Color& c) {
    const float green = c.g / c.r, blue = c.b / c.r;
    return c.r > 0.12f && c.r < 0.5f && green >= 0.75f && green <= 1.0f && blue >= 0.7f &&
           blue <= 0.96f;
}
bool IsVanPaint(const Color& c) {
    return c.b > 0.35f && c.b > c.r + 0.2f;
}

// Points on the window panes of the side facing the camera, 1 cm out of the glass, a few per
// triangle of the glass mesh (root-local).
std::vector<Vector3> NearSideGlass(const VehicleModel& model, float side) {
    std::vector<Vector3> points;
    const Mesh& glass = *model.Glass->sharedMesh;
    for (size_t i = 0; i + 2 < glass.triangles.size(); i += 3) {
        const Vector3 normal = glass.normals[glass.triangles[i]];
        if (normal.x * side < 0.8f) {
            continue;
        }
        const Vector3 a = glass.vertices[glass.triangles[i]];
        const Vector3 b = glass.vertices[glass.triangles[i + 1]];
        const Vector3 c = glass.vertices[glass.triangles[i + 2]];
        for (const auto& [u, v] : {std::pair{0.2f, 0.2f}, std::pair{0.6f, 0.2f},
                                   std::pair{0.2f, 0.6f}, std::pair{0.33f, 0.33f}}) {
            points.push_back(a + (b - a) * u + (c - a) * v + normal * 0.01f);
        }
    }
    return points;
}

// Through the side windows facing the camera every car shows its seats; the van's side behind
// its front doors is a closed panel in its paint.
TEST_F(VehicleLineupPicture, SeatsShowThroughTheSideWindowsAndTheVanSideIsAPanel) {
    auto picture = Shoot();
    for (size_t i = 0; i < vehicles.size(); ++i) {
        GameObject& vehicle = *vehicles[i];
        const VehicleModel& model = *vehicle.GetComponent<VehicleModel>();
        if (model.style == VehicleStyle::Bike) {
            continue;
        }
        SCOPED_TRACE(kLineup[i]);
        const Vector3 toCamera = vehicle.transform().InverseTransformDirection(
            camera->transform().position() - vehicle.transform().position());
        const float side = toCamera.x > 0.0f ? 1.0f : -1.0f;
        int seat = 0, looked = 0;
        for (const Vector3& point : NearSideGlass(model, side)) {
            const Color seen = engine::testing::MeanColourAt(
                *picture, *camera, vehicle.transform().TransformPoint(point), 0);
            seat += IsSeatThroughGlass(seen) ? 1 : 0;
            ++looked;
        }
        // Without seats not one of these points passes, on any car.
        EXPECT_GE(seat, 1) << "of " << looked << " points on the side windows";
        if (kLineup[i] == "car_van") {
            const CarShape& s = model.shape;
            const float x = side * (s.width * 0.5f - 0.04f);
            for (float z : {-1.8f, -1.2f, -0.6f}) {
                const Color panel = ColourAt(*picture, vehicle, {x, (s.waist + s.roof) * 0.5f, z});
                EXPECT_TRUE(IsVanPaint(panel)) << "the side at z " << z << ": " << Describe(panel);
            }
        }
    }
}

}  // namespace
}  // namespace world_test
