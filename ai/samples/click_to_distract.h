#pragma once
#include "ai/core/tarvix_ai_distraction.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"

namespace TarvixAIDemo {

// A press of the primary mouse button plays the distraction sound (when set) and triggers the
// distraction emitter on this object.
class ClickToDistract : public engine::Component {
    SANDBOX_COMPONENT(ClickToDistract, engine::Component)

  public:
    engine::Handle<engine::AudioSource> distractionAudio;
    engine::Handle<TarvixAIDistraction> distractionScript;  // looked up on this object at start

    static void Describe(engine::TypeBuilder<ClickToDistract>& t);

    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace TarvixAIDemo
