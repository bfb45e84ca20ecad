/*
 * Checks audio sources and clips on simulated time, so nothing waits for a device. The fixture
 * adds sources to a scene, and stepping that scene moves playback on by a sixtieth of a second per
 * frame; tests compare frame counts with clip lengths. Later tests cover bad numbers, stereo gains
 * computed straight from a source and a listener's transform, WAV decoding from bytes built in
 * memory, and sources loaded from scene JSON. Time, the random seed, the log switch and the data
 * root are shared by the whole process, so they are reset or put back around the tests that touch
 * them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/core/data_files.h"
#include "platform/core/scene_file.h"

namespace engine::testing {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class AudioTest : public ::testing::Test {
  protected:
    AudioTest() {
        TimeState::Get().Reset();
        Random::Seed(1);
        // Several tests provoke errors on purpose; the destructor turns the output back on because
        // the switch is global and would stay off for later tests.
        Log::SetStderrEnabled(false);
    }
    ~AudioTest() override { Log::SetStderrEnabled(true); }

    AudioSource& AddSource(std::shared_ptr<AudioClip> clip, bool playOnStart = false) {
        GameObject& object = scene.CreateObject("speaker");
        // Activation is what triggers playOnStart, so the object stays inactive until the clip and
        // the flag are set. Otherwise an eager source would start without a clip.
        object.SetActive(false);
        AudioSource& source = object.AddComponent<AudioSource>();
        source.clip = std::move(clip);
        source.playOnStart = playOnStart;
        object.SetActive(true);
        return source;
    }
    // Frames stepped until the source falls silent (at most `limit`).
    int FramesUntilSilent(AudioSource& source, int limit = 600) {
        // Counts from 1, so a source that stops during the first step gives 1. The -1 for a source
        // that outlasts the limit falls outside the ranges the tests expect, so it shows up as a
        // failure.
        for (int frame = 1; frame <= limit; ++frame) {
            scene.Step(kFrame);
            if (!source.isPlaying()) {
                return frame;
            }
        }
        return -1;
    }

    Scene scene;
    // Half a second is 30 frames at pitch 1, the figure behind many of the counts below.
    std::shared_ptr<AudioClip> halfSecond = AudioSynth::Tone("half", 440.0f, 0.5f);
};

TEST_F(AudioTest, IsPlayingEndsAfterTheClipLengthDividedByThePitch) {
    struct Case {
        float pitch;
        int frames;  // 0.5 s / pitch at 60 frames per second
    };
    // Playback must end at the same time with and without a mixer in the scene. The mixer added in
    // the second pass stays for the rest of the test.
    for (bool withMixer : {false, true}) {
        if (withMixer) {
            scene.AddSystem<AudioMixer>();
        }
        for (Case c : {Case{1.0f, 30}, Case{2.0f, 15}, Case{0.5f, 60}, Case{3.0f, 10}}) {
            AudioSource& source = AddSource(halfSecond);
            source.SetPitch(c.pitch);
            source.Play();
            EXPECT_TRUE(source.isPlaying());
            int frames = FramesUntilSilent(source);
            EXPECT_GE(frames, c.frames) << "pitch " << c.pitch << " mixer " << withMixer;
            // One extra frame is allowed because adding up sixtieths of a second in floating point
            // can fall just short of the clip's end.
            EXPECT_LE(frames, c.frames + 1) << "pitch " << c.pitch << " mixer " << withMixer;
        }
    }
}

TEST_F(AudioTest, APitchChangeMidwayAppliesToTheRest) {
    AudioSource& source = AddSource(halfSecond);
    source.Play();
    scene.Run(15);  // a quarter second at pitch 1
    source.SetPitch(0.5f);
    // time() is the position in the clip, so changing the pitch must not shift it. The remaining
    // 0.25 s then takes 0.5 s, or 30 frames.
    EXPECT_NEAR(source.time(), 0.25f, 1e-3f);
    EXPECT_NEAR(FramesUntilSilent(source), 30, 1);  // the other quarter at half speed
}

TEST_F(AudioTest, LoopingKeepsPlayingAndWrapsItsTime) {
    AudioSource& source = AddSource(halfSecond);
    source.loop = true;
    source.Play();
    // 45 frames are 0.75 s: one full pass of the clip and 0.25 s of the next.
    scene.Run(45);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.25f, 1e-3f);
    // Clearing the flag while playing lets the current pass finish: 0.25 s remain, so 15 frames.
    source.loop = false;
    EXPECT_NEAR(FramesUntilSilent(source), 15, 1);
}

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheClip) {
    AudioSource& source = AddSource(halfSecond);
    auto shot = AudioSynth::Tone("shot", 900.0f, 0.35f);
    source.Play();
    source.PlayOneShot(shot);
    // A shot lasts 21 frames. The first runs from frame 0 to 21 and the second from 6 to 27, so
    // the checks at frames 22 and 28 find one left and then none, while the clip runs on to 30.
    scene.Run(6);
    source.PlayOneShot(shot, 0.5f);
    EXPECT_EQ(source.oneShotCount(), 2);
    scene.Run(16);  // the first shot (0.35 s) has ended, the second not
    EXPECT_EQ(source.oneShotCount(), 1);
    scene.Run(6);  // both shots have ended, the clip (30 frames) has not
    EXPECT_EQ(source.oneShotCount(), 0);
    EXPECT_TRUE(source.isPlaying());
    source.PlayOneShot(shot);
    // Stop ends the one-shots as well as the clip.
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.oneShotCount(), 0);

    source.clip = nullptr;
    source.PlayOneShot(shot);
    EXPECT_TRUE(source.isPlaying());  // a one-shot needs no clip
    // A null clip is ignored: the count stays at the one shot already sounding.
    source.PlayOneShot(nullptr);
    EXPECT_EQ(source.oneShotCount(), 1);
}

TEST_F(AudioTest, PlayOnStartPlaysOnEveryEnableAndDisableStops) {
    AudioSource& quiet = AddSource(halfSecond, false);
    EXPECT_FALSE(quiet.isPlaying());
    AudioSource& eager = AddSource(halfSecond, true);
    EXPECT_TRUE(eager.isPlaying());
    scene.Run(10);
    eager.SetEnabled(false);
    EXPECT_FALSE(eager.isPlaying());
    eager.SetEnabled(true);
    // Enabling again starts from the beginning and does not resume at frame 10.
    EXPECT_NEAR(eager.time(), 0.0f, 1e-6f);
    EXPECT_TRUE(eager.isPlaying());
    // With no clip, playOnStart has nothing to play and the source stays silent.
    AudioSource& empty = AddSource(nullptr, true);
    EXPECT_FALSE(empty.isPlaying());
}

TEST_F(AudioTest, PlayRestartsAndSwappingTheClipStopsIt) {
    AudioSource& source = AddSource(halfSecond);
    source.Play();
    scene.Run(20);
    source.Play();
    EXPECT_NEAR(source.time(), 0.0f, 1e-6f);
    // A full 30 frames after the restart shows that the 20 already played no longer count.
    EXPECT_NEAR(FramesUntilSilent(source), 30, 1);

    source.Play();
    // SetClip stops playback itself; the new clip is in place but waits for another Play.
    source.SetClip(AudioSynth::Tone("short", 120.0f, 0.15f));
    EXPECT_FALSE(source.isPlaying());
    EXPECT_NEAR(source.clip->length(), 0.15f, 1e-4f);
}

TEST_F(AudioTest, NonFiniteInputIsRefused) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    AudioSource& source = AddSource(halfSecond);
    source.SetVolume(0.5f);
    source.SetPitch(2.0f);
    source.SetSpatialBlend(0.25f);
    // The setters keep their last good value when given NaN or an infinity, and a one-shot with
    // such a volume is not started at all.
    for (float bad : {nan, inf, -inf}) {
        source.SetVolume(bad);
        source.SetPitch(bad);
        source.SetSpatialBlend(bad);
        source.PlayOneShot(halfSecond, bad);
    }
    EXPECT_EQ(source.volume, 0.5f);
    EXPECT_EQ(source.pitch, 2.0f);
    EXPECT_EQ(source.spatialBlend, 0.25f);
    EXPECT_EQ(source.oneShotCount(), 0);

    // Writing the field goes round the setter's check, so playback has to cope with the NaN
    // itself.
    source.pitch = nan;  // a bad field write plays at pitch 1
    source.Play();
    EXPECT_NEAR(FramesUntilSilent(source), 30, 1);
    // A finite pitch out of range is clamped, not refused: -4 becomes the minimum of 0.01, which
    // keeps playback moving forward.
    source.SetPitch(-4.0f);
    EXPECT_EQ(source.pitch, 0.01f);

    EXPECT_EQ(AudioSynth::Tone("t", nan, 1.0f), nullptr);
    EXPECT_EQ(AudioSynth::Tone("t", 440.0f, inf), nullptr);
    EXPECT_EQ(AudioSynth::Voice("v", -1.0f), nullptr);
    // Zero length is refused along with negative, NaN and overlong durations.
    for (float seconds : {nan, -1.0f, 0.0f, 61.0f}) {
        EXPECT_EQ(AudioSynth::Render("r", seconds, [](float, int) { return 0.0f; }), nullptr);
    }
    // Bad samples are repaired one by one and do not reject the clip: non-finite values become 0
    // and 2.0 is clamped to 1.0. An unusable rate, such as 10 Hz below, does refuse it.
    auto clip = AudioClip::FromSamples("s", {nan, 2.0f, -inf, 0.25f}, 8000);
    EXPECT_THAT(clip->samples(), ::testing::ElementsAre(0.0f, 1.0f, 0.0f, 0.25f));
    EXPECT_EQ(AudioClip::FromSamples("s", {0.0f}, 10), nullptr);
}

TEST_F(AudioTest, PanningFollowsTheSideAndDistance) {
    GameObject& ears = scene.CreateObject("ears");
    ears.AddComponent<AudioListener>();
    AudioSource& source = AddSource(halfSecond);
    source.minDistance = 2.0f;
    source.maxDistance = 50.0f;
    struct Case {
        Vector3 position;
        float blend;
        float left;
        float right;
    };
    // Equal-power centre: about 0.707 per side, so the squares of the two gains add up to 1.
    const float centre = std::sqrt(0.5f);
    // Blend 0 ignores the position, so 5 m to the right still gives the centred gains. At full
    // blend, 4 m ahead with minDistance 2 halves them (2 / 4), and 60 m is past maxDistance and
    // silent.
    for (Case c :
         {Case{{5, 0, 0}, 0.0f, centre, centre}, Case{{2, 0, 0}, 1.0f, 0.0f, 1.0f},
          Case{{-2, 0, 0}, 1.0f, 1.0f, 0.0f}, Case{{0, 0, 4}, 1.0f, centre / 2, centre / 2},
          Case{{0, 0, 60}, 1.0f, 0.0f, 0.0f}}) {
        source.transform().SetPosition(c.position);
        source.SetSpatialBlend(c.blend);
        StereoGains gains = GainsFor(source, &ears.transform());
        EXPECT_NEAR(gains.left, c.left, 1e-4f) << c.position.x << "," << c.position.z;
        EXPECT_NEAR(gains.right, c.right, 1e-4f) << c.position.x << "," << c.position.z;
    }
    // Written straight to the fields, so GainsFor is what has to turn NaN distances into finite
    // gains.
    source.minDistance = std::nanf("");
    source.maxDistance = std::nanf("");
    StereoGains sanitised = GainsFor(source, &ears.transform());
    EXPECT_TRUE(std::isfinite(sanitised.left) && std::isfinite(sanitised.right));
    source.minDistance = 2.0f;
    source.maxDistance = 50.0f;
    ears.transform().SetRotation(Quaternion::Euler(0, 180, 0));  // turned round: sides swap
    source.transform().SetPosition({2, 0, 0});
    EXPECT_NEAR(GainsFor(source, &ears.transform()).left, 1.0f, 1e-4f);
}

// Builds a WAV image in memory with a chosen format code, channel count, bit depth and rate. The
// header fields are computed from the arguments, so a caller can also produce files that a reader
// should refuse.
std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint16_t bits, int rate,
                         const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes;
    // RIFF numbers are little-endian; shifting puts the low byte first whatever the byte order of
    // the host.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    // Byte by byte: GCC 12 misreads a range insert into an empty vector as an overflow.
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 8 + 16 for the format chunk, 8
    // for the data header, 8 + 2 for LIST, then the data.
    u32(static_cast<uint32_t>(4 + 8 + 16 + 8 + 8 + 2 + data.size()));
    tag("WAVE");
    // Placed ahead of the format chunk, so a reader that expects the format at a fixed offset
    // fails.
    tag("LIST");  // a chunk readers must skip
    u32(2);
    u16(0);
    tag("fmt ");
    u32(16);
    u16(format);
    u16(channels);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(bits);
    tag("data");
    u32(static_cast<uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

TEST_F(AudioTest, WavFilesLoadInEverySampleFormat) {
    float half = 0.5f;
    uint8_t floatBytes[4];
    std::memcpy(floatBytes, &half, 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<float> samples;
    };
    // Stereo is averaged to mono: 0x4000 is 16384 / 32768 = 0.5 on the left and 0 on the right,
    // giving 0.25. 8-bit samples are unsigned around 128, so 192 is 64 / 128 = 0.5 and 0 is -1. In
    // 24 bits, 0x400000 is half of full scale.
    const Case cases[] = {
        {"16-bit stereo",
         Wav(1, 2, 16, 8000, {0x00, 0x40, 0x00, 0x00, 0x00, 0xC0, 0x00, 0xC0}),
         {0.25f, -0.5f}},
        {"8-bit mono", Wav(1, 1, 8, 11025, {128, 192, 0}), {0.0f, 0.5f, -1.0f}},
        {"24-bit mono", Wav(1, 1, 24, 8000, {0x00, 0x00, 0x40}), {0.5f}},
        {"32-bit float",
         Wav(3, 1, 32, 8000, {floatBytes[0], floatBytes[1], floatBytes[2], floatBytes[3]}),
         {0.5f}},
    };
    for (const Case& c : cases) {
        auto clip = AudioClip::FromWavBytes(c.what, c.bytes.data(), c.bytes.size());
        ASSERT_NE(clip, nullptr) << c.what;
        EXPECT_THAT(clip->samples(), ::testing::Pointwise(::testing::FloatNear(1e-6f), c.samples))
            << c.what;
    }
    // 16000 bytes are 8000 two-byte samples, one second at 8000 Hz.
    auto file = Wav(1, 1, 16, 8000, std::vector<uint8_t>(16000, 0));
    std::string path = ::testing::TempDir() + "/one_second.wav";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    // The file is loaded by a name relative to the data root. The old root is put back before the
    // assertion, because a failed ASSERT returns at once and would leave later tests with the
    // wrong root.
    const std::string dataRoot = DataFiles::Root();
    DataFiles::SetRoot(::testing::TempDir());
    auto loaded = AudioClip::FromWavFile("one_second.wav");
    DataFiles::SetRoot(dataRoot);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->sampleRate(), 8000);
    EXPECT_FLOAT_EQ(loaded->length(), 1.0f);
    std::remove(path.c_str());
}

TEST_F(AudioTest, BadWavFilesAreRefusedWithAnError) {
    LogCapture log;
    const std::vector<uint8_t> notRiff = {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    // Format code 2 is Microsoft ADPCM, a compressed layout, not plain PCM or float.
    const auto adpcm = Wav(2, 1, 4, 8000, {1, 2});
    std::vector<uint8_t> noData = Wav(1, 1, 16, 8000, {});
    // With no samples, the last 8 bytes are the data chunk's tag and size, so cutting them leaves
    // a file with a format but no data chunk.
    noData.resize(noData.size() - 8);  // drop the data chunk header
    const auto badRate = Wav(1, 1, 16, 5, {0, 0});
    for (const std::vector<uint8_t>* bytes :
         std::initializer_list<const std::vector<uint8_t>*>{&notRiff, &adpcm, &noData, &badRate}) {
        EXPECT_EQ(AudioClip::FromWavBytes("bad.wav", bytes->data(), bytes->size()), nullptr);
    }
    EXPECT_EQ(AudioClip::FromWavFile("/no/such/file.wav"), nullptr);
    // Four byte buffers and one missing file, with exactly one error logged for each.
    EXPECT_EQ(log.Count(LogLevel::Error), 5);
    EXPECT_TRUE(log.Contains("bad.wav", LogLevel::Error));
}

TEST_F(AudioTest, SourcesLoadFromSceneFilesWithClipsByName) {
    // The component type must be registered and the clip added to the library before the load,
    // which looks both up by name.
    RegisterAudioComponents();
    AssetLibrary<AudioClip>::Add("Beep", AudioSynth::Tone("Beep", 880.0f, 0.2f));
    Json file = Json::parse(R"({"objects": [{"name": "Gun", "components": [
        {"type": "AudioSource", "clip": "Beep", "volume": 0.5, "loop": true,
         "playOnStart": true}]}]})");
    ASSERT_TRUE(SceneFile::Load(scene, file, "gun.json"));
    AudioSource* source = scene.Find("Gun")->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clip, AssetLibrary<AudioClip>::Find("Beep"));
    EXPECT_EQ(source->volume, 0.5f);
    EXPECT_TRUE(source->isPlaying());

    // Capturing starts after the good load, so the count covers only the bad file. An unknown clip
    // name fails the load with a single error and does not leave a silent source unnoticed.
    LogCapture log;
    Json bad = Json::parse(R"({"objects": [{"name": "Gun", "components": [
        {"type": "AudioSource", "clip": "No Such Sound"}]}]})");
    EXPECT_FALSE(SceneFile::Load(scene, bad, "bad.json"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace engine::testing
