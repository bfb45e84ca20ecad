#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_surface.h"
#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/core/reflection.h"

namespace engine {

// Sounds the feet of an animated character. Walking and running clips fire the animation
// event "Footstep" (argument: loudness in [0, 1]) as each foot lands; this component, on the
// animator's object, answers with a one-shot on `source` (the object's own audio source when
// unset), never the same variant twice running. The variants follow the ground: a short ray
// down from the object finds the collider underfoot (not the character's own), and its
// SoundSurface picks the list; a surface with no list of its own, or no ground, plays `clips`.
// Variants are drawn from the component's own seeded sequence, so the global random sequence
// is untouched.
class Footsteps : public Component {
    SANDBOX_COMPONENT(Footsteps, Component)

  public:
    std::vector<std::shared_ptr<AudioClip>> clips;  // concrete, and any ground without a list
    std::vector<std::shared_ptr<AudioClip>> asphaltClips;
    std::vector<std::shared_ptr<AudioClip>> grassClips;
    std::vector<std::shared_ptr<AudioClip>> metalClips;
    Handle<AudioSource> source;
    float volume = 1.0f;        // [0, 1], times the event's loudness
    float minInterval = 0.15f;  // seconds, >= 0: closer events (two clips cross-fading) sound once
    float groundProbe = 0.6f;   // metres searched below the object for the ground, >= 0
    LayerMask groundLayers = LayerMask::All();

    static void Describe(TypeBuilder<Footsteps>& t);

    // The animation event: plays one step at `loudness` ([0, 1]; 0 or less: full loudness).
    void Footstep(float loudness);
    // What is underfoot now: the mark of the nearest collider within groundProbe below the
    // object, concrete when there is none.
    SoundSurfaceKind GroundSurface();
    // Steps sounded so far, and the ground of the last one.
    int stepCount() const { return stepCount_; }
    SoundSurfaceKind lastSurface() const { return lastSurface_; }

  private:
    AudioSource* Speaker();
    const std::vector<std::shared_ptr<AudioClip>>& ClipsFor(SoundSurfaceKind surface) const;

    uint32_t sequence_ = 0x9E3779B9u;
    int lastVariant_ = -1;
    double lastStepAt_ = -1e9;
    int stepCount_ = 0;
    SoundSurfaceKind lastSurface_ = SoundSurfaceKind::Concrete;
};

}  // namespace engine
