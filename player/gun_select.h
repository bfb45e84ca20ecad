#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace Dravik::GunSelect {

// One weapon-wheel entry. GunSelection takes this entry's gun in hand (shooting buttons shown,
// fighting stance ended); GunDeSelect puts every gun away (punch button shown, unarmed).
// Both close the wheel.
class GunSelect : public engine::Component {
    SANDBOX_COMPONENT(GunSelect, engine::Component)

  public:
    engine::Handle<engine::GameObject> Gun;                // the gun this entry selects
    std::vector<engine::Handle<engine::GameObject>> Guns;  // every gun model
    engine::Handle<engine::GameObject> ShootUI;            // shooting buttons
    engine::Handle<engine::GameObject> PunchUI;            // punch button

    static void Describe(engine::TypeBuilder<GunSelect>& type);

    void GunSelection();
    void GunDeSelect();
};

}  // namespace Dravik::GunSelect
