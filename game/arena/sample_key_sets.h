#pragma once
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/text_label.h"

namespace game {

// The sample scripts share keys (E, R and Space each drive two of them), so they come in sets
// of which one is enabled at a time: Tab moves to the next set, and the label names the one
// in use.
class SampleKeySets : public engine::Component {
    SANDBOX_COMPONENT(SampleKeySets, engine::Component)

  public:
    struct KeySet {
        std::string description;  // what the keys do, shown on the label
        std::vector<engine::Handle<engine::Component>> samples;
        static void Describe(engine::TypeBuilder<KeySet>& t);
    };
    std::vector<KeySet> sets;
    int active = 0;
    engine::Handle<engine::TextLabel> label;

    static void Describe(engine::TypeBuilder<SampleKeySets>& t);

    void OnStart() override;
    void OnUpdate() override;
    void Select(int index);
};

}  // namespace game
