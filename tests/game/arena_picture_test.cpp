/*
 * Draws the arena and the AI samples scene without a window and judges them by counting or
 * sampling pixels and by reading widget rectangles. Seconds advances the scene undrawn, and
 * Picture then draws a single frame and reads it back. The fixture gives input, renderer and
 * layout the same screen size, so a widget's rectangle, a mouse position and a pixel share one
 * coordinate system. One GL context serves the whole process, while the scene and its systems are
 * built anew for each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/behaviours/cover_shooter_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "ai/samples/shoot.h"
#include "game/debug/ai_debugger.h"
#include "game/game_scenes.h"
#include "game/headless_runner.h"
#include "platform/core/core.h"
#include "platform/core/inspector.h"
#include "platform/core/scene_file.h"
#include "platform/physics/character_controller.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/render_system.h"
#include "player/input_system_manager.h"
#include "player/player_camera.h"
#include "world/build_settings.h"

namespace game {
namespace {

using engine::Color;
using engine::Vector3;

constexpr int kArenaBuildIndex = 4;
constexpr int kAiSamplesBuildIndex = 5;

// The arena scenes drawn off screen at 960 x 540 with the AI debugger on, the camera raised over
// the yard. With SANDBOX_SCREENSHOTS naming a folder the pictures are saved there as PNG files.
class ArenaPictureTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 540;

    // Order matters: the context must be current before the RenderSystem is made, and the systems,
    // build settings and scene list must be in place before a test calls Load. InstallSystems is
    // told there is no window, so the renderer is added here.
    void SetUp() override {
        std::string error;
        // The static initialiser runs once, for the first test that gets here; later tests find
        // the same context and just make it current again.
        static std::unique_ptr<engine::OffscreenContext> context =
            engine::OffscreenContext::Create(error);
        ASSERT_NE(context, nullptr) << error;
        context->MakeCurrent();
        StartFreshRun(5);
        engine::Log::SetStderrEnabled(false);
        engine::SceneFile::SetDataRoot(PLAYGROUND_DATA_DIR);
        BuildSettings::Set(BuildSettings::Load());
        scene = std::make_unique<engine::Scene>();
        InstallSystems(*scene, /*windowed=*/false);
        RegisterScenes();
        scene->GetSystem<engine::InputDevices>()->SetScreenSize(kWidth, kHeight);
        renderer = &scene->AddSystem<engine::RenderSystem>(kWidth, kHeight);
        ASSERT_TRUE(renderer->usable());
        scene->SetRendering(true);
    }
    // The scene goes first, while the input manager it may use is still set up. The manager and
    // the log switch are global, so they are put back for the next test.
    void TearDown() override {
        scene.reset();
        Dravik::INPUTSystemManger::InputSystemManager::Instance.Reset();
        engine::Log::SetStderrEnabled(true);
    }
    void Load(int sceneIndex) { ASSERT_TRUE(scene->LoadSceneNow(sceneIndex)); }
    // Frames between pictures are not drawn: software GL would make the test slow.
    void Seconds(float seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame: 0.25 s gives 15.5 and so 15
        // frames, and 1/60 s gives one frame even if the product falls just below 1. Drawing stays
        // off until Picture turns it on.
        scene->SetRendering(false);
        scene->Run(static_cast<int>(seconds * 60.0f + 0.5f));
    }
    TarvixAI& Agent(const char* name) { return *scene->Find(name)->GetComponent<TarvixAI>(); }
    void PlacePlayer(const Vector3& position) {
        engine::GameObject& player = *scene->Find("Player");
        // The controller is off while the transform is set, so this is a jump to the spot and not
        // a walk there.
        player.GetComponent<engine::CharacterController>()->SetEnabled(false);
        player.transform().SetPosition(position);
        player.GetComponent<engine::CharacterController>()->SetEnabled(true);
    }
    // The main camera held at `from` looking at `at`, free of the player's rig.
    void HoldCamera(const Vector3& from, const Vector3& at) {
        engine::GameObject& camera = engine::Camera::main()->gameObject();
        // Left enabled, the follow script would go on steering the camera in the following frames.
        // Detaching it from its parent keeps the player's movement from carrying it along. Nothing
        // here undoes this, so the camera stays held until the next call or the end of the test.
        if (auto* follow = camera.GetComponent<Dravik::PlayerCamera::PlayerCamera>()) {
            follow->SetEnabled(false);
        }
        camera.transform().SetParent(nullptr);
        camera.transform().SetPosition(from);
        camera.transform().LookAt(at);
    }
    // Taking a picture also moves the game on by one frame, which matters for things shown briefly
    // such as a shot line. Drawing remains on until the next call of Seconds.
    std::shared_ptr<engine::Texture> Picture(const char* name) {
        scene->SetRendering(true);
        scene->Run(1);
        auto picture = renderer->ReadPixels();
        if (const char* folder = std::getenv("SANDBOX_SCREENSHOTS")) {
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(renderer->SaveScreenshot(std::string(folder) + "/" + name + ".png"));
        }
        return picture;
    }
    // Pixels within `tolerance` of `color` in every channel.
    static int Count(const engine::Texture& picture, const Color& color, float tolerance) {
        // The comparison is strict and ignores alpha. For the attack red (1, 0.2, 0.15) with
        // tolerance 0.12 a pixel counts when red is above 0.88, green between 0.08 and 0.32 and
        // blue between 0.03 and 0.27.
        int count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const Color c = picture.GetPixel(x, y);
                count += std::abs(c.r - color.r) < tolerance &&
                                 std::abs(c.g - color.g) < tolerance &&
                                 std::abs(c.b - color.b) < tolerance
                             ? 1
                             : 0;
            }
        }
        return count;
    }

    // Held by pointer so that TearDown can destroy it at a chosen moment; renderer points into it
    // and is set again by each SetUp.
    std::unique_ptr<engine::Scene> scene;
    engine::RenderSystem* renderer = nullptr;
};

TEST_F(ArenaPictureTest, TheDebuggerShowsConesPathsAndLabelsOverAFight) {
    Load(kArenaBuildIndex);
    AiDebugger& debugger = *scene->FindObjectOfType<AiDebugger>();
    Seconds(0.5f);
    // The scene may hold reds of its own, so the count with the debugger off is the baseline, and
    // the fight must add more than 200 pixels to it.
    const auto before = Picture("arena_debugger_off");
    const int conesOff = Count(*before, Color(1.0f, 0.2f, 0.15f), 0.12f);
    debugger.SetOn(true);
    PlacePlayer({-9, 0.05f, 17});
    for (const char* name : {"Melee 0", "Melee 1"}) {
        // The enemy is handed over directly, so the fight does not depend on the agents catching
        // sight of the player.
        Agent(name).SetEnemy(*scene->Find("Player"), true, false);
    }
    Seconds(2.5f);
    // The camera moves before the last 0.2 seconds, which leaves 12 frames for the labels to
    // settle in the new view.
    HoldCamera({-2, 16, 4}, {-6, 0, 22});
    Seconds(0.2f);
    const auto fight = Picture("arena_fight");
    // The fighters' labels and cones in the attack colour, a path in cyan, the patrols green.
    EXPECT_GT(Count(*fight, Color(1.0f, 0.2f, 0.15f), 0.12f), conesOff + 200);
    EXPECT_GT(Count(*fight, AiDebugger::StateColor(TarvixAI::State::normal), 0.1f), 50);
    EXPECT_EQ(Agent("Melee 0").state, TarvixAI::State::attack);
    EXPECT_FALSE(debugger.agentLabels().empty());

    HoldCamera({2, 22, 12}, {2, 0, 34});
    Seconds(0.2f);
    const auto yard = Picture("arena_overview");
    EXPECT_GT(Count(*yard, AiDebugger::StateColor(TarvixAI::State::normal), 0.1f), 50)
        << "the patrols' cones in the north half";
}

TEST_F(ArenaPictureTest, OffTheDebuggerDrawsNothing) {
    Load(kArenaBuildIndex);
    AiDebugger& debugger = *scene->FindObjectOfType<AiDebugger>();
    Seconds(0.3f);
    EXPECT_FALSE(debugger.on);
    EXPECT_FALSE(debugger.drawing->enabled());
    EXPECT_FALSE(debugger.labels->activeSelf());
    EXPECT_TRUE(debugger.agentLabels().empty()) << "no label is made while it is off";
    // The same checks are turned round after the toggle, which shows that the empty results above
    // came from the switch and not from a debugger that never works.
    debugger.Toggle();
    Seconds(0.1f);
    EXPECT_TRUE(debugger.drawing->enabled());
    EXPECT_FALSE(debugger.agentLabels().empty());
}

// The scene's shooter is seen to fire in the arena tests; here its shot line, aimed at the
// target's chest as a hit would be, shows in the picture.
TEST_F(ArenaPictureTest, TheSamplesShooterShowsItsShotLine) {
    Load(kAiSamplesBuildIndex);
    Seconds(0.3f);
    const Color lineColor(1.0f, 0.9f, 0.3f);
    const int yellowBefore = Count(*Picture("arena_samples_calm"), lineColor, 0.08f);
    engine::GameObject& shooter = *scene->Find("Shooter");
    // The aim point is written by hand because the shot is called directly here, without the
    // behaviour choosing a target first. It lies 1.2 above the target's origin.
    shooter.GetComponent<TarvixAISpace::CoverShooterBehaviour>()->hitPoint =
        scene->Find("Target")->transform().position() + Vector3(0, 1.2f, 0);
    shooter.GetComponent<TarvixAIDemo::Shoot>()->ShootTarget();
    // Taken right after the shot, one frame later, as the line is soon switched off again.
    const auto shot = Picture("arena_samples_shot");
    EXPECT_GT(Count(*shot, lineColor, 0.08f), yellowBefore + 40) << "the line from gun to target";
    Seconds(0.25f);
    EXPECT_FALSE(shooter.GetComponent<engine::LineRenderer>()->enabled())
        << "and gone a fifth of a second later";
}

TEST_F(ArenaPictureTest, TheDebuggerToggleIsDrawnAsARoundButton) {
    Load(kArenaBuildIndex);
    Seconds(0.2f);
    const auto picture = Picture("arena_toggle");
    const engine::Rect rect = scene->Find("Canvas/AiDebuggerButton")
                                  ->GetComponent<engine::Widget>()
                                  ->ScreenRect(kWidth, kHeight);
    // Takes a pixel by fractions of the button's rectangle: (0, 0) is its origin corner, (1, 1)
    // the opposite one, and u -0.2 lies a fifth of a width beside it.
    auto at = [&](float u, float v) {
        return picture->GetPixel(static_cast<int>(rect.x + u * rect.width),
                                 static_cast<int>(rect.y + v * rect.height));
    };
    // Adds up the three channel differences, so 0.06 is the limit for all of them together.
    auto near = [](const Color& a, const Color& b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.06f;
    };
    const Color sky = at(-0.2f, 0.5f);
    // A disc filling the square has radius 0.5. The point (0.04, 0.04) is about 0.65 from the
    // centre and so outside it, while (0.2, 0.5) is 0.3 away and inside.
    EXPECT_TRUE(near(at(0.04f, 0.04f), sky)) << "the corner lies outside the disc";
    EXPECT_TRUE(near(at(0.96f, 0.96f), sky));
    EXPECT_FALSE(near(at(0.2f, 0.5f), sky)) << "the disc fills the middle";
    EXPECT_LT(at(0.2f, 0.5f).b, sky.b) << "dark and see-through over the sky";
}

// The samples' three agents stand side by side seen from the camera, so their labels, each
// wider than the gaps between them, stack upwards.
TEST_F(ArenaPictureTest, LabelsOfAgentsSideBySideDoNotOverlap) {
    Load(kAiSamplesBuildIndex);
    AiDebugger& debugger = *scene->FindObjectOfType<AiDebugger>();
    debugger.SetOn(true);
    Seconds(0.3f);
    const auto picture = Picture("arena_samples_labels");
    std::vector<engine::Rect> rects;
    // The list can hold empty or inactive entries, and these are skipped here and in the click
    // loop.
    for (const auto& label : debugger.agentLabels()) {
        if (label && label->isActiveAndEnabled()) {
            rects.push_back(label->ScreenRect(kWidth, kHeight));
        }
    }
    ASSERT_GE(rects.size(), 4u);
    int sideBySide = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        // Starting at i + 1 compares each pair once and never a label with itself.
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const engine::Rect& a = rects[i];
            const engine::Rect& b = rects[j];
            // Strict comparisons let labels touch: with one from x 100 to 180 and the next
            // starting at 180, 180 < 180 is false and they don't share a column.
            const bool acrossX = a.x < b.x + b.width && b.x < a.x + a.width;
            const bool acrossY = a.y < b.y + b.height && b.y < a.y + a.height;
            sideBySide += acrossX ? 1 : 0;
            EXPECT_FALSE(acrossX && acrossY) << "labels " << i << " and " << j << " overlap";
        }
    }
    // Without this the test would also pass if the labels simply stood far apart and no stacking
    // was needed.
    EXPECT_GT(sideBySide, 0) << "some labels share columns, stacked one above the other";
    const Color normal = AiDebugger::StateColor(TarvixAI::State::normal);
    EXPECT_GT(Count(*picture, normal, 0.1f), 300) << "the labels are drawn";

    // A click on a label, moved away from its agent or not, opens that agent.
    auto* input = scene->GetSystem<engine::InputDevices>();
    for (const auto& label : debugger.agentLabels()) {
        if (!label || !label->isActiveAndEnabled()) {
            continue;
        }
        // The rectangle is asked for anew each time, because a frame runs with every click and
        // labels can move in it.
        input->MoveMouse(label->ScreenRect(kWidth, kHeight).center());
        // Copied before the click, so the check uses the text that was clicked even if the frame
        // changes the label.
        const std::string text = label->text;
        input->PressMouseButton(engine::MouseButton::Left);
        Seconds(1.0f / 60.0f);
        input->ReleaseMouseButton(engine::MouseButton::Left);
        engine::GameObject* picked = engine::TakeInspectionRequest();
        ASSERT_NE(picked, nullptr) << text;
        // rfind from position 0 gives 0 exactly when the text begins with the agent's name and two
        // spaces.
        EXPECT_EQ(text.rfind(picked->name() + "  ", 0), 0u) << text;
    }
}

}  // namespace
}  // namespace game
