#include <cstdlib>

#include "tests/game/playground_picture.h"

namespace player_test {
namespace {

// The playground drawn off screen: on foot, aiming, driving and in the cinematic view. Each
// picture must show more than one colour.
class PlaygroundPictureTest : public PlaygroundPictureFixture {
  protected:
    // Checks the last frame shows a picture, not one flat colour.
    void CheckVaried(const char* name) {
        const auto picture = Picture(name);
        ASSERT_TRUE(picture);
        const Color corner = picture->GetPixel(0, 0);
        int different = 0;
        for (int y = 0; y < kHeight; y += 9) {
            for (int x = 0; x < kWidth; x += 9) {
                const Color pixel = picture->GetPixel(x, y);
                different += std::abs(pixel.r - corner.r) + std::abs(pixel.g - corner.g) > 0.1f;
            }
        }
        EXPECT_GT(different, 200) << name;
    }
};

TEST_F(PlaygroundPictureTest, OnFootAimingDrivingAndCinematic) {
    Seconds(1.0f);
    CheckVaried("playground_on_foot");
    InputSystemManager& panel = *InputSystemManager::Instance;
    Click("PistolEntry");
    panel.Aim();
    Seconds(1.0f);
    CheckVaried("playground_aiming");
    panel.Aim();
    PlacePlayer({2.0f, 0.05f, 8.0f});
    Seconds(0.5f);
    Click("DoorButton");
    Seconds(2.0f);
    panel.AccelerationPress();
    Seconds(3.0f);
    CheckVaried("playground_driving");
    panel.CinematicView();
    Seconds(1.0f);  // the first shot: ahead of the car, looking back
    CheckVaried("playground_cinematic");
}

}  // namespace
}  // namespace player_test
