#include <SDL.h>

#include "platform/core/app_lifecycle.h"
#include "platform/render/overlay.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

// A red square drawn over the picture, so the overlay's program and buffers are rebuilt too.
class SquareOverlay : public OverlayProvider {
  public:
    void DrawOverlay(Painter2D& painter, int, int) override {
        painter.DrawQuad(Rect(0, 0, 8, 8), Color::red());
    }
};

// Plays the phone's part: the context is destroyed in the background and a new one made on
// return, so any GL name the renderer kept from before would be stale.
class ThrowawayContext : public GraphicsContextOwner {
  public:
    explicit ThrowawayContext(RenderSystem*& renderer) : renderer_(renderer) {}
    void ReleaseContext() override {
        ++releases;
        renderer_->ReleaseGpuObjects();
        context.reset();
    }
    void RestoreContext() override {
        std::string error;
        context = OffscreenContext::Create(error);
        ASSERT_NE(context, nullptr) << error;
        renderer_->RestoreGpuObjects();
    }

    std::unique_ptr<OffscreenContext> context;
    int releases = 0;

  private:
    RenderSystem*& renderer_;
};

class ContextLossTest : public RenderTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        std::string error;
        owner.context = OffscreenContext::Create(error);
        ASSERT_NE(owner.context, nullptr) << error;
        RenderTest::SetUp();  // makes the shared context current: use our own instead
        scene.reset();        // the fixture's renderer was built in the shared context
        owner.context->MakeCurrent();
        scene = std::make_unique<Scene>();
        renderer = &scene->AddSystem<RenderSystem>(kSize, kSize);
        ASSERT_TRUE(renderer->usable());
        renderer->AddOverlay(&square);
        scene->SetRendering(true);
        GameObject& eye = scene->CreateObject("Camera");
        eye.transform().SetPosition({0, 0, -5});
        camera = &eye.AddComponent<Camera>();
        camera->backgroundColor = Color::blue();
        // A textured cube: a green texture on a white unlit material.
        auto texture = std::make_shared<Texture>(2, 2, Color::green());
        auto material = Material::Create(Color::white(), ShadingModel::Unlit);
        material->SetMainTexture(texture);
        AddCube(Vector3::zero(), Color::white(), Mesh::Cube(), material);
        lifecycle = std::make_unique<AppLifecycle>(*scene);
        lifecycle->SetContextOwner(&owner, /*release=*/true);
    }
    void TearDown() override {
        lifecycle.reset();
        scene.reset();
        owner.context.reset();
        RenderTest::TearDown();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    void Send(SDL_EventType type) {
        SDL_Event event{};
        event.type = type;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        SDL_Event out;
        while (SDL_PollEvent(&out)) {
            lifecycle->Handle(out.type);
        }
    }
    std::shared_ptr<Texture> Frame() {
        lifecycle->StepFrame(1.0f / 60.0f);
        return renderer->ReadPixels();
    }

    SquareOverlay square;
    ThrowawayContext owner{renderer};
    std::unique_ptr<AppLifecycle> lifecycle;
};

TEST_F(ContextLossTest, EveryGlObjectIsRebuiltInTheNewContextAfterTheBackground) {
    const std::shared_ptr<Texture> before = Frame();
    const int drawCallsBefore = renderer->stats().drawCalls;
    ASSERT_THAT(Centre(*before), NearColor(Color::green()));
    ASSERT_THAT(before->GetPixel(2, 2), NearColor(Color::red()));
    ASSERT_THAT(before->GetPixel(kSize - 2, kSize - 2), NearColor(Color::blue()));

    Send(SDL_APP_WILLENTERBACKGROUND);
    Send(SDL_APP_DIDENTERBACKGROUND);
    EXPECT_EQ(owner.releases, 1);  // the "will" and "did" events release once
    EXPECT_EQ(owner.context, nullptr);
    EXPECT_FALSE(renderer->usable());
    EXPECT_EQ(lifecycle->StepFrame(1.0f / 60.0f), 0.0f);

    Send(SDL_APP_WILLENTERFOREGROUND);
    Send(SDL_APP_DIDENTERFOREGROUND);
    ASSERT_TRUE(renderer->usable());
    const std::shared_ptr<Texture> after = Frame();
    EXPECT_THAT(Centre(*after), NearColor(Color::green()));
    EXPECT_THAT(after->GetPixel(2, 2), NearColor(Color::red()));
    EXPECT_THAT(after->GetPixel(kSize - 2, kSize - 2), NearColor(Color::blue()));
    EXPECT_EQ(renderer->stats().drawCalls, drawCallsBefore);
}

TEST_F(ContextLossTest, DesktopPolicyKeepsTheContextAcrossTheBackground) {
    lifecycle->SetContextOwner(&owner);
    Frame();
    Send(SDL_APP_DIDENTERBACKGROUND);
    Send(SDL_APP_DIDENTERFOREGROUND);
    EXPECT_EQ(owner.releases, AppLifecycle::kReleasesContextInBackground ? 1 : 0);
    EXPECT_TRUE(renderer->usable());
    EXPECT_THAT(Centre(*Frame()), NearColor(Color::green()));
}

}  // namespace
}  // namespace engine::testing
