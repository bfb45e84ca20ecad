#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflection.h"

namespace engine {

// Sounds the feet of an animated character. Walking and running clips fire the animation
// event "Footstep" (argument: loudness in [0, 1]) as each foot lands; this component, on the
// animator's object, answers with a one-shot of one of `clips` on `source` (the object's own
// audio source when unset), never the same variant twice running. Variants are drawn from the
// component's own seeded sequence, so the global random sequence is untouched.
class Footsteps : public Component {
    SANDBOX_COMPONENT(Footsteps, Component)

  public:
    std::vector<std::shared_ptr<AudioClip>> clips;
    Handle<AudioSource> source;
    float volume = 1.0f;        // [0, 1], times the event's loudness
    float minInterval = 0.15f;  // seconds, >= 0: closer events (two clips cross-fading) sound once

    static void Describe(TypeBuilder<Footsteps>& t);

    // The animation event: plays one step at `loudness` ([0, 1]; 0 or less: full loudness).
    void Footstep(float loudness);
    // Steps sounded so far.
    int stepCount() const { return stepCount_; }

  private:
    AudioSource* Speaker();

    uint32_t sequence_ = 0x9E3779B9u;
    int lastVariant_ = -1;
    double lastStepAt_ = -1e9;
    int stepCount_ = 0;
};

}  // namespace engine
