/*
 * Drives a vehicle along x while a camera component cuts between three shots, and checks which
 * camera is live and where it stands. The cameras are separate inactive objects, while the mounts
 * are children of the vehicle and move with it, so a camera that tracks can be told from one that
 * stays put. Time is counted in frames of one sixtieth of a second, and the component's own t is
 * read to find the end of the loop.
 */
#include "tests/vehicles/vehicle_fixture.h"

namespace vehicles_test {
namespace {

class CinematicViewTest : public VehicleTest {
  protected:
    CinematicViewTest() {
        vehicle = &Object("Vehicle", nullptr, {0, 0, 0});
        for (int i = 0; i < 3; ++i) {
            camera[i] = &Object("Camera" + std::to_string(i + 1), nullptr, {}, false);
            mount[i] = &Object("Mount" + std::to_string(i + 1), &vehicle->transform(),
                               {static_cast<float>(i + 1) * 3.0f, 2.0f, -5.0f});
        }
        view = &vehicle->AddComponent<CinematicView>();
        view->Camera1 = camera[0];
        view->Camera2 = camera[1];
        view->Camera3 = camera[2];
        view->Car = vehicle;
        view->CameraPosition1 = mount[0];
        view->CameraPosition2 = mount[1];
        view->CameraPosition3 = mount[2];
    }
    // Moves the vehicle (and its mounts) along x each frame.
    void DriveFrames(int count) {
        // Moves before stepping, so the component sees the new mount positions in the same frame.
        // Sixty calls shift the vehicle by 6 units.
        for (int i = 0; i < count; ++i) {
            vehicle->transform().Translate({0.1f, 0, 0}, Space::World);
            Frames(1);
        }
    }
    bool Shows(int index) const {
        for (int i = 0; i < 3; ++i) {
            // Demands that the chosen camera is on and both others are off, so two live cameras
            // fail just as none would.
            if (camera[i]->activeSelf() != (i == index)) {
                return false;
            }
        }
        return true;
    }

    GameObject* vehicle = nullptr;
    GameObject* camera[3] = {};
    GameObject* mount[3] = {};
    CinematicView* view = nullptr;
};

TEST_F(CinematicViewTest, ThreeShotLoop) {
    DriveFrames(60);  // t = 1.0
    EXPECT_TRUE(Shows(0));
    EXPECT_EQ(camera[0]->transform().position(), mount[0]->transform().position());

    DriveFrames(63);  // t = 2.05: cut to shot 2 at mount 2
    EXPECT_TRUE(Shows(1));
    EXPECT_EQ(camera[1]->transform().position(), mount[1]->transform().position());
    // The mounts move 0.1 per frame, so equality here means the stored position was taken in this
    // very frame.
    EXPECT_EQ(view->CameraOldPosition, mount[1]->transform().position());

    DriveFrames(120);  // t = 4.05: frozen where it was cut in, though the mount moved on
    const Vector3 cutIn = view->CameraOldPosition;
    EXPECT_EQ(camera[1]->transform().position(), cutIn);
    EXPECT_NE(mount[1]->transform().position(), cutIn);
    const Vector3 toCar = (vehicle->transform().position() - cutIn).normalized();
    // Both vectors have unit length, so a dot product above 0.99 means the camera points within
    // about 8 degrees of the vehicle.
    EXPECT_GT(Vector3::Dot(camera[1]->transform().forward(), toCar), 0.99f)
        << "turning towards the vehicle since 2.6 s";

    DriveFrames(66);  // t = 5.15: camera 3 already tracks its mount while hidden
    EXPECT_TRUE(Shows(1));
    EXPECT_EQ(camera[2]->transform().position(), mount[2]->transform().position());

    DriveFrames(114);  // t = 7.05: cut to shot 3
    EXPECT_TRUE(Shows(2));
    EXPECT_EQ(camera[2]->transform().position(), mount[2]->transform().position());

    float highest = view->t;
    // Steps until t falls, which leaves the last value before the restart in highest. That value
    // must lie within one frame below 9.1, as t goes back to 0 in the frame that would pass it.
    while (view->t >= highest) {
        highest = view->t;
        DriveFrames(1);
    }
    EXPECT_GT(highest, 9.1f - kFrame);
    EXPECT_LE(highest, 9.1f + 1e-4f);
    EXPECT_FLOAT_EQ(view->t, 0.0f) << "restarted past 9.1 s";
    DriveFrames(1);
    EXPECT_TRUE(Shows(0));
}

TEST_F(CinematicViewTest, KeepsItsPlaceInTheLoopWhileDisabled) {
    // 150 frames give t = 2.5, which is inside shot 2.
    DriveFrames(150);
    const float t = view->t;
    view->SetEnabled(false);
    // With all three cameras off and no frame run after enabling, a live camera 2 below can come
    // from the enabling itself and not from an update.
    for (GameObject* shot : camera) {
        shot->SetActive(false);  // as switching the view off does
    }
    DriveFrames(30);
    EXPECT_FLOAT_EQ(view->t, t);
    view->SetEnabled(true);
    EXPECT_TRUE(Shows(1)) << "shot 2's camera is live before the next late update";
    DriveFrames(1);
    EXPECT_NEAR(view->t, t + kFrame, 1e-5f);
}

}  // namespace
}  // namespace vehicles_test
