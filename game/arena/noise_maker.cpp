/*
 * Puts MakeNoise on a repeating timer and counts the calls that found an emitter on the object.
 */
#include "game/arena/noise_maker.h"

#include <algorithm>

#include "ai/core/tarvix_ai_distraction.h"
#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"

namespace game {

void NoiseMaker::Describe(engine::TypeBuilder<NoiseMaker>& t) {
    t.Field("interval", &NoiseMaker::interval).Operation("MakeNoise", &NoiseMaker::MakeNoise);
}

void NoiseMaker::OnStart() {
    // An interval of 0, or one as short as 0.02, becomes 0.1 seconds, so the timer gets a positive
    // period.
    const float every = std::max(interval, 0.1f);
    InvokeRepeating("MakeNoise", every, every);
}

void NoiseMaker::MakeNoise() {
    if (auto* emitter = GetComponent<TarvixAIDistraction>()) {
        emitter->TriggerDistraction();
        ++noisesMade_;
    }
}

}  // namespace game
