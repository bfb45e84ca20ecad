#pragma once
#include "platform/core/component.h"

namespace game {

// Sets off the distraction emitter on its object every `interval` seconds (first after one
// interval), as a radio that crackles now and then would.
class NoiseMaker : public engine::Component {
    SANDBOX_COMPONENT(NoiseMaker, engine::Component)

  public:
    float interval = 25.0f;  // seconds, > 0

    static void Describe(engine::TypeBuilder<NoiseMaker>& t);

    void OnStart() override;
    void MakeNoise();
    int noisesMade() const { return noisesMade_; }

  private:
    int noisesMade_ = 0;
};

}  // namespace game
