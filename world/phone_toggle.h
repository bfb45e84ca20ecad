#pragma once
#include "platform/core/core.h"

// The phone button: opens and closes the dial pad's panel.
class PhoneToggle : public engine::Component {
    SANDBOX_COMPONENT(PhoneToggle, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<PhoneToggle>& t);

    engine::Handle<engine::GameObject> phone;  // the dial pad's panel

    void Toggle();
};
