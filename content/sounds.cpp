/*
 * Synthesises the game's sounds from seeded noise, gliding sines and resonant filters. A renderer
 * sets up its own generators and filters, hands a per-sample lambda to the synth and, in most
 * cases, passes the samples through Finish to set the level; loops are first folded over a
 * crossfade. RenderAll collects the clips, and TheBank keeps one rendered set, indexed by clip
 * name, from its first use onwards. The lookup functions rebuild those names to find their clips,
 * so a renderer and its lookup must agree on the spelling. Filters and generators carry state from
 * sample to sample, so the order and number of calls inside a lambda shape the sound.
 */
#include "content/sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "platform/audio/audio_synth.h"
#include "platform/core/assets.h"
#include "platform/math/mathf.h"

namespace content::Sounds {

namespace Synth = engine::AudioSynth;
using engine::AudioClip;
using Synth::AttackDecay;
using Synth::Decay;
using Synth::LowPass;
using Synth::Noise;
using Synth::Resonator;

namespace {

constexpr float kTwoPi = 2.0f * engine::Mathf::PI;
constexpr float kRate = static_cast<float>(Synth::kSampleRate);

// A sine whose pitch glides exponentially from `from` to `to` hertz over `glide` seconds; the
// phase is integrated so the glide has no steps.
class Sweep {
  public:
    // Both pitches must be above zero, because Next raises their ratio to a power.
    Sweep(float from, float to, float glide) : from_(from), to_(to), glide_(glide) {}
    // Call once per sample, in order: `t` only picks the pitch, while the phase moves on by one
    // sample at each call. Halfway through a glide from 90 to 45 Hz the pitch is 90 * 0.5^0.5,
    // about 63.6 Hz; after the glide it stays at `to_`.
    float Next(float t) {
        float share = std::fmin(1.0f, t / glide_);
        float hertz = from_ * std::pow(to_ / from_, share);
        phase_ += hertz / kRate;
        // Keeping only the fraction of a cycle leaves the sine unchanged and stops the float
        // losing precision as the sound goes on.
        phase_ -= std::floor(phase_);
        return std::sin(kTwoPi * phase_);
    }

  private:
    float from_;
    float to_;
    float glide_;
    float phase_ = 0.0f;
};

// Since the level is set here at the end, the weights inside a renderer only balance its layers
// against each other; `peak` decides how loud the clip is beside others.
Clip Finish(std::string name, std::vector<float> samples, float peak) {
    Synth::Normalise(samples, peak);
    return Synth::MakeClip(std::move(name), std::move(samples));
}

// An engine loop: `firings` combustion pops a second (a whole number, so the pattern repeats
// every second), each a decaying noise burst rung through the exhaust's resonances, over the
// firing tone and its harmonics. `lope` varies the strength of the cycles.
struct EngineVoice {
    // Must be at least 1, since it also sizes the table of cycle strengths that the sample index
    // is wrapped by.
    float firings;
    // 0 makes every cycle equally strong.
    float lope;
    float popDecay;  // seconds for a pop to die away
    std::array<float, 3> resonances;
    // 0 leaves a smooth decaying pulse, 1 makes the pop pure noise.
    float rasp;  // share of raw noise in the pops
    uint32_t seed;
};

// Each sample finds its firing cycle, shapes a pop from the time since that cycle began, and sends
// the pop through three resonators whose ringing carries over into later cycles.
Clip RenderEngine(std::string name, const EngineVoice& voice) {
    constexpr float kLoop = 1.0f;
    // Extra time rendered past the loop's end, which the fold then blends away so that the
    // filters' state and the noise do not jump at the seam.
    constexpr float kCrossfade = 0.12f;
    Noise noise(voice.seed);
    // One strength per firing in the one-second loop. These draws come from the same generator as
    // the pops, so changing their number changes the noise that follows.
    std::vector<float> strength(static_cast<size_t>(voice.firings));
    for (float& cycle : strength) {
        cycle = 1.0f + voice.lope * noise.Next();
    }
    Resonator exhaust[3] = {{voice.resonances[0], voice.resonances[0] * 0.5f},
                            {voice.resonances[1], voice.resonances[1] * 0.4f},
                            {voice.resonances[2], voice.resonances[2] * 0.5f}};
    LowPass body(3000.0f);
    auto samples = Synth::Samples(kLoop + kCrossfade, [&](float t, int) {
        float cycles = t * voice.firings;
        // With 30 firings, t = 0.55 gives 16.5 cycles: index 16, phase 0.5, so 0.5 / 30 = 0.017 s
        // since the pop. At t = 1.05 the 31.5 cycles wrap to index 1, the same cycle as at t =
        // 0.05, which makes the crossfaded tail line up with the start.
        auto index = static_cast<size_t>(cycles) % strength.size();
        float phase = cycles - std::floor(cycles);
        float pop = strength[index] * Decay(phase / voice.firings, voice.popDecay) *
                    (1.0f - voice.rasp + voice.rasp * noise.Next());
        // Phone speakers barely reach the firing tone, so the upper resonances carry the engine.
        float rung = 0.7f * exhaust[0].Process(pop) + exhaust[1].Process(pop) +
                     0.6f * exhaust[2].Process(pop);
        // The harmonics are whole multiples of a whole firing rate, so each completes whole cycles
        // in one second and meets itself at the seam despite its phase offset.
        float tone = std::sin(kTwoPi * voice.firings * t) +
                     0.5f * std::sin(kTwoPi * 2.0f * voice.firings * t + 0.7f) +
                     0.25f * std::sin(kTwoPi * 3.0f * voice.firings * t + 1.9f);
        return body.Process(2.0f * rung + 0.25f * tone * strength[index]);
    });
    Synth::FoldIntoLoop(samples, kCrossfade);
    return Finish(std::move(name), std::move(samples), 0.7f);
}

// A gunshot: a broadband crack, the report rung through the barrel's resonance, a low thump
// and a room tail, with an optional slap-back echo.
struct ShotVoice {
    float seconds;
    float crack;   // seconds of the crack
    float report;  // resonance of the report, hertz
    float reportDecay;
    float thump;  // hertz of the thump
    float thumpDecay;
    float tailDecay;
    float echo;  // delay of the slap-back, seconds (0: none)
    uint32_t seed;
};

// A single noise grain per sample feeds the crack, the report and the room tail, so the layers
// start together as one event; only the thump is a separate tone.
Clip RenderShot(std::string name, const ShotVoice& voice) {
    Noise noise(voice.seed);
    Resonator report(voice.report, voice.report * 0.8f);
    LowPass tail(1400.0f);
    // The thump starts 1.6 times higher and drops within 40 ms: 240 to 150 Hz for the pistol.
    Sweep thump(voice.thump * 1.6f, voice.thump, 0.04f);
    auto samples = Synth::Samples(voice.seconds, [&](float t, int) {
        float grain = noise.Next();
        // Fades in a straight line, so a 0.003 s crack is at half strength after 0.0015 s and
        // silent from 0.003 s on.
        float crack = t < voice.crack ? grain * (1.0f - t / voice.crack) : 0.0f;
        float body = 2.5f * report.Process(grain) * Decay(t, voice.reportDecay);
        float low = 0.8f * thump.Next(t) * Decay(t, voice.thumpDecay);
        float room = 0.5f * tail.Process(grain) * AttackDecay(t, 0.004f, voice.tailDecay);
        return crack + body + low + room;
    });
    if (voice.echo > 0.0f) {
        auto delay = static_cast<size_t>(voice.echo * kRate);
        // Runs from the end backwards so that samples[i - delay] is still without echo; going
        // forwards would echo the echo again and again. The last pass has i equal to `delay` and
        // reads sample 0, and a delay longer than the clip skips the loop.
        for (size_t i = samples.size(); i-- > delay;) {
            samples[i] += 0.3f * samples[i - delay];
        }
    }
    return Finish(std::move(name), std::move(samples), 0.95f);
}

// A blow: a pitch-dropping thud with a slap of filtered noise on top.
Clip RenderBlow(std::string name, float seconds, float thud, float slap, float slapShare,
                uint32_t seed) {
    Noise noise(seed);
    Resonator crack(slap, slap * 0.8f);
    // The thud falls from 1.8 times its pitch in 50 ms: 135 to 75 Hz for the first punch.
    Sweep low(thud * 1.8f, thud, 0.05f);
    auto samples = Synth::Samples(seconds, [&](float t, int) {
        // The thud's decay follows the clip length, 0.12 s for a 0.2 s punch, while the slap keeps
        // its own 0.03 s however long the blow is.
        float body = low.Next(t) * AttackDecay(t, 0.002f, seconds * 0.6f);
        float skin = slapShare * 3.0f * crack.Process(noise.Next()) * Decay(t, 0.03f);
        return body + skin;
    });
    return Finish(std::move(name), std::move(samples), 0.85f);
}

// Metal panels ringing at inharmonic partials after being struck at `strikes` moments.
float RingingMetal(Resonator (&panels)[4], float excitation) {
    // Advances all four filters by one sample, so call it exactly once per sample, even with zero
    // excitation: the panels go on ringing from what they took in earlier.
    return panels[0].Process(excitation) + 0.8f * panels[1].Process(excitation) +
           0.6f * panels[2].Process(excitation) + 0.4f * panels[3].Process(excitation);
}

// The text becomes part of the footstep clip names that scenes and lookups use, so changing it
// renames the clips.
std::string SurfaceName(Surface surface) {
    switch (surface) {
        case Surface::Concrete:
            return "Concrete";
        case Surface::Asphalt:
            return "Asphalt";
        case Surface::Grass:
            return "Grass";
        case Surface::Metal:
            return "Metal";
    }
    return "Concrete";
}

// BulletImpact spells out "Bullet Impact" itself, so the text for Stone must stay equal to it or
// Impacts(Impact::Stone) finds nothing.
std::string ImpactStem(Impact impact) {
    switch (impact) {
        case Impact::Punch:
            return "Punch";
        case Impact::Body:
            return "Body Hit";
        case Impact::Stone:
            return "Bullet Impact";
        case Impact::Metal:
            return "Metal Impact";
    }
    return "Bullet Impact";
}

// Variants count from 0 in code and from 1 in names: Impact::Punch with variant 2 is "Punch 3".
std::string ImpactName(Impact impact, int variant) {
    return ImpactStem(impact) + " " + std::to_string(variant + 1);
}

std::string CharacterName(Character character) {
    switch (character) {
        case Character::Guard:
            return "Guard";
        case Character::Gang:
            return "Gang";
        case Character::Civilian:
            return "Civilian";
        case Character::Companion:
            return "Companion";
    }
    return "Guard";
}

std::string BarkName(Bark bark) {
    switch (bark) {
        case Bark::Alert:
            return "Alert";
        case Bark::Surprised:
            return "Surprised";
        case Bark::Attack:
            return "Attack";
        case Bark::Hit:
            return "Hit";
        case Bark::Death:
            return "Death";
        case Bark::Flee:
            return "Flee";
    }
    return "Alert";
}

// Used both to name the rendered clip and to look it up: Surface::Grass with variant 2 gives
// "Footstep Grass 3" on both sides.
std::string FootstepName(Surface surface, int variant) {
    return "Footstep " + SurfaceName(surface) + " " + std::to_string(variant + 1);
}

std::string BarkClipName(Character character, Bark bark, int variant) {
    return CharacterName(character) + " " + BarkName(bark) + " " + std::to_string(variant + 1);
}

// Depends on the character alone, so all barks of one character share a voice and differ only in
// their words.
Synth::Speaker SpeakerOf(Character character) {
    switch (character) {
        case Character::Guard:
            return {105.0f, 1.0f, 0.02f, 0.15f, 21};
        case Character::Gang:
            return {125.0f, 1.03f, 0.03f, 0.4f, 31};
        case Character::Civilian:
            return {210.0f, 1.17f, 0.02f, 0.0f, 41};
        case Character::Companion:
            return {140.0f, 1.05f, 0.015f, 0.05f, 51};
    }
    return {};
}

// The words of each bark, as syllables: vowels, pitch contour, breath and consonant noise.
std::vector<Synth::Syllable> Words(Bark bark, int variant) {
    namespace V = Synth::Vowels;
    using S = Synth::Syllable;
    // Where a bark has two phrases, variant 0 takes the first and any other value the second; the
    // remaining barks ignore the variant.
    switch (bark) {
        case Bark::Alert:  // "hey!" / "what?"
            if (variant == 0) {
                return {S{V::E, V::I, 0.24f, 1.2f, 1.05f, 1.0f, 0.1f, 0.07f}};
            }
            return {S{V::U, V::A, 0.09f, 1.0f, 1.1f, 0.8f, 0.1f},
                    S{V::A, V::Uh, 0.15f, 1.1f, 1.35f, 1.0f, 0.1f, 0.0f, 0.035f}};
        case Bark::Surprised:  // "huh?"
            return {S{V::Uh, V::Uh, 0.22f, 0.95f, 1.35f, 0.9f, 0.15f, 0.07f}};
        case Bark::Attack:  // "get him!" / "go, go!"
            if (variant == 0) {
                return {S{V::E, V::E, 0.12f, 1.25f, 1.2f, 1.0f, 0.1f, 0.0f, 0.025f, 0.03f},
                        S{V::I, V::M, 0.22f, 1.25f, 0.95f, 1.0f, 0.1f, 0.04f}};
            }
            return {S{V::O, V::U, 0.14f, 1.25f, 1.1f, 1.0f, 0.1f, 0.0f, 0.0f, 0.06f},
                    S{V::O, V::U, 0.2f, 1.3f, 1.0f, 1.0f, 0.1f}};
        case Bark::Hit:  // "ugh" / "argh"
            if (variant == 0) {
                return {S{V::Uh, V::Uh, 0.17f, 1.3f, 0.9f, 1.0f, 0.3f, 0.02f}};
            }
            return {S{V::A, V::Uh, 0.24f, 1.45f, 1.0f, 1.0f, 0.25f, 0.03f}};
        case Bark::Death:  // a long falling "aaah"
            return {S{V::A, V::Uh, 0.75f, 1.3f, 0.7f, 1.0f, 0.35f, 0.04f}};
        case Bark::Flee:  // "help!"
            return {S{V::E, V::E, 0.16f, 1.45f, 1.35f, 1.0f, 0.12f, 0.06f},
                    S{V::Uh, V::M, 0.1f, 1.35f, 1.2f, 0.8f, 0.1f, 0.0f, 0.03f}};
    }
    return {};
}

struct Bank {
    std::map<std::string, Clip, std::less<>> byName;
    // Counts sample data only, without names or map overhead.
    size_t bytes = 0;
};

// The static is built on the first call, so whoever asks first waits for the whole render.
// RenderAll must not call anything that reaches FromBank, because that would enter this
// initialiser again while it is still running.
Bank& TheBank() {
    static Bank bank = [] {
        Bank built;
        for (Clip& clip : RenderAll()) {
            // Names have to be unique: a repeated one would replace the earlier clip in the map,
            // yet both would be counted here.
            built.bytes += clip->samples().size() * sizeof(float);
            built.byName[clip->name()] = std::move(clip);
        }
        return built;
    }();
    return bank;
}

// Returns null for an unknown name and adds no entry. A hit shares the bank's clip, so changing
// its samples would change it for every holder.
Clip FromBank(const std::string& name) {
    auto it = TheBank().byName.find(name);
    return it == TheBank().byName.end() ? nullptr : it->second;
}

}  // namespace

Clip EngineHum() {
    return RenderEngine("Engine Hum", {50.0f, 0.08f, 0.012f, {110.0f, 320.0f, 850.0f}, 0.3f, 3});
}

// Pops come 33 ms apart against 20 ms in the hum, and the larger lope makes neighbouring cycles
// clearly uneven.
Clip EngineIdle() {
    return RenderEngine("Engine Idle", {30.0f, 0.25f, 0.018f, {90.0f, 260.0f, 700.0f}, 0.2f, 5});
}

// The 8 ms pops die well before the next one 29 ms later, so single firings stay audible, and the
// high rasp makes them mostly noise.
Clip BikeEngine() {
    return RenderEngine("Bike Engine", {35.0f, 0.15f, 0.008f, {180.0f, 650.0f, 1500.0f}, 0.6f, 9});
}

Clip TyreSqueal() {
    constexpr float kLoop = 1.0f;
    constexpr float kCrossfade = 0.15f;
    Noise noise(19);
    // A 4 Hz low-pass turns noise into a slow wander but leaves very little of its level, hence
    // the factor of 12 and the clamp below.
    LowPass wander(4.0f);
    Resonator hiss(2600.0f, 900.0f);
    float phase = 0.0f;
    auto samples = Synth::Samples(kLoop + kCrossfade, [&](float t, int) {
        float drift = std::clamp(wander.Process(noise.Next()) * 12.0f, -1.0f, 1.0f);
        // The drift stays within -1 to 1, so the pitch moves between 1060 and 1240 Hz. It is
        // summed into a phase because multiplying a changing pitch by t would make the tone jump.
        phase += (1150.0f + 90.0f * drift) / kRate;
        // Dropping whole cycles is harmless to the second and third harmonics too, as they are
        // whole multiples of this phase.
        phase -= std::floor(phase);
        // Swings between 0.5 and 1, three whole times a second, so the swell joins up at the loop
        // point.
        float swell = 0.75f + 0.25f * std::sin(kTwoPi * 3.0f * t);
        float screech = std::sin(kTwoPi * phase) + 0.35f * std::sin(2.0f * kTwoPi * phase) +
                        0.15f * std::sin(3.0f * kTwoPi * phase);
        return swell * screech + 0.8f * hiss.Process(noise.Next());
    });
    // The wandering phase does not return to its starting value after a second; the crossfade
    // covers that mismatch.
    Synth::FoldIntoLoop(samples, kCrossfade);
    return Finish("Tyre Squeal", std::move(samples), 0.6f);
}

Clip PistolShot() {
    return RenderShot("Pistol Shot", {0.6f, 0.003f, 1300.0f, 0.07f, 150.0f, 0.09f, 0.45f, 0.0f, 7});
}

Clip RifleShot() {
    return RenderShot("Rifle Shot", {0.95f, 0.005f, 800.0f, 0.12f, 90.0f, 0.18f, 0.8f, 0.11f, 8});
}

// Reads the bank instead of rendering, which is why it must stay out of RenderAll.
Clip Gunshot() {
    return FromBank("Pistol Shot");
}

Clip Punch(int variant) {
    const float thud[kImpactVariants] = {75.0f, 85.0f, 68.0f};
    const float slap[kImpactVariants] = {1800.0f, 2100.0f, 1550.0f};
    // Keeps the table lookups in range: Punch(5) uses index 2 and yields the clip named "Punch 3".
    const int index = std::clamp(variant, 0, kImpactVariants - 1);
    return RenderBlow(ImpactName(Impact::Punch, index), 0.2f, thud[index], slap[index], 0.5f,
                      11 + 20 * static_cast<uint32_t>(index));
}

Clip BodyHit(int variant) {
    const float thud[kImpactVariants] = {55.0f, 62.0f, 50.0f};
    const float slap[kImpactVariants] = {900.0f, 1100.0f, 760.0f};
    const int index = std::clamp(variant, 0, kImpactVariants - 1);
    // Seeds run 12, 32, 52 here and 11, 31, 51 for punches, so no two blows share their noise.
    return RenderBlow(ImpactName(Impact::Body, index), 0.28f, thud[index], slap[index], 0.35f,
                      12 + 20 * static_cast<uint32_t>(index));
}

Clip BulletImpact(int variant) {
    Noise noise(23 + static_cast<uint32_t>(variant));
    // The variants 0 to 2 that RenderAll passes centre the chip at 2800, 3300 and 3800 Hz.
    Resonator chip(2800.0f + 500.0f * variant, 2400.0f);
    bool ricochet = variant == 2;
    Sweep whine(2600.0f, 1400.0f, 0.35f);
    float seconds = ricochet ? 0.45f : 0.3f;
    auto samples = Synth::Samples(seconds, [&](float t, int) {
        float grain = noise.Next();
        float hit = 3.0f * chip.Process(grain) * Decay(t, 0.035f);
        // Lets through only the rare grains close to full strength, which sound as scattered ticks
        // rather than a hiss.
        float debris = std::fabs(grain) > 0.985f ? grain * Decay(t, 0.25f) * 0.6f : 0.0f;
        float sing = ricochet ? 0.4f * whine.Next(t) * AttackDecay(t, 0.01f, 0.4f) : 0.0f;
        return hit + debris + sing;
    });
    return Finish("Bullet Impact " + std::to_string(variant + 1), std::move(samples), 0.9f);
}

// A sharp tick as the bullet strikes, then the panel ringing at a few inharmonic partials;
// variant 2 whines off as a ricochet.
Clip MetalImpact(int variant) {
    const int index = std::clamp(variant, 0, kImpactVariants - 1);
    Noise noise(71 + static_cast<uint32_t>(index));
    const float base = 1250.0f + 260.0f * static_cast<float>(index);
    // Index 1 has a base of 1510 Hz and partials near 2582, 3971 and 5919 Hz. The ratios are not
    // whole numbers, which keeps the ring from sounding like a musical note.
    Resonator panels[4] = {
        {base, 6.0f}, {base * 1.71f, 8.0f}, {base * 2.63f, 11.0f}, {base * 3.92f, 14.0f}};
    Resonator tick(6500.0f, 3000.0f);
    const bool ricochet = index == 2;
    Sweep whine(3400.0f, 1900.0f, 0.3f);
    const float seconds = ricochet ? 0.5f : 0.4f;
    auto samples = Synth::Samples(seconds, [&](float t, int) {
        float grain = noise.Next();
        // The excitation is gone within a few milliseconds; what is heard after that is the
        // panels' own ringing.
        float strike = grain * Decay(t, 0.004f);
        // The narrow panels take little of a short strike, so they are raised to be heard.
        float ring = 120.0f * RingingMetal(panels, strike);
        float click = 2.0f * tick.Process(strike);
        float sing = ricochet ? 0.3f * whine.Next(t) * AttackDecay(t, 0.015f, 0.35f) : 0.0f;
        return ring + click + sing;
    });
    return Finish(ImpactName(Impact::Metal, index), std::move(samples), 0.85f);
}

// One lambda serves both strengths. The heavy crash adds two later strikes, longer decays and a
// layer of glass; the light one has a single strike and no glass.
Clip CarCrash(bool heavy) {
    Noise noise(heavy ? 29u : 27u);
    Resonator panels[4] = {{430.0f, 25.0f}, {1130.0f, 35.0f}, {1870.0f, 45.0f}, {2950.0f, 60.0f}};
    Resonator glass(5200.0f, 300.0f);
    LowPass crunch(2200.0f);
    Sweep thud(heavy ? 90.0f : 120.0f, heavy ? 45.0f : 65.0f, 0.1f);
    float seconds = heavy ? 1.4f : 0.8f;
    // Start times in seconds, of which the light crash uses just the first. Their weights fall by
    // a quarter each: 1, 0.75, 0.5.
    const float strikes[] = {0.0f, 0.06f, 0.13f};
    int strikeCount = heavy ? 3 : 1;
    auto samples = Synth::Samples(seconds, [&](float t, int) {
        float grain = noise.Next();
        float struck = 0.0f;
        float crushing = 0.0f;
        // Each strike adds two envelopes: a 20 ms one that hits the panels and a longer one for
        // the crumpling. At t = 0.1 a heavy crash sums the strikes at 0 and 0.06, while the one at
        // 0.13 has yet to begin.
        for (int i = 0; i < strikeCount; ++i) {
            if (t >= strikes[i]) {
                struck += Decay(t - strikes[i], 0.02f) * (1.0f - 0.25f * i);
                crushing += Decay(t - strikes[i], heavy ? 0.35f : 0.2f) * (1.0f - 0.25f * i);
            }
        }
        float metal = 6.0f * RingingMetal(panels, grain * struck);
        float body = 0.9f * thud.Next(t) * Decay(t, heavy ? 0.35f : 0.22f);
        float crumple = 0.7f * crunch.Process(grain) * crushing;
        // A gate of 0 or 1: from 50 ms on, only the strongest grains pass as single taps.
        float shards = heavy && t > 0.05f && std::fabs(grain) > 0.97f ? 1.0f : 0.0f;
        // The filter also runs on samples with no tap, since the glass rings on between them.
        float tinkle = heavy ? 2.0f * glass.Process(shards * grain) * Decay(t, 0.9f) : 0.0f;
        return metal + body + crumple + tinkle;
    });
    return Finish(heavy ? "Car Crash Heavy" : "Car Crash Light", std::move(samples), 0.95f);
}

// Four layers overlap: a short noise blast, a boom gliding from 85 to 28 Hz, a slow rumble, and
// sparse crackles that outlast the blast.
Clip Explosion() {
    constexpr float kSeconds = 2.6f;
    Noise noise(17);
    LowPass rumble(260.0f);
    LowPass rumbleSmooth(400.0f);
    Sweep boom(85.0f, 28.0f, 0.8f);
    auto samples = Synth::Samples(kSeconds, [&](float t, int) {
        float grain = noise.Next();
        float blast = grain * Decay(t, 0.08f);
        float low = 1.2f * boom.Next(t) * AttackDecay(t, 0.008f, 1.4f);
        // Two low-passes in a row cut the highs more steeply than one, but also take most of the
        // noise's level, so the result is raised 14 times.
        float roll =
            14.0f * rumbleSmooth.Process(rumble.Process(grain)) * AttackDecay(t, 0.04f, 2.5f);
        // Crackles are held back for the first 0.1 s, when the blast is at its loudest.
        float crackle =
            std::fabs(grain) > 0.993f && t > 0.1f ? 0.5f * grain * Decay(t, 1.6f) : 0.0f;
        return blast + low + roll + crackle;
    });
    return Finish("Explosion", std::move(samples), 0.95f);
}

// Two decaying sines that depend on `t` alone, with no noise or filter state. The clip does not go
// through Finish; the expression itself stays within 0.3 * 1.5 = 0.45.
Clip Shell() {
    return Synth::Render("Shell", 0.2f, [](float t, int) {
        return 0.3f * std::exp(-t * 25.0f) *
               (std::sin(kTwoPi * 3200.0f * t) + 0.5f * std::sin(kTwoPi * 4700.0f * t));
    });
}

// How each ground answers a foot: the scuff's band and ring, how long the step sounds.
struct GroundVoice {
    // Each variant draws its scuff's centre frequency between this and scuffHigh, so steps on one
    // surface differ slightly.
    float scuffLow;
    float scuffHigh;
    float scuffWidth;
    float seconds;
    float peak;
    // Start of the surface's seeds. Variants add 7 each, so concrete ends at 61 + 21 = 82, well
    // short of grass at 161, and no two surfaces share a seed.
    uint32_t seed;
};

GroundVoice GroundOf(Surface surface) {
    switch (surface) {
        case Surface::Concrete:
            return {2200.0f, 3200.0f, 1800.0f, 0.18f, 0.6f, 61};
        case Surface::Asphalt:
            return {1300.0f, 1900.0f, 1400.0f, 0.2f, 0.55f, 261};
        case Surface::Grass:
            return {3500.0f, 5000.0f, 3000.0f, 0.24f, 0.45f, 161};
        case Surface::Metal:
            return {2400.0f, 2900.0f, 400.0f, 0.35f, 0.55f, 361};
    }
    return {2200.0f, 3200.0f, 1800.0f, 0.18f, 0.6f, 61};
}

// A heel strike and, a moment later, the toe: a dull thud and a scuff. Concrete clicks,
// asphalt grits (sparse grains under a lower scuff), grass rustles, and a metal roof booms
// hollow and rings.
Clip Footstep(Surface surface, int variant) {
    const GroundVoice ground = GroundOf(surface);
    Noise noise(ground.seed + static_cast<uint32_t>(variant) * 7);
    // These draws are made for every surface, used or not, and come before the per-sample noise.
    // Adding, removing or reordering one changes the values after it and so the sound of every
    // footstep.
    float toeAt = noise.Range(0.045f, 0.075f);
    float toeShare = noise.Range(0.35f, 0.6f);
    Resonator thud(noise.Range(85.0f, 120.0f), 70.0f);
    Resonator scuff(noise.Range(ground.scuffLow, ground.scuffHigh), ground.scuffWidth);
    Resonator hollow(noise.Range(140.0f, 180.0f), 25.0f);
    LowPass gravel(1600.0f);
    // A braced list is evaluated left to right, so the order of these draws is fixed as well.
    Resonator panels[4] = {{noise.Range(480.0f, 560.0f), 30.0f},
                           {noise.Range(1150.0f, 1300.0f), 40.0f},
                           {noise.Range(1900.0f, 2100.0f), 50.0f},
                           {noise.Range(3000.0f, 3300.0f), 60.0f}};
    auto samples = Synth::Samples(ground.seconds, [&](float t, int) {
        float heel = Decay(t, 0.012f);
        // The toe lands 45 to 75 ms after the heel at 35 to 60 percent of its strength, as drawn
        // above.
        float toe = t >= toeAt ? toeShare * Decay(t - toeAt, 0.012f) : 0.0f;
        float grain = noise.Next();
        float strike = (heel + toe) * grain;
        float low = 6.0f * thud.Process(strike);
        switch (surface) {
            case Surface::Concrete:
                return low + 1.6f * scuff.Process(strike);
            case Surface::Asphalt: {
                // Picks the grains beyond 0.9 as sparse grit, which fades on its own instead of
                // following heel and toe.
                float grit = std::fabs(grain) > 0.9f ? grain * Decay(t, 0.05f) : 0.0f;
                return low + 1.2f * scuff.Process(strike) + 0.8f * gravel.Process(grit);
            }
            case Surface::Grass:
                // The scuff is fed the steady noise here, not the strike, and swells over 15 ms,
                // so grass brushes where hard ground clicks.
                return low + 1.2f * scuff.Process(grain) * AttackDecay(t, 0.015f, 0.16f);
            case Surface::Metal:
                return 0.6f * low + 4.0f * hollow.Process(strike) +
                       1.5f * RingingMetal(panels, strike);
        }
        return low;
    });
    return Finish(FootstepName(surface, variant), std::move(samples), ground.peak);
}

// Must match the phrases in Words: too low and a phrase is never rendered, too high and the last
// phrase is repeated under a further name. RenderAll and Barks both count with it.
int BarkVariants(Bark bark) {
    return bark == Bark::Alert || bark == Bark::Attack || bark == Bark::Hit ? 2 : 1;
}

Clip BarkClip(Character character, Bark bark, int variant) {
    return Synth::Speak(BarkClipName(character, bark, variant), SpeakerOf(character),
                        Words(bark, variant));
}

// The order is free because the bank looks clips up by name. In all 77 clips: 13 single ones, 12
// impacts, 16 footsteps and 36 barks (9 for each of 4 characters).
Clips RenderAll() {
    Clips all = {EngineHum(),
                 EngineIdle(),
                 BikeEngine(),
                 TyreSqueal(),
                 PistolShot(),
                 RifleShot(),
                 CarCrash(false),
                 CarCrash(true),
                 Explosion(),
                 Shell(),
                 Synth::Voice("Voice Low", 140.0f),
                 Synth::Voice("Voice Mid", 220.0f),
                 Synth::Voice("Voice High", 330.0f)};
    for (int variant = 0; variant < kImpactVariants; ++variant) {
        all.push_back(Punch(variant));
        all.push_back(BodyHit(variant));
        all.push_back(BulletImpact(variant));
        all.push_back(MetalImpact(variant));
    }
    // Surfaces are listed by hand, as are characters and barks below. A value left out would not
    // be rendered, and its lookup would return null clips.
    for (Surface surface : {Surface::Concrete, Surface::Asphalt, Surface::Grass, Surface::Metal}) {
        for (int variant = 0; variant < kFootstepVariants; ++variant) {
            all.push_back(Footstep(surface, variant));
        }
    }
    for (Character character :
         {Character::Guard, Character::Gang, Character::Civilian, Character::Companion}) {
        for (Bark bark :
             {Bark::Alert, Bark::Surprised, Bark::Attack, Bark::Hit, Bark::Death, Bark::Flee}) {
            for (int variant = 0; variant < BarkVariants(bark); ++variant) {
                all.push_back(BarkClip(character, bark, variant));
            }
        }
    }
    return all;
}

void RegisterSounds() {
    // Goes through the stored bank, so repeated calls add the same clip objects without rendering
    // again.
    for (const auto& [name, clip] : TheBank().byName) {
        engine::AssetLibrary<AudioClip>::Add(name, clip);
    }
    // Older names scenes use.
    engine::AssetLibrary<AudioClip>::Add("Gunshot", FromBank("Pistol Shot"));
    // These aliases share the numbered clip's object, so they cost no further sample memory.
    engine::AssetLibrary<AudioClip>::Add("Footstep", FromBank(FootstepName(Surface::Concrete, 0)));
    engine::AssetLibrary<AudioClip>::Add("Punch", FromBank(ImpactName(Impact::Punch, 0)));
    engine::AssetLibrary<AudioClip>::Add("Body Hit", FromBank(ImpactName(Impact::Body, 0)));
}

// The result has kFootstepVariants entries in variant order, so index 0 is the clip named with 1.
Clips Footsteps(Surface surface) {
    Clips steps;
    for (int variant = 0; variant < kFootstepVariants; ++variant) {
        steps.push_back(FromBank(FootstepName(surface, variant)));
    }
    return steps;
}

Clips Impacts(Impact impact) {
    Clips variants;
    for (int variant = 0; variant < kImpactVariants; ++variant) {
        variants.push_back(FromBank(ImpactName(impact, variant)));
    }
    return variants;
}

Clips Barks(Character character, Bark bark) {
    Clips barks;
    for (int variant = 0; variant < BarkVariants(bark); ++variant) {
        barks.push_back(FromBank(BarkClipName(character, bark, variant)));
    }
    return barks;
}

// Renders the bank first if nothing has used it yet.
size_t BankBytes() {
    return TheBank().bytes;
}

}  // namespace content::Sounds
