/*
 * Gives each render test a new scene with a camera, a light and a render system, and the means to
 * step a frame and read its pixels back. SetUp makes the shared context current before it adds the
 * render system; a test then adds cubes, calls Draw and compares the centre pixel through
 * NearColor. The raw renderer and camera pointers refer to things made through the scene, so they
 * must not be used after TearDown resets it.
 */
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/core.h"
#include "platform/render/camera.h"
#include "platform/render/color_grading.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"

namespace engine::testing {

// One software OpenGL context for the whole test program. Without one every render test
// fails with the reason.
inline OffscreenContext* SharedContext(std::string& error) {
    // Both statics are set up on the first call only, so a failed creation is not retried: later
    // calls return the same null and the same reason.
    static std::string reason;
    static std::unique_ptr<OffscreenContext> context = OffscreenContext::Create(reason);
    error = reason;
    return context.get();
}

// A 64 x 64 picture, a camera 5 m behind the origin looking along +z and a white light
// shining along +z (straight onto faces that look at the camera).
class RenderTest : public ::testing::Test {
  protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        std::string error;
        OffscreenContext* context = SharedContext(error);
        ASSERT_NE(context, nullptr) << "no OpenGL context for the render tests: " << error;
        context->MakeCurrent();
        TimeState::Get().Reset();
        Random::Seed(1);
        Log::SetStderrEnabled(false);
        QualitySettings::SetQualityLevel(1);
        scene = std::make_unique<Scene>();
        renderer = &scene->AddSystem<RenderSystem>(kSize, kSize);
        ASSERT_TRUE(renderer->usable());
        scene->SetRendering(true);
        GameObject& eye = scene->CreateObject("Camera");
        eye.SetTag("MainCamera");
        eye.transform().SetPosition({0, 0, -5});
        camera = &eye.AddComponent<Camera>();
        camera->backgroundColor = Color::black();
        GameObject& sun = scene->CreateObject("Sun");
        sun.AddComponent<Light>();
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed assertion; resetting a scene that was
        // never made does nothing.
        scene.reset();
        Log::SetStderrEnabled(true);
    }

    // The colour counts only when no material is given; it then goes into a new material for this
    // cube.
    MeshRenderer& AddCube(const Vector3& position, const Color& color,
                          std::shared_ptr<Mesh> mesh = Mesh::Cube(),
                          std::shared_ptr<Material> material = nullptr) {
        GameObject& object = scene->CreateObject("Cube");
        object.transform().SetPosition(position);
        object.AddComponent<MeshFilter>().sharedMesh = std::move(mesh);
        // Hides the fixture's member of the same name, which is the render system.
        MeshRenderer& renderer = object.AddComponent<MeshRenderer>();
        renderer.SetSharedMaterial(material ? material : Material::Create(color));
        return renderer;
    }
    // Each call advances the scene by one 1/60 s step before it reads the picture.
    std::shared_ptr<Texture> Draw() {
        scene->Step(1.0f / 60.0f);
        return renderer->ReadPixels();
    }
    static Color Centre(const Texture& picture) {
        return picture.GetPixel(picture.width() / 2, picture.height() / 2);
    }

    std::unique_ptr<Scene> scene;
    RenderSystem* renderer = nullptr;
    Camera* camera = nullptr;
};

// Channels within 0.02 (one 8-bit step is 0.004).
MATCHER_P(NearColor, expected, "") {
    // Alpha is not compared. Against 0.5, a channel of 0.515 matches and 0.53 does not.
    return std::abs(arg.r - expected.r) < 0.02f && std::abs(arg.g - expected.g) < 0.02f &&
           std::abs(arg.b - expected.b) < 0.02f;
}

}  // namespace engine::testing
