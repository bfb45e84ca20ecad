/*
 * Checks the camera's aim framing, its orbit around the player and the touch-drag look. The
 * framing and follow tests compare one frame's step with the expected share of the remaining
 * distance, or run many frames and check where the motion settles. The touch tests need both a
 * touch in the input system and a pointer-down call on the look component before a drag can turn
 * the pivot.
 */
#include "tests/player/player_fixture.h"

namespace player_test {
namespace {

using CameraTest = PlayerSceneTest;

TEST_F(CameraTest, AimFramingBlendsInAndOutFromWhereverItIs) {
    Frames(1);
    // The share of the remaining distance that position and field of view cover in one frame.
    const float k = 6.0f * kFrame;
    Input::Holster = false;
    Input::Aim = true;
    Frames(1);
    EXPECT_NEAR(camera->transform().localPosition().x, 0.6f * k, 1e-4f);
    EXPECT_NEAR(camera->transform().localPosition().y, 1.21f + (1.5f - 1.21f) * k, 1e-4f);
    EXPECT_NEAR(camera->transform().localPosition().z, -3.7f, 1e-5f);
    EXPECT_NEAR(view->fieldOfView, 60.0f - 20.0f * k, 1e-3f);
    EXPECT_NEAR(rig->weight, 12.0f * kFrame, 1e-4f);
    EXPECT_TRUE(crossHair->activeSelf());
    Frames(2);
    // Taken part way through the blend: the way back must start from these values, not jump to the
    // fully aimed ones.
    const float fieldOfView = view->fieldOfView;
    const float weight = rig->weight;
    Input::Aim = false;
    Input::Holster = true;
    Frames(1);
    EXPECT_NEAR(view->fieldOfView, fieldOfView + (60.0f - fieldOfView) * k, 1e-3f);
    EXPECT_NEAR(rig->weight, weight - weight * 12.0f * kFrame, 1e-4f);
    EXPECT_FALSE(crossHair->activeSelf());
}

TEST_F(CameraTest, TheViewOrbitsAStillPlayerAndTurnsHimOnceHeMoves) {
    cameraRig->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    Frames(10);
    EXPECT_EQ(player->transform().rotation(), Quaternion::identity());
    Stick(0, 0.5f);
    Frames(1);
    const float firstTurn = player->transform().eulerAngles().y;
    EXPECT_NEAR(firstTurn, 90.0f * 6.0f * kFrame, 1.0f);
    // Each step covers a share of what is left, so the turn nears 90 degrees gradually and needs
    // many frames to settle.
    Frames(120);
    EXPECT_NEAR(player->transform().eulerAngles().y, 90.0f, 0.5f);
}

TEST_F(CameraTest, ThePivotFollowsThePlayer) {
    player->transform().SetPosition({4, 0, 0});
    Frames(120);
    EXPECT_NEAR(cameraRig->transform().position().x, 4.0f, 0.01f);
}

class TouchLookTest : public PlayerSceneTest {
  protected:
    // One finger down on the panel, then moved by `drag` pixels in the next frame.
    void Drag(const Vector2& drag) {
        input.BeginTouch(1, {500, 300});
        Frames(1);
        PointerEventData down;
        // The look component gets the id from the engine's touch list, which need not equal the 1
        // passed to BeginTouch.
        down.pointerId = engine::Input::GetTouch(0).fingerId;
        look->OnPointerDown(down);
        input.MoveTouch(1, Vector2(500, 300) + drag);
        Frames(1);
    }
    Vector3 PivotAngles() const { return cameraRig->transform().eulerAngles(); }
};

TEST_F(TouchLookTest, HorizontalDragTurnsOnlyTheYaw) {
    Drag({20, 0});
    EXPECT_NEAR(look->xsenstivity, 20 * 30.0f * kFrame, 1e-4f);
    // 20 pixels turn the view 10 degrees, half a degree per pixel.
    EXPECT_NEAR(PivotAngles().y, 10.0f, 1e-3f);
    EXPECT_NEAR(PivotAngles().x, 0.0f, 1e-3f);
}

TEST_F(TouchLookTest, UpwardDragPitchesTheViewUpOnly) {
    Drag({0, 6});
    // Euler angles are read back between 0 and 360, so 3 degrees of upward pitch from a 6-pixel
    // drag appear as 357.
    EXPECT_NEAR(PivotAngles().x, 360.0f - 3.0f, 1e-3f);
    EXPECT_NEAR(PivotAngles().y, 0.0f, 1e-3f);
}

TEST_F(TouchLookTest, LiftingTheFingerOrAMissingTouchStopsTheLook) {
    Drag({20, 0});
    look->OnPointerUp({});
    input.MoveTouch(1, {560, 300});
    Frames(1);
    EXPECT_NEAR(PivotAngles().y, 10.0f, 1e-3f);
    // Switches the look on again, so that the missing touch index alone has to stop it.
    look->Touching();
    look->pointerid = 3;  // no touch at that index this frame
    input.MoveTouch(1, {600, 300});
    Frames(1);
    EXPECT_NEAR(PivotAngles().y, 10.0f, 1e-3f);
}

}  // namespace
}  // namespace player_test
