// Renders the humanoid in its idle, walking, aiming and lying ragdoll poses with the engine's
// renderer and checks that each picture reads as its pose. With SANDBOX_WRITE_SCREENSHOTS=1
// the pictures are also saved as docs/screenshots/humanoid_<pose>.png (under
// SANDBOX_SCREENSHOT_DIR when set, else under the source tree).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/humanoid_animation.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"
#include "tests/platform/animation/animation_fixture.h"

namespace engine::testing {
namespace {

// The tests' limits in pixels, such as 60 rows or 12 columns, hold for this picture size and the
// camera's field of view. Changing either one shifts them.
constexpr int kWidth = 320;
constexpr int kHeight = 400;

// Body-part colours, saturated so that every part stands apart from the grey ground and the
// dark background, and so that left and right limbs tell apart.
const Color kTorso{0.2f, 0.75f, 0.3f, 1.0f};
const Color kSkin{0.95f, 0.7f, 0.5f, 1.0f};
const Color kLeftArm{0.3f, 0.3f, 1.0f, 1.0f};
const Color kRightArm{1.0f, 0.15f, 0.15f, 1.0f};
const Color kLeftLeg{0.1f, 0.8f, 0.95f, 1.0f};
const Color kRightLeg{1.0f, 0.85f, 0.1f, 1.0f};

// The context is created on the first call and then shared by every test in the program. The
// reason is declared before the context because creating the context writes to it, and it is
// copied out on each call so that later tests can report the same failure. Returns null when
// creation failed.
OffscreenContext* SharedContext(std::string& error) {
    static std::string reason;
    static std::unique_ptr<OffscreenContext> context = OffscreenContext::Create(reason);
    error = reason;
    return context.get();
}

// Pixels of one body-part colour: how many and their mean column and row (row 0 at the
// bottom).
struct Blob {
    // While Find runs, x and y hold sums, which become means at the end. With no matching pixel
    // all three stay zero, so check the count before trusting the position.
    int count = 0;
    float x = 0.0f;
    float y = 0.0f;
};

// The box around every saturated (body) pixel, in pixels.
struct Extent {
    int width = 0;
    int height = 0;
};

// Sets up a dressed figure, ground, light and camera for picture tests. A test places the camera
// with LookAt, brings the figure into a pose, and calls Shoot to freeze and draw it. Find and
// BodyExtent then turn the picture into numbers to compare.
class HumanoidScreenshotTest : public AnimationTest {
  protected:
    void SetUp() override {
        std::string error;
        OffscreenContext* context = SharedContext(error);
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests use
        // the renderer without checking it again.
        ASSERT_NE(context, nullptr) << "no OpenGL context: " << error;
        // The context has to be current before the render system is added, since that system draws
        // through it.
        context->MakeCurrent();
        QualitySettings::SetQualityLevel(2);
        renderer = &scene.AddSystem<RenderSystem>(kWidth, kHeight);
        ASSERT_TRUE(renderer->usable());
        scene.SetRendering(true);
        scene.AddSystem<PhysicsWorld>();
        AddGround();
        AddLights();
        animator = &content::HumanoidAnimation::BuildAnimated(scene, "Person");
        DressBones(animator->gameObject());
    }

    void AddGround() {
        GameObject& ground = scene.CreateObject("Ground");
        ground.AddComponent<MeshFilter>().sharedMesh = Mesh::Plane(10, 10);
        ground.AddComponent<MeshRenderer>().SetSharedMaterial(
            Material::Create({0.55f, 0.55f, 0.55f, 1.0f}));
        // The visible ground has no collider and this floor has no mesh. The box is 1 m high and
        // centred at -0.5, so its top lies at y = 0, level with the drawn plane.
        GameObject& floor = scene.CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({100, 1, 100});
    }
    void AddLights() {
        GameObject& sun = scene.CreateObject("Sun");
        sun.transform().SetRotation(Quaternion::Euler(45, -60, 0));
        sun.AddComponent<Light>().intensity = 0.9f;
        GameObject& eye = scene.CreateObject("Camera");
        eye.SetTag("MainCamera");
        camera = &eye.AddComponent<Camera>();
        // Dark enough for the pixel searches to ignore: its brightest channel, 0.14, is under
        // Find's limit of 0.15, and its channels differ by only 0.02, where BodyExtent asks for
        // more than 0.2.
        camera->backgroundColor = {0.12f, 0.12f, 0.14f, 1.0f};
        camera->SetFieldOfView(40);
    }
    // The two points must differ, since their difference gives the viewing direction.
    void LookAt(const Vector3& from, const Vector3& at) {
        camera->transform().SetPosition(from);
        camera->transform().SetRotation(Quaternion::LookRotation(at - from));
    }

    // A capsule from each bone's origin to its child's, a head, hands and feet, as child
    // objects of the bones so they follow every pose.
    void DressBones(GameObject& root) {
        const auto& bones = Humanoid::Bones();
        for (int child = 0; child < Humanoid::kBoneCount; ++child) {
            int parent = bones[child].parent;
            // The root bone has no parent to draw a segment from.
            if (parent < 0) {
                continue;
            }
            Vector3 span = bones[child].restPosition;
            if (parent == Humanoid::Chest && child != Humanoid::Neck) {
                continue;  // the shoulders are part of the chest block
            }
            if (parent == Humanoid::Hips && child != Humanoid::Spine) {
                continue;  // the hip joints are part of the pelvis block
            }
            // The capsule belongs to the parent bone, so both its radius and its colour come from
            // the parent and not from the child where it ends.
            float radius = RadiusOf(parent);
            // The capsule is centred halfway along the span and made one radius longer than it, so
            // neighbouring segments overlap at the joint. A span of 0.4 m with radius 0.06 gives
            // 0.46 m, or 3 cm extra at each end. The rotation turns the capsule's upright axis
            // onto the span.
            Attach(root, parent, Mesh::Capsule(radius, span.magnitude() + radius), span * 0.5f,
                   Quaternion::FromToRotation(Vector3::up(), span), ColorOf(parent));
        }
        Attach(root, Humanoid::Chest, Mesh::Cube(), {0, 0.1f, 0}, Quaternion::identity(), kTorso,
               {0.42f, 0.3f, 0.2f});
        Attach(root, Humanoid::Hips, Mesh::Cube(), {0, -0.02f, 0}, Quaternion::identity(), kTorso,
               {0.32f, 0.18f, 0.18f});
        Attach(root, Humanoid::Head, Mesh::Sphere(0.12f), {0, 0.1f, 0.01f}, Quaternion::identity(),
               kSkin);
        Attach(root, Humanoid::LeftHand, Mesh::Sphere(0.045f), {0, -0.04f, 0},
               Quaternion::identity(), kLeftArm);
        Attach(root, Humanoid::RightHand, Mesh::Sphere(0.045f), {0, -0.04f, 0},
               Quaternion::identity(), kRightArm);
        Attach(root, Humanoid::LeftFoot, Mesh::Cube(), {0, -0.02f, 0.06f}, Quaternion::identity(),
               kLeftLeg, {0.1f, 0.07f, 0.25f});
        Attach(root, Humanoid::RightFoot, Mesh::Cube(), {0, -0.02f, 0.06f}, Quaternion::identity(),
               kRightLeg, {0.1f, 0.07f, 0.25f});
    }
    static float RadiusOf(int bone) {
        switch (bone) {
            case Humanoid::LeftThigh:
            case Humanoid::RightThigh:
                return 0.075f;
            case Humanoid::LeftShin:
            case Humanoid::RightShin:
                return 0.06f;
            case Humanoid::Spine:
            case Humanoid::Hips:
                return 0.12f;
            default:
                return 0.05f;
        }
    }
    static Color ColorOf(int bone) {
        switch (bone) {
            case Humanoid::LeftUpperArm:
            case Humanoid::LeftForearm:
                return kLeftArm;
            case Humanoid::RightUpperArm:
            case Humanoid::RightForearm:
                return kRightArm;
            case Humanoid::LeftThigh:
            case Humanoid::LeftShin:
                return kLeftLeg;
            case Humanoid::RightThigh:
            case Humanoid::RightShin:
                return kRightLeg;
            default:
                return kTorso;
        }
    }
    void Attach(GameObject& root, int bone, std::shared_ptr<Mesh> mesh, const Vector3& position,
                const Quaternion& rotation, const Color& color,
                const Vector3& scale = Vector3::one()) {
        // The part hangs under the bone, so its position and rotation are in the bone's frame. The
        // scale is set on the part alone, which keeps it from stretching the bones further down.
        Transform* parent = root.transform().Find(Humanoid::BonePath(bone));
        GameObject& part = scene.CreateObject("Look", parent);
        part.transform().SetLocalPosition(position);
        part.transform().SetLocalRotation(rotation);
        part.transform().SetLocalScale(scale);
        part.AddComponent<MeshFilter>().sharedMesh = std::move(mesh);
        part.AddComponent<MeshRenderer>().SetSharedMaterial(Material::Create(color));
    }

    // Draws one frame without advancing the animation and, for a named pose, saves it when
    // asked to.
    std::shared_ptr<Texture> Shoot(const std::string& pose = "") {
        // The animator stays off after this, so a test that wants another pose must switch it on
        // again.
        animator->SetEnabled(false);
        // The step is what draws the frame that is read back next. It also advances physics by one
        // frame.
        scene.Step(kFrame);
        auto picture = renderer->ReadPixels();
        const char* write = std::getenv("SANDBOX_WRITE_SCREENSHOTS");
        // Only the exact value 1 turns saving on, and an unnamed shot is never saved.
        if (!pose.empty() && write && std::string(write) == "1") {
            const char* dir = std::getenv("SANDBOX_SCREENSHOT_DIR");
            std::filesystem::path folder =
                dir ? std::filesystem::path(dir)
                    : std::filesystem::path(SANDBOX_SOURCE_DIR) / "docs" / "screenshots";
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(
                renderer->SaveScreenshot((folder / ("humanoid_" + pose + ".png")).string()));
        }
        return picture;
    }

    // Pixels close in hue to `color` (lighting changes brightness, not the channel ratios).
    static Blob Find(const Texture& picture, const Color& color) {
        Blob blob;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                Color c = picture.GetPixel(x, y);
                float scale = std::max({c.r, c.g, c.b});
                float target = std::max({color.r, color.g, color.b});
                // Very dark pixels carry little hue, and leaving them out also keeps the division
                // below away from zero.
                if (scale < 0.15f) {
                    continue;
                }
                // Scales the pixel until its brightest channel equals that of the wanted colour. A
                // right arm in half light, (0.5, 0.075, 0.075), gets k = 2 and becomes (1, 0.15,
                // 0.15), an exact match.
                float k = target / scale;
                if (std::fabs(c.r * k - color.r) + std::fabs(c.g * k - color.g) +
                        std::fabs(c.b * k - color.b) <
                    0.12f) {
                    ++blob.count;
                    blob.x += static_cast<float>(x);
                    blob.y += static_cast<float>(y);
                }
            }
        }
        if (blob.count > 0) {
            blob.x /= static_cast<float>(blob.count);
            blob.y /= static_cast<float>(blob.count);
        }
        return blob;
    }
    static Extent BodyExtent(const Texture& picture) {
        // The limits start inside out, so the first body pixel sets all four. A right edge still
        // at -1 means that none was found.
        int left = picture.width(), right = -1, bottom = picture.height(), top = -1;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                Color c = picture.GetPixel(x, y);
                // The spread between the strongest and weakest channel tells body from
                // surroundings: grey ground has almost none, while the unshaded torso green has
                // 0.75 - 0.2 = 0.55.
                if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.2f) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    bottom = std::min(bottom, y);
                    top = std::max(top, y);
                }
            }
        }
        // Both edge pixels belong to the box, hence the added one: columns 100 to 139 make a width
        // of 40.
        return right < 0 ? Extent{} : Extent{right - left + 1, top - bottom + 1};
    }

    RenderSystem* renderer = nullptr;
    Camera* camera = nullptr;
    Animator* animator = nullptr;
};

// Seen from the character's right, a little in front: forward (+z) is towards the right of
// the picture.
const Vector3 kSideView{3.6f, 1.4f, 2.6f};
const Vector3 kBodyCentre{0, 0.88f, 0};

TEST_F(HumanoidScreenshotTest, IdleStandsUprightWithTheArmsDown) {
    LookAt(kSideView, kBodyCentre);
    animator->Play("Idle");
    scene.Run(10);
    auto picture = Shoot("idle");
    Extent body = BodyExtent(*picture);
    EXPECT_GT(body.height, 3 * body.width) << "a standing figure is tall and narrow";
    Blob arm = Find(*picture, kRightArm);
    Blob head = Find(*picture, kSkin);
    // Checked before the position, because an empty blob has y = 0 and could pass the next
    // comparison without any arm in view.
    ASSERT_GT(arm.count, 50);
    // Rows count upwards from the bottom of the picture, so a smaller y is lower down.
    EXPECT_LT(arm.y, head.y - 60) << "arms hang well below the head";
}

TEST_F(HumanoidScreenshotTest, WalkingPutsOneLegAheadOfTheOther) {
    LookAt(kSideView, kBodyCentre);
    animator->Play("Walk", 0, 0.25f);  // the left leg at its furthest forward
    scene.Step(kFrame);
    auto picture = Shoot("walk");
    Blob left = Find(*picture, kLeftLeg);
    Blob right = Find(*picture, kRightLeg);
    ASSERT_GT(left.count, 50);
    ASSERT_GT(right.count, 50);
    EXPECT_GT(left.x, right.x + 12) << "the left leg steps forward (right in the picture)";
}

TEST_F(HumanoidScreenshotTest, AimingRaisesBothArmsForward) {
    LookAt(kSideView, kBodyCentre);
    animator->Play("Idle");
    scene.Run(10);
    // The hanging arm is measured first as the baseline for the raised one. This shot has no name,
    // so it is not saved.
    Blob hanging = Find(*Shoot(), kRightArm);
    // Shoot switched the animator off, and without this line the aiming pose would never reach the
    // bones.
    animator->SetEnabled(true);
    animator->Play("Aim");
    scene.Run(10);
    auto picture = Shoot("aim");
    Blob raised = Find(*picture, kRightArm);
    Blob head = Find(*picture, kSkin);
    ASSERT_GT(raised.count, 50);
    EXPECT_GT(raised.y, hanging.y + 30) << "the right arm rises to shoulder height";
    EXPECT_GT(raised.x, head.x) << "and points forward, ahead of the head";
    EXPECT_GT(Find(*picture, kLeftArm).count, 20) << "the left arm shows beside it";
}

TEST_F(HumanoidScreenshotTest, TheRagdollLiesFlatOnTheGround) {
    GameObject& person = animator->gameObject();
    Humanoid::AddRagdoll(person, Humanoid::RagdollMode::Animated);
    animator->Play("Idle");
    scene.Run(10);
    // The animator stops before the bodies are released, so that the fall isn't overwritten by the
    // idle pose.
    animator->SetEnabled(false);
    Humanoid::SetRagdollMode(person, Humanoid::RagdollMode::Simulated);
    person.transform()
        .Find(Humanoid::BonePath(Humanoid::Chest))
        ->GetComponent<Rigidbody>()
        ->AddForce({0, 0, -20}, ForceMode::Impulse);
    // A fixed four seconds for the fall. The test does not wait for the bodies to sleep, it only
    // needs the figure to be down.
    scene.Run(240);
    // The push sends the body towards -z, so the camera aims at z = -0.3, close to the ground. It
    // looks along the x axis, which lays a body stretched out along z across the picture's width.
    LookAt({3.6f, 1.6f, -0.3f}, {0, 0.1f, -0.3f});
    auto picture = Shoot("ragdoll");
    Extent body = BodyExtent(*picture);
    EXPECT_GT(body.width, 2 * body.height) << "a lying figure is long and low";
    EXPECT_GT(Find(*picture, kSkin).count, 50) << "the head shows";
}

}  // namespace
}  // namespace engine::testing
