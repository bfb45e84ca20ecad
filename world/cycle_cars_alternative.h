#pragma once
#include <vector>

#include "platform/core/core.h"

// Keeps exactly one of several vehicles in a scene active: the space bar steps to the next
// (wrapping to the first), the keys 1-9, 0, -, =, [ and ] pick entries 0 to 13. An index
// without an entry in `cars` changes nothing.
class CycleCarsAlternative : public engine::Component {
    SANDBOX_COMPONENT(CycleCarsAlternative, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<CycleCarsAlternative>& t);

    std::vector<engine::Handle<engine::GameObject>> cars;
    int carNumber = 2;  // index of the active vehicle

    void OnStart() override;
    void OnUpdate() override;
    // Deactivates every entry, then activates cars[carNumber]; nothing for an index outside
    // `cars`.
    virtual void changeCars(int carNumber);

  protected:
    bool HasEntry(int index) const;
};
