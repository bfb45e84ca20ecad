#include <SDL.h>

#include "physics_fixture.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/app_lifecycle.h"

namespace engine::testing {
namespace {

// Counts the low-memory calls the scene's systems receive.
class CacheHolder : public System {
  public:
    int drops = 0;
    void DropCaches(Scene&) override { ++drops; }
};

// A falling ball in a scene with audio, driven by lifecycle events sent through SDL's queue.
class AppLifecycleTest : public PhysicsTest {
  protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // Pushes the event through SDL and hands what comes out to the lifecycle, as the loop does.
    void Send(SDL_EventType type) {
        SDL_Event event{};
        event.type = type;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        SDL_Event out;
        while (SDL_PollEvent(&out)) {
            lifecycle.Handle(out.type);
        }
    }

    AudioMixer& mixer = scene.AddSystem<AudioMixer>();
    CacheHolder& caches = scene.AddSystem<CacheHolder>();
    Rigidbody& ball = DynamicSphere("ball", {0, 50, 0});
    AppLifecycle lifecycle{scene};
};

TEST_F(AppLifecycleTest, BackgroundStopsTimePhysicsAndAudioAndReturnStepsOneFrame) {
    for (int i = 0; i < 30; ++i) {
        lifecycle.StepFrame(1.0f / 60.0f);
    }
    const float timeBefore = Time::time();
    const float heightBefore = ball.transform().position().y;
    Send(SDL_APP_WILLENTERBACKGROUND);
    Send(SDL_APP_DIDENTERBACKGROUND);
    EXPECT_TRUE(lifecycle.inBackground());
    EXPECT_TRUE(mixer.paused());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(lifecycle.StepFrame(1.0f / 60.0f), 0.0f);
    }
    EXPECT_EQ(Time::time(), timeBefore);
    EXPECT_EQ(ball.transform().position().y, heightBefore);

    Send(SDL_APP_WILLENTERFOREGROUND);
    EXPECT_TRUE(lifecycle.inBackground());  // only "did enter" brings the game back
    Send(SDL_APP_DIDENTERFOREGROUND);
    EXPECT_FALSE(mixer.paused());
    // Ten minutes away: the first frame back is one ordinary frame, and so is the next stall.
    EXPECT_FLOAT_EQ(lifecycle.StepFrame(600.0f), AppLifecycle::kResumeFrame);
    EXPECT_NEAR(Time::time(), timeBefore + AppLifecycle::kResumeFrame, 1e-5);
    EXPECT_FLOAT_EQ(lifecycle.StepFrame(5.0f), AppLifecycle::kLongestFrame);
    EXPECT_LT(ball.transform().position().y, heightBefore);  // physics runs again
}

TEST_F(AppLifecycleTest, LowMemoryDropsCachesAndOtherEventsAreLeftToTheLoop) {
    Send(SDL_APP_LOWMEMORY);
    EXPECT_EQ(caches.drops, 1);
    EXPECT_FALSE(lifecycle.inBackground());
    EXPECT_FALSE(lifecycle.Handle(SDL_QUIT));
    EXPECT_FALSE(lifecycle.Handle(SDL_FINGERDOWN));
    // Returning without having left changes nothing: the next frame steps its own time.
    Send(SDL_APP_DIDENTERFOREGROUND);
    EXPECT_FLOAT_EQ(lifecycle.StepFrame(0.05f), 0.05f);
}

}  // namespace
}  // namespace engine::testing
