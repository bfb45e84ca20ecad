/*
 * Drives the game through its buttons, takes pictures of it and counts pixels by colour to check
 * how the player looks in and on vehicles. A test lets the scene run, places the player near a
 * vehicle, presses the door button and takes a picture. World points are then projected through
 * the main camera to get the screen box to search. Projection uses the camera as it stands at the
 * time of the call, so points must be projected before the scene is stepped further.
 */
#include <functional>

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/ui/canvas.h"
#include "tests/game/playground_picture.h"

namespace player_test {
namespace {

// Red has to exceed blue by more than 0.2, which rules out greys, and the cap on green rules out
// white. For example (0.8, 0.6, 0.45) passes, while (0.7, 0.6, 0.55) fails on the gap.
bool IsSkin(const Color& c) {
    return c.r > 0.55f && c.g > 0.4f && c.g < 0.8f && c.b > 0.25f && c.b < 0.65f &&
           c.r > c.b + 0.2f;
}
bool IsBluePaintOrShirt(const Color& c) {
    return c.b > c.r + 0.2f && c.b > c.g + 0.12f;
}

// The player's vehicles as the player sees them: the driver inside the cabin, one figure that
// lies down when it tumbles, and the bike from behind while riding.
class SeatPictureTest : public PlaygroundPictureFixture {
  protected:
    // Pixels of the last picture within the screen box [x0, x1) x [y0, y1) (row 0 at the
    // bottom) that pass `test`.
    int Count(const Texture& picture, int x0, int x1, int y0, int y1,
              const std::function<bool(const Color&)>& test) const {
        int count = 0;
        // The box is clamped to the picture, so projected corners that fall off screen do not read
        // outside it. An empty or inverted box counts 0.
        for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x) {
                count += test(picture.GetPixel(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    Vector3 OnScreen(const Vector3& world) {
        return Named("Main Camera")
            .GetComponent<Camera>()
            ->WorldToScreenPoint(world, kWidth, kHeight);
    }
};

TEST_F(SeatPictureTest, TheDriverSitsInTheCabinAndTumblesOutAsOneFigure) {
    Seconds(0.5f);
    PlacePlayer({2.0f, 0.05f, 8.0f});
    Seconds(0.5f);
    Click("DoorButton");
    Seconds(2.5f);
    auto seated = Picture("playground_seated");
    ASSERT_TRUE(seated);
    const Transform& car = Named("Car").transform();
    // The points are in the car's own space, so they follow the car wherever it stands. Taking the
    // min and max of the projected x below keeps the box valid from either side.
    const Vector3 roofLeft = OnScreen(car.TransformPoint({-0.8f, 0.92f, -1.1f}));
    const Vector3 roofRight = OnScreen(car.TransformPoint({0.8f, 0.92f, -1.1f}));
    const Vector3 waist = OnScreen(car.TransformPoint({0.0f, 0.2f, -1.1f}));
    const int left = static_cast<int>(std::min(roofLeft.x, roofRight.x));
    const int right = static_cast<int>(std::max(roofLeft.x, roofRight.x));
    const int roofRow = static_cast<int>(roofLeft.y);
    EXPECT_EQ(Count(*seated, left, right, roofRow, kHeight, IsSkin), 0) << "nobody on the roof";
    // The same view with the figure hidden: what changes in the rear window is the driver.
    std::vector<Component*> figure;
    GameObject& character = Named("Charcter");
    for (Component* part : character.GetComponentsInChildren<MeshRenderer>()) {
        figure.push_back(part);
    }
    for (Component* part : character.GetComponentsInChildren<SkinnedMeshRenderer>()) {
        figure.push_back(part);
    }
    // The renderers are switched off instead of the object, so what differs between the two
    // pictures is the drawing of the figure.
    for (Component* part : figure) {
        part->SetEnabled(false);
    }
    Seconds(kFrame);
    const auto empty = renderer->ReadPixels();
    // The figure has to be drawable again before the tumble picture, or the check for no standing
    // figure would pass merely because its renderers are off.
    for (Component* part : figure) {
        part->SetEnabled(true);
    }
    int driver = 0;
    for (int y = static_cast<int>(waist.y); y < roofRow; ++y) {
        for (int x = left; x < right; ++x) {
            const Color a = seated->GetPixel(x, y), b = empty->GetPixel(x, y);
            // The comparison yields 0 or 1, which is added to the count. Channel differences of
            // 0.01, 0.01 and 0.02 sum to 0.04 and count as a changed pixel.
            driver += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.03f;
        }
    }
    EXPECT_GT(driver, 40) << "pixels of the driver through the rear window";

    InputSystemManager& panel = *InputSystemManager::Instance;
    panel.AccelerationPress();
    Seconds(3.0f);
    panel.AccelerationUnPressed();
    Click("LeaveCarButton");
    Seconds(3.3f);
    // The figure alone is judged: the controls drawn over the picture are hidden.
    Named("Canvas").GetComponent<Canvas>()->SetEnabled(false);
    Seconds(kFrame);
    auto tumble = Picture("playground_tumble");
    ASSERT_TRUE(tumble);
    // The hips are taken by child index, so this depends on the order of the ragdoll's children.
    const Transform& hips = *Named("RagDoll").transform().GetChild(1);
    // A point 0.6 above world height zero at the hips splits the picture into rows: no skin may
    // show above it, and more than 20 skin pixels must show below.
    const Vector3 knee = OnScreen(Vector3(hips.position().x, 0.6f, hips.position().z));
    EXPECT_EQ(Count(*tumble, 0, kWidth, static_cast<int>(knee.y), kHeight, IsSkin), 0)
        << "no standing figure: the character is hidden and the ragdoll lies down";
    EXPECT_GT(Count(*tumble, 0, kWidth, 0, static_cast<int>(knee.y), IsSkin), 20)
        << "the ragdoll is drawn";
}

TEST_F(SeatPictureTest, RidingShowsTheBikeFromBehind) {
    Seconds(0.5f);
    PlacePlayer({-5.0f, 0.05f, 8.0f});
    Seconds(0.5f);
    Click("BikeDoorButton");
    // The accelerator stays pressed, so the picture is taken while riding.
    InputSystemManager::Instance->AccelerationPress();
    Seconds(1.5f);
    auto riding = Picture("playground_riding");
    ASSERT_TRUE(riding);
    const Vector3 bike = OnScreen(Named("Bike").transform().position());
    EXPECT_GT(bike.z, 0.0f) << "in front of the camera";
    EXPECT_GT(Count(*riding, kWidth / 3, 2 * kWidth / 3, 0, kHeight / 2, IsBluePaintOrShirt), 400)
        << "bike and rider in the lower middle of the view";
}

}  // namespace
}  // namespace player_test
