/*
 * Turns a mouse click into a distraction: the emitter is found once at start, and each update
 * polls the button and fires sound and emitter independently, so either may be absent.
 */
#include "ai/samples/click_to_distract.h"

#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"

namespace TarvixAIDemo {

void ClickToDistract::Describe(engine::TypeBuilder<ClickToDistract>& t) {
    t.Field("distractionAudio", &ClickToDistract::distractionAudio)
        .Field("distractionScript", &ClickToDistract::distractionScript);
}

void ClickToDistract::OnStart() {
    // Replaces whatever the field held before, even with null.
    distractionScript = GetComponent<TarvixAIDistraction>();
}

void ClickToDistract::OnUpdate() {
    if (!engine::Input::GetMouseButtonDown(0)) {
        return;
    }
    if (distractionAudio) {
        distractionAudio->Play();
    }
    if (distractionScript) {
        distractionScript->TriggerDistraction();
    }
}

}  // namespace TarvixAIDemo
