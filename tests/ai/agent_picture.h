#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/core.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"

// Off-screen pictures of AI scenes: the shared GL context, a renderer on the scene, the
// template skeleton dressed so it shows, and saving the pictures as the docs' screenshots.
namespace ai_test {

// The one off-screen context of the test program; null with the reason when none can be made.
inline engine::OffscreenContext* SharedPictureContext(std::string& error) {
    static std::string reason;
    static std::unique_ptr<engine::OffscreenContext> context =
        engine::OffscreenContext::Create(reason);
    error = reason;
    return context.get();
}

// Makes the context current and adds a renderer of width x height pixels to the scene.
inline engine::RenderSystem* AddPictureRenderer(engine::Scene& scene, int width, int height) {
    std::string error;
    engine::OffscreenContext* context = SharedPictureContext(error);
    EXPECT_NE(context, nullptr) << "no OpenGL context: " << error;
    if (!context) {
        return nullptr;
    }
    context->MakeCurrent();
    engine::QualitySettings::SetQualityLevel(2);
    engine::RenderSystem* renderer = &scene.AddSystem<engine::RenderSystem>(width, height);
    EXPECT_TRUE(renderer->usable());
    scene.SetRendering(true);
    return renderer;
}

// A ball of `colour` on every bone under `bone`, so the skeleton shows in every pose.
inline void DressSkeleton(engine::Scene& scene, engine::Transform& bone,
                          const engine::Color& colour) {
    engine::GameObject& look = scene.CreateObject("Look", &bone);
    look.AddComponent<engine::MeshFilter>().sharedMesh = engine::Mesh::Sphere(0.11f);
    look.AddComponent<engine::MeshRenderer>().SetSharedMaterial(engine::Material::Create(colour));
    for (int i = 0; i < bone.childCount(); ++i) {
        engine::Transform* child = bone.GetChild(i);
        if (child->gameObject().name() != "Look") {
            DressSkeleton(scene, *child, colour);
        }
    }
}

// With SANDBOX_WRITE_SCREENSHOTS=1 saves the last frame as docs/screenshots/<name>.png (under
// SANDBOX_SCREENSHOT_DIR when set).
inline void SaveScreenshotWhenAsked(engine::RenderSystem& renderer, const std::string& name) {
    const char* write = std::getenv("SANDBOX_WRITE_SCREENSHOTS");
    if (!write || std::string(write) != "1") {
        return;
    }
    const char* dir = std::getenv("SANDBOX_SCREENSHOT_DIR");
    const std::filesystem::path folder =
        dir ? std::filesystem::path(dir)
            : std::filesystem::path(AI_TEST_DATA_DIR).parent_path() / "docs" / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(renderer.SaveScreenshot((folder / (name + ".png")).string()));
}

}  // namespace ai_test
