/*
 * Steps an animated walker frame by frame and checks how many footsteps sound, how loud they are
 * and which clips they use. The base fixture joins an animator, an audio source and the footsteps
 * component on one object; its derived fixture adds physics and ground patches, so the clip list
 * can depend on what lies underfoot. Most checks compare the step count before and after a run,
 * then read the source's newest voice. The last tests cover silent set-ups and loading from a
 * scene file.
 */
#include <gtest/gtest.h>

#include "content/humanoid_animation.h"
#include "content/sounds.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_file.h"
#include "platform/physics/physics.h"
#include "tests/platform/animation/animation_fixture.h"

namespace engine::testing {
namespace {

// A humanoid with an audio source and footsteps of concrete.
class FootstepsTest : public AnimationTest {
  protected:
    // Runs after the member initialisers below, so the source and the footsteps component already
    // exist here.
    FootstepsTest() {
        source.playOnStart = false;
        steps.clips = content::Sounds::Footsteps(content::Sounds::Surface::Concrete);
    }
    // Restarts the state from its beginning, steps the scene, and returns only the steps added
    // meanwhile, so one test can call it repeatedly. Adding 0.5 before the cast rounds to the
    // nearest frame: 1.4 s gives 84 frames even if the float product falls just short.
    int StepsWhile(const char* state, float seconds) {
        animator.Play(state, 0, 0.0f);
        int before = steps.stepCount();
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f + 0.5f); ++frame) {
            scene.Step(kFrame);
        }
        return steps.stepCount() - before;
    }

    // The declaration order matters: the source and the footsteps are added to the animator's
    // object, so the animator must be initialised first.
    Animator& animator = content::HumanoidAnimation::BuildAnimated(scene, "Walker");
    AudioSource& source = animator.gameObject().AddComponent<AudioSource>();
    Footsteps& steps = animator.gameObject().AddComponent<Footsteps>();
};

TEST_F(FootstepsTest, OneStepSoundsAsEachFootLandsWalkingAndRunning) {
    struct Case {
        const char* state;
        float seconds;
        int steps;
        float loudness;
    };
    // Walking lands a foot every half second, running every 0.35 s, harder.
    for (Case c : {Case{"Walk", 2.0f, 4, 0.4f}, Case{"Run", 1.4f, 4, 1.0f},
                   Case{"Idle", 2.0f, 0, 0.0f}, Case{"Strafe Left", 1.0f, 2, 0.4f}}) {
        SCOPED_TRACE(c.state);
        source.Stop();
        EXPECT_EQ(StepsWhile(c.state, c.seconds), c.steps);
        // Idle expects no steps and so perhaps no voice, and calling back() on an empty list is
        // undefined.
        if (c.steps > 0) {
            ASSERT_FALSE(source.voices().empty());
            EXPECT_NEAR(source.voices().back().gain, c.loudness, 1e-4f);
        }
    }
}

TEST_F(FootstepsTest, CrossFadingGaitsSoundEachStepOnceAndVariantsNeverRepeat) {
    animator.Play("Walk", 0, 0.0f);
    std::vector<std::shared_ptr<AudioClip>> heard;
    // Starting a second before zero keeps the first step from measuring as a false close pair.
    float lastStepAt = -1.0f;
    float closest = 10.0f;
    for (int frame = 0; frame < 240; ++frame) {
        // Fades start at frames 20, 60, 100 and so on, to Run at 20 and 100 and to Walk at 60 and
        // 140. At 60 frames a second a 0.4 s fade lasts 24 of the 40 frames between them, so both
        // gaits often play at once and could each report a step.
        if (frame % 40 == 20) {
            animator.CrossFadeInFixedTime(frame % 80 == 20 ? "Run" : "Walk", 0.4f);
        }
        int before = steps.stepCount();
        scene.Step(kFrame);
        if (steps.stepCount() > before) {
            float now = static_cast<float>(TimeState::Get().time);
            closest = std::fmin(closest, now - lastStepAt);
            lastStepAt = now;
            heard.push_back(source.voices().back().clip);
        }
    }
    EXPECT_GE(heard.size(), 8u);
    EXPECT_GE(closest, steps.minInterval);
    // Compares neighbours by pointer: a clip may return later, but not twice in a row.
    for (size_t i = 1; i < heard.size(); ++i) {
        EXPECT_NE(heard[i], heard[i - 1]) << i;
    }
}

// Ground patches side by side, each marked as one surface (the first unmarked), under a walker
// with a list of steps for each.
class GroundStepsTest : public FootstepsTest {
  protected:
    GroundStepsTest() {
        scene.AddSystem<PhysicsWorld>();
        using content::Sounds::Surface;
        steps.asphaltClips = content::Sounds::Footsteps(Surface::Asphalt);
        steps.grassClips = content::Sounds::Footsteps(Surface::Grass);
        steps.metalClips = content::Sounds::Footsteps(Surface::Metal);
    }
    // A unit box scaled to a height of 1 and centred at -0.5 has its top at 0, level with the
    // walker's feet. Patches 4 wide placed 5 apart leave a gap of 1, so the walker stands over one
    // at a time.
    GameObject& Patch(const char* name, float x) {
        GameObject& patch = scene.CreateObject(name);
        patch.transform().SetPosition({x, -0.5f, 0.0f});
        patch.transform().SetLocalScale({4.0f, 1.0f, 4.0f});
        patch.AddComponent<BoxCollider>();
        return patch;
    }
    static void Mark(GameObject& object, SoundSurfaceKind kind) {
        object.AddComponent<SoundSurface>().kind = kind;
    }
    // Compares pointers, not samples, so a clip must be the very object in the list.
    static bool Among(const std::shared_ptr<AudioClip>& clip,
                      const std::vector<std::shared_ptr<AudioClip>>& list) {
        return std::find(list.begin(), list.end(), clip) != list.end();
    }
};

TEST_F(GroundStepsTest, TheStepsFollowTheGroundUnderfoot) {
    Patch("Pavement", 0.0f);
    Mark(Patch("Road", 5.0f), SoundSurfaceKind::Asphalt);
    Mark(Patch("Lawn", 10.0f), SoundSurfaceKind::Grass);
    // A roof's collider under a marked body, as a car's parts are.
    GameObject& car = scene.CreateObject("Car");
    Mark(car, SoundSurfaceKind::Metal);
    // Only the parent carries the mark, so metal is found only by looking from the roof's collider
    // up to the car.
    Patch("Roof", 15.0f).transform().SetParent(&car.transform());
    struct Case {
        float x;
        SoundSurfaceKind surface;
        const std::vector<std::shared_ptr<AudioClip>>& heard;
    };
    // The last case, x = 30, is beyond every patch and expects the same plain steps as the
    // unmarked pavement.
    for (const Case& c : {Case{0.0f, SoundSurfaceKind::Concrete, steps.clips},
                          Case{5.0f, SoundSurfaceKind::Asphalt, steps.asphaltClips},
                          Case{10.0f, SoundSurfaceKind::Grass, steps.grassClips},
                          Case{15.0f, SoundSurfaceKind::Metal, steps.metalClips},
                          Case{30.0f, SoundSurfaceKind::Concrete, steps.clips}}) {
        SCOPED_TRACE(c.x);
        animator.transform().SetPosition({c.x, 0.0f, 0.0f});
        // A voice left from the previous patch would fail the check of all voices below.
        source.Stop();
        ASSERT_EQ(StepsWhile("Walk", 1.0f), 2);
        EXPECT_EQ(steps.lastSurface(), c.surface);
        for (const AudioSource::Voice& voice : source.voices()) {
            EXPECT_TRUE(Among(voice.clip, c.heard)) << voice.clip->name();
        }
    }
}

TEST_F(GroundStepsTest, ASurfaceWithoutStepsOfItsOwnPlaysThePlainOnesAndTheWalkerIsNotItsGround) {
    // The surface is still reported as grass below; only the choice of clips falls back to the
    // plain list.
    steps.grassClips.clear();
    Mark(Patch("Lawn", 0.0f), SoundSurfaceKind::Grass);
    // The walker's own collider, marked metal, reaches below its feet.
    GameObject& shoe = scene.CreateObject("Shoe", &animator.transform());
    // The shoe spans 0.025 either side of -0.02, from -0.045 to 0.005, so it overlaps the lawn's
    // top at 0. If the walker's own colliders counted as ground, metal could be reported.
    shoe.transform().SetLocalPosition({0.0f, -0.02f, 0.0f});
    shoe.transform().SetLocalScale({0.3f, 0.05f, 0.3f});
    shoe.AddComponent<BoxCollider>();
    Mark(shoe, SoundSurfaceKind::Metal);
    ASSERT_EQ(StepsWhile("Walk", 1.0f), 2);
    EXPECT_EQ(steps.lastSurface(), SoundSurfaceKind::Grass);
    EXPECT_TRUE(Among(source.voices().back().clip, steps.clips));
}

// Covers the two halves separately: a source with no clips, then clips with no source. Neither may
// raise the step count.
TEST_F(FootstepsTest, WithoutClipsOrASourceNothingSounds) {
    steps.clips.clear();
    EXPECT_EQ(StepsWhile("Walk", 1.0f), 0);
    GameObject& bare = scene.CreateObject("bare");
    Footsteps& silent = bare.AddComponent<Footsteps>();
    silent.clips = content::Sounds::Footsteps(content::Sounds::Surface::Grass);
    silent.Footstep(1.0f);
    EXPECT_EQ(silent.stepCount(), 0);
}

TEST_F(FootstepsTest, FootstepsLoadFromSceneFilesWithTheirClipsByName) {
    // Registration comes before the load because the file refers to component types and clips by
    // name.
    RegisterAudioComponents();
    content::Sounds::RegisterSounds();
    Json file = Json::parse(R"({"objects": [{"name": "Stepper", "components": [
        {"type": "AudioSource", "playOnStart": false},
        {"type": "Footsteps", "clips": ["Footstep Grass 1", "Footstep Grass 2"],
         "volume": 0.7}]}]})");
    ASSERT_TRUE(SceneFile::Load(scene, file, "walker.json"));
    auto* loaded = scene.Find("Stepper")->GetComponent<Footsteps>();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->clips.size(), 2u);
    loaded->Footstep(0.5f);
    AudioSource* speaker = scene.Find("Stepper")->GetComponent<AudioSource>();
    ASSERT_EQ(speaker->voices().size(), 1u);
    // The step's strength scales the component's volume: 0.5 * 0.7 = 0.35.
    EXPECT_NEAR(speaker->voices()[0].gain, 0.35f, 1e-5f);
}

}  // namespace
}  // namespace engine::testing
