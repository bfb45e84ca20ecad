/*
 * Flips the panel's own active flag on each call, so no separate open state is kept here.
 */
#include "world/phone_toggle.h"

#include "platform/core/field_codecs.h"

void PhoneToggle::Describe(engine::TypeBuilder<PhoneToggle>& t) {
    t.Field("phone", &PhoneToggle::phone).Operation("Toggle", &PhoneToggle::Toggle);
}

void PhoneToggle::Toggle() {
    engine::GameObject& panel = engine::Require(phone);
    panel.SetActive(!panel.activeSelf());
}
