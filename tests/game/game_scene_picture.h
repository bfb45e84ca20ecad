#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game_scenes.h"
#include "platform/render/offscreen_context.h"
#include "tests/world/world_fixture.h"

namespace world_test {

// The game's own scenes ready to draw off screen at width x height pixels: the game's systems
// and a renderer on one shared OpenGL context, the data read from the source tree, seeded.
// Rendering is left on; drop `scene` and call EndGameScenePicture when done.
struct GameScenePicture {
    std::unique_ptr<Scene> scene;
    RenderSystem* renderer = nullptr;
};

inline void StartGameScenePicture(GameScenePicture& picture, int width, int height) {
    std::string error;
    static std::unique_ptr<OffscreenContext> context = OffscreenContext::Create(error);
    ASSERT_NE(context, nullptr) << "no OpenGL context for the game's pictures: " << error;
    context->MakeCurrent();
    TimeState::Get().Reset();
    Random::Seed(7);
    Log::SetStderrEnabled(false);
    SceneFile::SetDataRoot(WORLD_DATA_DIR);
    BuildSettings::Set(BuildSettings::Load());
    picture.scene = std::make_unique<Scene>();
    game::InstallSystems(*picture.scene, /*windowed=*/false);
    game::RegisterScenes();
    picture.scene->GetSystem<InputDevices>()->SetScreenSize(width, height);
    picture.renderer = &picture.scene->AddSystem<RenderSystem>(width, height);
    ASSERT_TRUE(picture.renderer->usable());
    picture.scene->SetRendering(true);
}

inline void EndGameScenePicture(GameScenePicture& picture) {
    picture.scene.reset();
    ads::Install(nullptr);
    Log::SetStderrEnabled(true);
}

}  // namespace world_test
