/*
 * Exercises small visual components and camera tools by running frames and reading back what they
 * write. The effect tests give an object its own material and check the tint, emission or texture
 * offset that the component sets on it. The camera tests feed simulated keys and mouse moves and
 * check position or angle. Many expected values depend on the fixture's step of a sixtieth of a
 * second, so they are worked out in frames.
 */
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/render/light.h"
#include "tests/world/world_fixture.h"
#include "world/camera_freeflight.h"
#include "world/camera_look.h"
#include "world/fly_camera.h"
#include "world/gr_cam_rotate.h"
#include "world/light_flashing.h"
#include "world/move_camera.h"
#include "world/orbit_camera.h"
#include "world/text_flash.h"
#include "world/tiled_texture_animation.h"

namespace world_test {
namespace {

class EffectsTest : public WorldTest {
  protected:
    // Every call creates a fresh material, so what one object's effect writes cannot show up on
    // another object of the test.
    MeshRenderer& Renderer(GameObject& object) {
        object.AddComponent<MeshFilter>().sharedMesh = Mesh::Cube();
        MeshRenderer& renderer = object.AddComponent<MeshRenderer>();
        renderer.SetSharedMaterial(Material::Create());
        return renderer;
    }
};

// Alpha runs from 0.5 at the lowest intensity to 1 at the highest. With the range 0.5 to 5, an
// intensity of 2.75 is halfway, (2.75 - 0.5) / 4.5 = 0.5, which gives 0.5 + 0.5 x 0.5 = 0.75.
TEST_F(EffectsTest, LightFlashingMapsTheIntensityOntoTheGlowAlpha) {
    GameObject& lamp = Object("Lamp");
    lamp.AddComponent<Light>();
    GameObject& glow = Object("Glow");
    Renderer(glow).material()->SetColor("_TintColor", Color(1.0f, 0.5f, 0.2f, 0.3f));
    LightFlashing& flashing = lamp.AddComponent<LightFlashing>();
    flashing.mGlow = glow;
    Frames(1);
    const std::vector<std::pair<float, float>> cases = {{0.5f, 0.5f}, {5.0f, 1.0f}, {2.75f, 0.75f}};
    for (const auto& [intensity, alpha] : cases) {
        EXPECT_FLOAT_EQ(flashing.GlowAlpha(intensity), alpha) << intensity;
    }
    // With min equal to max the position in the range would be 0 / 0, so this case needs an answer
    // of its own.
    flashing.min = flashing.max = 2.0f;
    EXPECT_FLOAT_EQ(flashing.GlowAlpha(2.0f), 1.0f) << "an empty range gives full glow";

    // Red and green must come through unchanged, as the component writes only the alpha of the
    // tint.
    const Color tint = glow.GetComponent<MeshRenderer>()->material()->GetColor("_TintColor");
    EXPECT_FLOAT_EQ(tint.r, 1.0f);
    EXPECT_FLOAT_EQ(tint.g, 0.5f);
    EXPECT_TRUE(std::isfinite(tint.a));
}

TEST_F(EffectsTest, LightFlashingStepsEveryIntervalWithinItsRange) {
    GameObject& lamp = Object("Lamp");
    Light& light = lamp.AddComponent<Light>();
    light.intensity = 1.0f;
    GameObject& glow = Object("Glow");
    Renderer(glow);
    LightFlashing& flashing = lamp.AddComponent<LightFlashing>();
    flashing.mGlow = glow;
    Frames(1);
    EXPECT_TRUE(flashing.IsInvoking("OneLightChange"));
    // Start only schedules the change; the lamp keeps its own intensity until the first interval
    // is over.
    EXPECT_FLOAT_EQ(light.intensity, 1.0f);
    int changes = 0;
    float last = light.intensity;
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        // Counts the frames on which the intensity moved. Sixty frames are one second, and one
        // second holds five intervals of 0.2 s.
        changes += light.intensity != last;
        last = light.intensity;
        EXPECT_GE(light.intensity, 0.5f);
        EXPECT_LE(light.intensity, 5.0f);
    }
    EXPECT_EQ(changes, 5) << "every 0.2 s";
    Frames(2);  // the change runs after the frame's updates; the glow follows next frame
    const float alpha = glow.GetComponent<MeshRenderer>()->material()->GetColor("_TintColor").a;
    EXPECT_FLOAT_EQ(alpha, flashing.GlowAlpha(light.intensity));
}

TEST_F(EffectsTest, LightFlashingWithEqualRangeWritesAlphaOneAndWithoutALightNothing) {
    GameObject& lamp = Object("Lamp");
    lamp.AddComponent<Light>();
    GameObject& glow = Object("Glow");
    Renderer(glow);
    LightFlashing& flashing = lamp.AddComponent<LightFlashing>();
    flashing.mGlow = glow;
    flashing.min = flashing.max = 3.0f;
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(glow.GetComponent<MeshRenderer>()->material()->GetColor("_TintColor").a, 1.0f);

    // Without a Light there is no intensity to map, so the glow must keep the alpha it was given,
    // 0.25, and no error may be logged.
    GameObject& dark = Object("Dark");
    GameObject& darkGlow = Object("DarkGlow");
    Renderer(darkGlow).material()->SetColor("_TintColor", Color(1, 1, 1, 0.25f));
    dark.AddComponent<LightFlashing>().mGlow = darkGlow;
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(darkGlow.GetComponent<MeshRenderer>()->material()->GetColor("_TintColor").a,
                    0.25f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Time 3 gives 3 x 0.5 = 1.5, which folds back to 0.5 on a length of 1; time 5 gives 2.5, which
// folds to 0.5 again. Time 2 is the peak and time 4 the next zero.
TEST_F(EffectsTest, TextFlashPingPongsInGammaSpaceAndNeverGoesNaN) {
    GameObject& sign = Object("Sign");
    Renderer(sign);
    TextFlash& flash = sign.AddComponent<TextFlash>();
    // ping-pong of (time x 0.5) over length 1, then linear to gamma
    const std::vector<std::pair<float, float>> cases = {
        {0.0f, 0.0f}, {1.0f, Mathf::LinearToGammaSpace(0.5f)},
        {2.0f, 1.0f}, {3.0f, Mathf::LinearToGammaSpace(0.5f)},
        {4.0f, 0.0f}, {5.0f, Mathf::LinearToGammaSpace(0.5f)}};
    for (const auto& [time, strength] : cases) {
        EXPECT_NEAR(flash.Strength(time, 1.0f), strength, 1e-5f) << time;
    }
    // No ping-pong can run over a zero, negative or non-finite length, so the strength must be
    // exactly 0; a NaN would fail this comparison.
    for (float length : {0.0f, -1.0f, NAN, INFINITY}) {
        EXPECT_EQ(flash.Strength(3.0f, length), 0.0f) << length;
    }
    // A zero range through the whole component, not just the helper: the emission it writes must
    // be 0 in both channels read.
    flash.minEmisson = flash.maxEmisson = 0.0f;
    Frames(3);
    const Color emission =
        sign.GetComponent<MeshRenderer>()->material()->GetColor("_EmissionColor");
    EXPECT_EQ(emission.r, 0.0f);
    EXPECT_EQ(emission.a, 0.0f);
    flash.minEmisson = 0.1f;
    flash.maxEmisson = 1.1f;
    Seconds(2.0f);
    const Color pulsing = sign.GetComponent<MeshRenderer>()->material()->GetColor("_EmissionColor");
    EXPECT_GT(pulsing.r, 0.0f);
    // The upper bound is the maximum emission after the gamma step, with a little room for
    // rounding.
    EXPECT_LE(pulsing.r, Mathf::LinearToGammaSpace(1.1f) + 1e-5f);
    EXPECT_EQ(pulsing.r, pulsing.a) << "all four channels scale alike";
}

class TiledTextureTest : public EffectsTest {
  protected:
    // The offsets shown, one entry per change, over `frames` frames.
    std::vector<Vector2> Offsets(Tiled_Texture_Animation& sheet, int frames) {
        // Repeats are folded: an offset held for six frames gives one entry, so index n is the
        // n-th tick. A sheet that stands still gives a single entry however long it runs.
        std::vector<Vector2> offsets;
        const Material& material = *sheet.GetComponent<MeshRenderer>()->material();
        for (int frame = 0; frame < frames; ++frame) {
            Frames(1);
            const Vector2 offset = material.GetTextureOffset("_MainTex");
            if (offsets.empty() || !(offsets.back() == offset)) {
                offsets.push_back(offset);
            }
        }
        return offsets;
    }
    Tiled_Texture_Animation& Sheet(int columns, int rows) {
        GameObject& object = Object("Sheet");
        Renderer(object);
        Tiled_Texture_Animation& sheet = object.AddComponent<Tiled_Texture_Animation>();
        // The tile counts are set before any frame runs, because the component checks them once at
        // its start.
        sheet._uvTieX = columns;
        sheet._uvTieY = rows;
        return sheet;
    }
};

TEST_F(TiledTextureTest, AFourByFourSheetPlaysOnceThenLoopsFromFrameThree) {
    Tiled_Texture_Animation& sheet = Sheet(4, 4);
    Frames(1);
    const Material& material = *sheet.GetComponent<MeshRenderer>()->material();
    EXPECT_TRUE(material.GetTextureScale("_MainTex") == Vector2(0.25f, 0.25f));
    // A tick lasts six frames. The first pass has 16 ticks and 15 more show the loop; three extra
    // frames keep the last tick from being cut off.
    const std::vector<Vector2> offsets = Offsets(sheet, (16 + 15) * 6 + 3);
    ASSERT_GE(offsets.size(), 31u);
    // Rows count down from the top of the texture. Frame 0 is column 0, row 1, offset (0, 0.75);
    // frame 12 reaches row (3 + 1) % 4 = 0, whose offset is 1 rather than 0.
    auto expected = [](int frame) {
        const int column = frame % 4;
        const int row = (frame / 4 + 1) % 4;
        return Vector2(0.25f * column, 1.0f - 0.25f * row);
    };
    for (int tick = 0; tick < 16; ++tick) {
        EXPECT_TRUE(offsets[tick] == expected(tick)) << "tick " << tick;
    }
    // The loop covers frames 3 to 15, thirteen in all: tick 16 shows frame 3, tick 28 shows frame
    // 15 and tick 29 is back at frame 3.
    for (int tick = 16; tick < 31; ++tick) {
        EXPECT_TRUE(offsets[tick] == expected(3 + (tick - 16) % 13)) << "tick " << tick;
    }
    EXPECT_TRUE(offsets[15] == Vector2(0.75f, 1.0f)) << "the last row is offset 1 (repeat wrap)";
}

// With one tile the row is (0 + 1) % 1 = 0, so the offset is (0, 1) from the start, and later
// ticks give the same value.
TEST_F(TiledTextureTest, AOneByOneSheetNeverMovesAfterTheFirstTick) {
    Tiled_Texture_Animation& sheet = Sheet(1, 1);
    const std::vector<Vector2> offsets = Offsets(sheet, 60);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_TRUE(offsets[0] == Vector2(0.0f, 1.0f));
}

TEST_F(TiledTextureTest, NoColumnsOrNoRendererDisablesAtStartWithOneLine) {
    const std::vector<std::pair<int, int>> cases = {{0, 4}, {4, 0}, {-1, 2}};
    for (const auto& [columns, rows] : cases) {
        // The log is emptied for each case, so a count of 1 belongs to this sheet. Three frames
        // show that the warning is not repeated.
        log.Clear();
        Tiled_Texture_Animation& sheet = Sheet(columns, rows);
        Frames(3);
        EXPECT_FALSE(sheet.enabled());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains("needs _uvTieX and _uvTieY above 0", LogLevel::Warning));
    }
    Tiled_Texture_Animation& bare = Object("Bare").AddComponent<Tiled_Texture_Animation>();
    Frames(1);
    EXPECT_FALSE(bare.enabled());
}

TEST_F(TiledTextureTest, TheWaitDelaysTheFirstFrame) {
    Tiled_Texture_Animation& sheet = Sheet(2, 2);
    sheet.mWaitBeforeStart = 1.0f;
    Frames(1);
    const Material& material = *sheet.GetComponent<MeshRenderer>()->material();
    Seconds(0.9f);
    EXPECT_EQ(sheet.mFrameCntr, 0);
    // During the wait the sheet already shows frame 0, which on a 2 by 2 sheet is offset (0, 0.5).
    // Only the counter stands still until a second has passed.
    EXPECT_TRUE(material.GetTextureOffset("_MainTex") == Vector2(0.0f, 0.5f));
    Frames(6);
    EXPECT_EQ(sheet.mFrameCntr, 1);
}

class CameraToolsTest : public WorldTest {};

TEST_F(CameraToolsTest, FreeflightPitchStopsAtEightyNineAndAHalfDegrees) {
    CameraFreeflight& camera = Object("Camera").AddComponent<CameraFreeflight>();
    input->PressMouseButton(MouseButton::Right);
    input->MoveMouse({100, 100});
    // This frame fixes the mouse's starting position, so the loop below feeds even steps of 100
    // pixels.
    Frames(1);
    for (int frame = 0; frame < 20; ++frame) {
        input->MoveMouse({100, 100.0f + 100.0f * (frame + 1)});
        Frames(1);
    }
    EXPECT_FLOAT_EQ(camera.rotY, 89.5f);
    for (int frame = 0; frame < 40; ++frame) {
        // Carries on from 2100, where the upward loop ended, so there is no jump. It runs twice as
        // long because the pitch has to cross 179 degrees from one stop to the other.
        input->MoveMouse({100, 2100.0f - 100.0f * (frame + 1)});
        Frames(1);
    }
    EXPECT_FLOAT_EQ(camera.rotY, -89.5f);
}

TEST_F(CameraToolsTest, FreeflightMovesFasterWithShift) {
    CameraFreeflight& camera = Object("Camera").AddComponent<CameraFreeflight>();
    input->PressKey(KeyCode::W);
    Seconds(2.0f);
    const float normal = camera.transform().position().z;
    input->PressKey(KeyCode::LeftShift);
    Seconds(1.0f);
    // W stays down, so only the distance covered since shift was pressed is measured.
    const float fastStep = camera.transform().position().z - normal;
    EXPECT_GT(normal, 10.0f);
    EXPECT_NEAR(fastStep, 50.0f, 2.0f);
}

TEST_F(CameraToolsTest, GRCamRotateTurnsPointThreeDegreesPerFrame) {
    GameObject& turntable = Object("Turntable");
    turntable.AddComponent<GRCamRotate>();
    Frames(100);
    EXPECT_NEAR(turntable.transform().eulerAngles().y, 30.0f, 1e-3f);
    // The same hundred frames at a third of the rate must add 30 degrees again; a turn scaled by
    // time would add 90.
    scene.Run(100, 1.0f / 20.0f);
    EXPECT_NEAR(turntable.transform().eulerAngles().y, 60.0f, 1e-3f) << "frame time plays no part";
}

// The player stands 5 higher, yet the pitch must stay 0. Equal x and z offsets make the yaw 45
// degrees.
TEST_F(CameraToolsTest, CameraLookOnlyYawsTowardsThePlayer) {
    GameObject& player = Object("Player", {10, 5, 10});
    player.SetTag("Player");
    GameObject& looker = Object("Looker", {0, 0, 0});
    looker.AddComponent<CameraLook>();
    Frames(1);
    const Vector3 angles = looker.transform().eulerAngles();
    EXPECT_NEAR(angles.y, 45.0f, 1e-3f);
    EXPECT_NEAR(angles.x, 0.0f, 1e-3f);
}

TEST_F(CameraToolsTest, FlyCameraAcceleratesWhileShiftIsHeld) {
    FlyCamera& camera = Object("Camera").AddComponent<FlyCamera>();
    input->PressKey(KeyCode::E);
    Frames(1);
    EXPECT_NEAR(camera.transform().position().y, 100.0f / 60.0f, 1e-3f);
    input->ReleaseKey(KeyCode::E);
    input->PressKey(KeyCode::D);
    input->PressKey(KeyCode::LeftShift);
    Frames(1);
    const float firstStep = camera.transform().position().x;
    Seconds(1.0f);
    // The run factor starts at 1 and grows by the frame time before it is used: (1 + 1/60) x 250 /
    // 60 is about 4.24 units in the first frame.
    EXPECT_NEAR(firstStep, (1.0f + kFrame) * 250.0f * kFrame, 1e-2f);
    EXPECT_GT(camera.totalRun, 1.9f);
    const float held = camera.totalRun;
    input->ReleaseKey(KeyCode::LeftShift);
    Frames(1);
    // About 2.02 halves to 1.01 on the first frame without shift. The next half, about 0.5, is
    // below the floor and is raised to 1.
    EXPECT_FLOAT_EQ(camera.totalRun, held * 0.5f) << "halved, not below 1";
    Frames(1);
    EXPECT_FLOAT_EQ(camera.totalRun, 1.0f);
}

TEST_F(CameraToolsTest, MoveCameraZoomsAlongItsForwardByTheDragFromWhereItBegan) {
    MoveCamera& camera = Object("Camera").AddComponent<MoveCamera>();
    input->SetScreenSize(1000, 500);
    input->SetMouseActsAsTouch(false);
    input->MoveMouse({500, 250});
    input->PressMouseButton(MouseButton::Middle);
    // The drag is measured from the mouse position in this frame, so it must run before the mouse
    // moves.
    Frames(1);
    input->MoveMouse({500, 300});  // 0.1 of the viewport up
    Frames(10);
    // 50 pixels of a 500 pixel screen are 0.1, times 4 is 0.4 units a frame. The mouse rests
    // during the ten frames and the camera still covers 4 units, as the offset from the start
    // counts, not the movement.
    EXPECT_NEAR(camera.transform().position().z, 10 * 0.1f * 4.0f, 1e-3f);
    input->ReleaseMouseButton(MouseButton::Middle);
    Frames(5);
    EXPECT_FALSE(camera.isZooming);
    EXPECT_NEAR(camera.transform().position().z, 4.0f, 1e-3f);
}

TEST_F(CameraToolsTest, OrbitCameraTakesTheWholeHitDistanceOffItsDistance) {
    GameObject& target = Object("Target", {0, 0, 0});
    GameObject& wall = Object("Wall", {0, 0, -1.0f});
    // The box gets its size while the wall is inactive, so it becomes active already 4 by 4 by
    // 0.2.
    wall.SetActive(false);
    wall.AddComponent<BoxCollider>().size = {4, 4, 0.2f};
    wall.SetActive(true);
    GameObject& cameraObject = Object("Orbit", {0, 0, -3});
    OrbitCamera& camera = cameraObject.AddComponent<OrbitCamera>();
    camera.target = target.transform();
    camera.distance = 3.0f;
    Frames(1);
    // The wall's face towards the target is at -1 + 0.1 = -0.9, hence the 0.9. The camera then
    // sits at the new distance of 2.1 behind the target.
    EXPECT_NEAR(camera.distance, 3.0f - 0.9f, 1e-3f) << "hit at 0.9 m from the target";
    EXPECT_NEAR(cameraObject.transform().position().z, -2.1f, 1e-3f);
}

TEST_F(CameraToolsTest, OrbitCameraWithoutATargetWarns) {
    Object("Orbit").AddComponent<OrbitCamera>();
    Frames(1);
    EXPECT_TRUE(log.Contains("Orbit Camera - No Target Set", LogLevel::Warning));
}

}  // namespace
}  // namespace world_test
