/*
 * Plays short scenes in the headless playground and checks which clips sound, by name, and where.
 * Clips are read from the voices of live audio sources, either on objects of a given name or on
 * one-shot objects near a point. Such a reading holds for one moment, so most tests step frame by
 * frame and gather the names in a set. Comparing whole sets also catches a wrong clip sounding
 * beside the right one.
 */
#include "platform/core/assets.h"
#include "tests/game/one_shots.h"
#include "tests/game/playground_fixture.h"
#include "vehicles/car_damage.h"

namespace player_test {
namespace {

// What the player hears in the playground: steps, shots and the car blowing up, mixed for
// the listener on the main camera.
class PlaygroundSoundTest : public PlaygroundScene {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Load());
        Seconds(0.5f);
    }
    // The clips sounding on any source of objects of that name.
    std::set<std::string> ClipsOn(const std::string& name) {
        std::set<std::string> clips;
        for (const auto& object : scene.objects()) {
            if (object->name() != name || object->destroyed()) {
                continue;
            }
            // An object may carry several sources, so all of them are read.
            for (AudioSource* source : object->GetComponents<AudioSource>()) {
                for (const AudioSource::Voice& voice : source->voices()) {
                    clips.insert(voice.clip->name());
                }
            }
        }
        return clips;
    }
    float HeardLoudness() {
        // Two floats for each of the 4800 frames, left and right; the peak is taken over both
        // channels.
        std::vector<float> stereo(2 * 4800);
        scene.GetSystem<AudioMixer>()->RenderFrames(stereo.data(), 4800);
        float peak = 0.0f;
        for (float sample : stereo) {
            peak = std::fmax(peak, std::fabs(sample));
        }
        return peak;
    }
};

TEST_F(PlaygroundSoundTest, ThePlayersStepsSoundWhileWalkingAndNotStandingStill) {
    auto& steps = *Named("Charcter").GetComponent<Footsteps>();
    Seconds(1.0f);
    // Standing still comes first, while the count is still zero, so a step without movement shows
    // here.
    EXPECT_EQ(steps.stepCount(), 0);
    input.PressKey(KeyCode::W);
    Seconds(3.0f);
    input.ReleaseKey(KeyCode::W);
    // A walk lands a foot about twice a second.
    EXPECT_GE(steps.stepCount(), 4);
    // Three seconds at that pace make about six steps, and the bounds leave room on both sides.
    EXPECT_LE(steps.stepCount(), 12);
}

TEST_F(PlaygroundSoundTest, StepsOnTheLawnSoundLikeGrass) {
    auto& steps = *Named("Charcter").GetComponent<Footsteps>();
    std::set<std::string> heard;
    input.PressKey(KeyCode::W);
    for (int frame = 0; frame < 120; ++frame) {
        Seconds(kFrame);
        std::set<std::string> now = ClipsOn("Charcter");
        heard.insert(now.begin(), now.end());
    }
    input.ReleaseKey(KeyCode::W);
    // Stops here if hardly a step was taken, as the checks below would then say little about the
    // surface.
    ASSERT_GE(steps.stepCount(), 2);
    EXPECT_EQ(steps.lastSurface(), SoundSurfaceKind::Grass);
    // Stems drops the variant number, so different variants of the grass step fall together into
    // one entry.
    EXPECT_EQ(game_sound_test::Stems(heard), std::set<std::string>{"Footstep Grass"});
}

// Held fire at one target at a time: each strike sounds where it lands, by what it hits, and
// the variants change from shot to shot.
TEST_F(PlaygroundSoundTest, ShotsSoundTheBodyTheCarOrTheWallTheyStrike) {
    struct Target {
        Vector3 aim;
        const char* stem;
        Vector3 standAt;  // in the clear line of fire
    };
    TakeGun("PistolEntry");
    GameObject& player = Named("Player");
    for (const Target& target : {Target{{0, 0.9f, 8}, "Metal Impact", {0, 0, 0}},
                                 Target{{-14.5f, 1.5f, 25}, "Bullet Impact", {0, 0, 0}},
                                 Target{{-4, 0.9f, 16}, "Body Hit", {-4, 0, 10}}}) {
        SCOPED_TRACE(target.stem);
        // The controller would undo a plain move, so it is off while the player is placed.
        player.GetComponent<CharacterController>()->SetEnabled(false);
        player.transform().SetPosition(target.standAt);
        player.GetComponent<CharacterController>()->SetEnabled(true);
        Seconds(0.5f);
        Press("ShootButton");
        std::set<std::string> heard;
        for (int frame = 0; frame < 90; ++frame) {
            LookAt(target.aim);
            Seconds(kFrame);
            // The radius keeps out sounds made at the shooter, such as casings landing: the
            // nearest target is about 6 m from where the player stands.
            std::set<std::string> now = game_sound_test::OneShotsNear(scene, target.aim, 2.5f);
            heard.insert(now.begin(), now.end());
        }
        Release("ShootButton");
        // Gives the last strikes time to die away before the next target is set up.
        Seconds(1.0f);
        EXPECT_EQ(game_sound_test::Stems(heard), std::set<std::string>{target.stem});
        // The full names are counted here: two variants of one stem are two entries in this set
        // but one in the set above.
        EXPECT_GE(heard.size(), 2u) << "one variant every time";
    }
}

TEST_F(PlaygroundSoundTest, CasingsPingAsTheyLandAtTheShootersFeet) {
    TakeGun("PistolEntry");
    Press("ShootButton");
    Seconds(0.3f);
    Release("ShootButton");
    // A copy of the position taken after the burst, so the search stays around one fixed point.
    const Vector3 feet = Named("Player").transform().position();
    std::set<std::string> heard;
    for (int frame = 0; frame < 90; ++frame) {
        Seconds(kFrame);
        std::set<std::string> now = game_sound_test::OneShotsNear(scene, feet, 3.0f);
        heard.insert(now.begin(), now.end());
    }
    // The names are compared whole, without Stems, so a strike sounding within the 3 m would fail
    // the test.
    EXPECT_EQ(heard, std::set<std::string>{"Shell"});
}

TEST_F(PlaygroundSoundTest, EachGunSoundsItsOwnShotAndTheListenerHearsIt) {
    for (const auto& [entry, shot] :
         {std::pair{"PistolEntry", "Pistol Shot"}, std::pair{"RifleEntry", "Rifle Shot"}}) {
        SCOPED_TRACE(entry);
        TakeGun(entry);
        Press("ShootButton");
        std::set<std::string> heard;
        float loudest = 0.0f;
        for (int frame = 0; frame < 30; ++frame) {
            Seconds(kFrame);
            std::set<std::string> now = ClipsOn("GunSound");
            heard.insert(now.begin(), now.end());
            // The mix is sampled after each frame and the loudest peak kept, so a short shot need
            // not fall on a particular frame.
            loudest = std::fmax(loudest, HeardLoudness());
        }
        Release("ShootButton");
        // Lets the pistol fall silent first; a clip of it still sounding would enter the rifle's
        // set.
        Seconds(1.0f);
        EXPECT_EQ(heard, std::set<std::string>{shot});
        EXPECT_GT(loudest, 0.1f);
    }
}

TEST_F(PlaygroundSoundTest, TheCarExplodesWithABang) {
    GameObject& car = Named("Car");
    car.GetComponent<CarDamage>()->TakeHit(1e6f);
    // Waits up to 60 frames, one second, and stops at the first sound. ClipsOn gives an empty set
    // while no such object exists, so a missing explosion ends the loop and fails below.
    for (int frame = 0; frame < 60 && ClipsOn("Explosion").empty(); ++frame) {
        Seconds(kFrame);
    }
    EXPECT_EQ(ClipsOn("Explosion"), std::set<std::string>{"Explosion"});
}

}  // namespace
}  // namespace player_test
