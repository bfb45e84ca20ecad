/*
 * Switches button panels, gun models and the shared InputSystem stance flags together, so what is
 * shown agrees with the stance.
 */
#include "player/gun_select.h"

#include "platform/core/field_codecs.h"
#include "player/input_system.h"

namespace Dravik::GunSelect {

namespace {
using Input = Dravik::InputSystem::InputSystem;
}

void GunSelect::Describe(engine::TypeBuilder<GunSelect>& type) {
    type.Field("Gun", &GunSelect::Gun)
        .Field("Guns", &GunSelect::Guns)
        .Field("ShootUI", &GunSelect::ShootUI)
        .Field("PunchUI", &GunSelect::PunchUI);
    type.Operation("GunSelection", &GunSelect::GunSelection)
        .Operation("GunDeSelect", &GunSelect::GunDeSelect);
}

void GunSelect::GunSelection() {
    ShootUI->SetActive(true);
    PunchUI->SetActive(false);
    Input::WeaponWheelOpen = false;
    // While Holster, Aim and Punch are all clear, the manager's ArbitrateStance keeps GunHold set.
    Input::Holster = false;
    Input::GunHold = true;
    Input::Punch = false;
    Gun->SetActive(true);
    for (const auto& gun : Guns) {
        // The chosen gun may be listed in Guns too and must stay visible.
        if (gun != Gun) {
            gun->SetActive(false);
        }
    }
}

void GunSelect::GunDeSelect() {
    ShootUI->SetActive(false);
    PunchUI->SetActive(true);
    Input::WeaponWheelOpen = false;
    for (const auto& gun : Guns) {
        gun->SetActive(false);
    }
    // Without this, ArbitrateStance would raise GunHold again.
    Input::Holster = true;
    Input::GunHold = false;
    Input::Aim = false;
}

}  // namespace Dravik::GunSelect
