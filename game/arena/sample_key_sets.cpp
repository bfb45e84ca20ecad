/*
 * Enables the samples of the set at index `active` and disables those of the other sets. Start-up
 * and the Tab key both go through Select, which settles the index, switches the samples and then
 * writes the label.
 */
#include "game/arena/sample_key_sets.h"

#include "platform/core/field_codecs.h"
#include "platform/input/input.h"

namespace game {

void SampleKeySets::KeySet::Describe(engine::TypeBuilder<KeySet>& t) {
    t.Field("description", &KeySet::description).Field("samples", &KeySet::samples);
}

void SampleKeySets::Describe(engine::TypeBuilder<SampleKeySets>& t) {
    t.Field("sets", &SampleKeySets::sets)
        .Field("active", &SampleKeySets::active)
        .Field("label", &SampleKeySets::label);
}

void SampleKeySets::OnStart() {
    Select(active);
}

void SampleKeySets::OnUpdate() {
    if (!sets.empty() && engine::Input::GetKeyDown(engine::KeyCode::Tab)) {
        // Wraps from the last set to the first: with 3 sets and active 2, (2 + 1) % 3 is 0.
        Select((active + 1) % static_cast<int>(sets.size()));
    }
}

void SampleKeySets::Select(int index) {
    if (sets.empty()) {
        return;
    }
    // An index out of range lands on the nearest set: 7 with 3 sets becomes 2.
    active = std::clamp(index, 0, static_cast<int>(sets.size()) - 1);
    for (int i = 0; i < static_cast<int>(sets.size()); ++i) {
        for (const engine::Handle<engine::Component>& sample : sets[i].samples) {
            if (sample) {
                sample->SetEnabled(i == active);
            }
        }
    }
    if (label) {
        label->text = "Keys (Tab switches): " + sets[active].description;
    }
}

}  // namespace game
