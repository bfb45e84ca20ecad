/*
 * Fires the rifle and the pistol in turn in the drawn playground and looks in the picture for the
 * flash at each muzzle. The flash object's world position is projected to a pixel, and the warm,
 * bright pixels in a square around it are counted. The trigger stays held until the picture has
 * been read.
 */
#include "platform/render/camera.h"
#include "tests/game/playground_picture.h"

namespace player_test {
namespace {

class PlaygroundFlashPictureTest : public PlaygroundPictureFixture {
  protected:
    // Warm, bright pixels (the flash) within `radius` pixels of the screen point.
    int FlashPixelsAround(const Texture& picture, const Vector3& screen, int radius) const {
        int count = 0;
        for (int y = -radius; y <= radius; ++y) {
            for (int x = -radius; x <= radius; ++x) {
                // The projected point is cut to whole pixels and a square of 2 * radius + 1 a side
                // is scanned: radius 8 gives 17 x 17, or 289 pixels, of which the test wants four.
                const Color pixel = picture.GetPixel(static_cast<int>(screen.x) + x,
                                                     static_cast<int>(screen.y) + y);
                count += pixel.r > 0.9f && pixel.g > 0.65f && pixel.b < 0.7f ? 1 : 0;
            }
        }
        return count;
    }
};

// Each gun's flash shows at its own muzzle while it fires.
TEST_F(PlaygroundFlashPictureTest, EachGunShowsItsFlashAtItsMuzzle) {
    Seconds(0.5f);
    const Camera& camera = *Named("Main Camera").GetComponent<Camera>();
    for (const char* gun : {"RifleEntry", "PistolEntry"}) {
        SCOPED_TRACE(gun);
        Click("WheelButton");
        Seconds(kFrame);
        Click(gun);
        Seconds(kFrame);
        Named("ShootButton").GetComponent<Button>()->onPress.Invoke();
        // Of these 30 frames just the last is drawn, so the flash must be lit on that very frame.
        Seconds(0.5f);
        const GameObject& flash = Named(std::string(gun) == "RifleEntry" ? "Rifle" : "Pistol")
                                      .transform()
                                      .Find("Flash")
                                      ->gameObject();
        ASSERT_TRUE(flash.activeInHierarchy());
        const auto picture =
            Picture(gun == std::string("RifleEntry") ? "rifle_flash" : "pistol_flash");
        ASSERT_TRUE(picture);
        const Vector3 screen =
            camera.WorldToScreenPoint(flash.transform().position(), kWidth, kHeight);
        EXPECT_GE(FlashPixelsAround(*picture, screen, 8), 4) << screen.x << ", " << screen.y;
        Named("ShootButton").GetComponent<Button>()->onRelease.Invoke();
        Seconds(0.2f);
    }
}

}  // namespace
}  // namespace player_test
