/*
 * Turns a footstep event into a one-shot sound that suits the ground. Footstep finds the speaker,
 * drops steps that come too soon, has GroundSurface cast a ray for the collider underfoot, and
 * passes the resulting kind to ClipsFor for a list of clips. The step's time, surface and variant
 * state move only once there is a clip to play, so a dropped step changes neither the timing nor
 * the variant sequence.
 */
#include "platform/audio/footsteps.h"

#include <array>
#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

namespace engine {
namespace {

// The ray starts this far above the object's origin (the feet), so ground a foot has sunk
// into on a slope or a step is still found.
constexpr float kProbeLift = 0.4f;
constexpr int kProbeHits = 8;

}  // namespace

void Footsteps::Describe(TypeBuilder<Footsteps>& t) {
    t.Field("clips", &Footsteps::clips)
        .Field("asphaltClips", &Footsteps::asphaltClips)
        .Field("grassClips", &Footsteps::grassClips)
        .Field("metalClips", &Footsteps::metalClips)
        .Field("source", &Footsteps::source)
        .Field("volume", &Footsteps::volume)
        .Field("minInterval", &Footsteps::minInterval)
        .Field("groundProbe", &Footsteps::groundProbe)
        .Field("groundLayers", &Footsteps::groundLayers)
        .Operation("Footstep", &Footsteps::Footstep);
}

AudioSource* Footsteps::Speaker() {
    if (!source) {
        source = GetComponent<AudioSource>();
    }
    return source.get();
}

SoundSurfaceKind Footsteps::GroundSurface() {
    const float probe = std::isfinite(groundProbe) ? std::fmax(groundProbe, 0.0f) : 0.0f;
    Transform& self = transform();
    const Transform& body = self.root();
    std::array<RaycastHit, kProbeHits> hits;
    // With groundProbe 0.6 the ray is 0.4 + 0.6 = 1.0 long and ends 0.6 below the object's origin.
    const int count = Physics::RaycastNonAlloc(
        self.position() + Vector3(0.0f, kProbeLift, 0.0f), Vector3::down(), hits.data(), kProbeHits,
        kProbeLift + probe, groundLayers, QueryTriggers::Ignore);
    // The loop takes the first collider outside the character's own root, which is the nearest one
    // only after this sort.
    Physics::SortByDistance(hits.data(), count);
    for (int i = 0; i < count; ++i) {
        const GameObject& ground = hits[i].collider->gameObject();
        if (!ground.transform().IsChildOf(body)) {
            return SurfaceOf(ground);
        }
    }
    return SoundSurfaceKind::Concrete;
}

const std::vector<std::shared_ptr<AudioClip>>& Footsteps::ClipsFor(SoundSurfaceKind surface) const {
    const std::vector<std::shared_ptr<AudioClip>>* own = nullptr;
    switch (surface) {
        case SoundSurfaceKind::Asphalt:
            own = &asphaltClips;
            break;
        case SoundSurfaceKind::Grass:
            own = &grassClips;
            break;
        case SoundSurfaceKind::Metal:
            own = &metalClips;
            break;
        case SoundSurfaceKind::Concrete:
        case SoundSurfaceKind::Body:
            break;
    }
    return own && !own->empty() ? *own : clips;
}

void Footsteps::Footstep(float loudness) {
    double now = TimeState::Get().time;
    AudioSource* speaker = Speaker();
    float interval = std::isfinite(minInterval) ? minInterval : 0.0f;
    // With an interval of 0.15, steps at 2.00 and 2.10 s sound once: the second is dropped and
    // lastStepAt_ stays 2.00, so a step at 2.16 sounds again.
    if (!speaker || now - lastStepAt_ < interval) {
        return;
    }
    const SoundSurfaceKind surface = GroundSurface();
    const std::vector<std::shared_ptr<AudioClip>>& variants = ClipsFor(surface);
    if (variants.empty()) {
        return;
    }
    lastStepAt_ = now;
    lastSurface_ = surface;
    auto count = static_cast<int>(variants.size());
    sequence_ = sequence_ * 1664525u + 1013904223u;
    // The low bits of such a generator repeat in short cycles, so the lowest eight are shifted
    // out.
    int variant = static_cast<int>((sequence_ >> 8) % static_cast<uint32_t>(count));
    // A repeat moves on to the next index: drawing 2 of 3 after a 2 gives (2 + 1) % 3 = 0. A lone
    // clip gives 0 again and simply repeats.
    if (variant == lastVariant_) {
        variant = (variant + 1) % count;
    }
    lastVariant_ = variant;
    float level = std::isfinite(loudness) && loudness > 0.0f ? std::fmin(loudness, 1.0f) : 1.0f;
    float scale = std::isfinite(volume) ? std::fmax(volume, 0.0f) : 0.0f;
    speaker->PlayOneShot(variants[variant], level * scale);
    ++stepCount_;
}

}  // namespace engine
