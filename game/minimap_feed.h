#pragma once
#include <vector>

#include "platform/core/core.h"
#include "platform/ui/minimap.h"

namespace game {

// Keeps the minimap on its object up to date: centred on the player, with a marker for the
// player, one for each vehicle and one for each hostile agent still alive, refreshed every
// `refreshSeconds`. The streets come from `roads` (x, z, width along x, depth along z, in
// metres) as the scene sets them, or from SetRoads on the Minimap by whatever builds them.
class MinimapFeed : public engine::Component {
    SANDBOX_COMPONENT(MinimapFeed, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<MinimapFeed>& t);

    std::vector<engine::Vector4> roads;
    float refreshSeconds = 0.1f;  // > 0
    engine::Color playerColor = engine::Color::white();
    engine::Color vehicleColor{0.3f, 0.65f, 1.0f, 1.0f};
    engine::Color hostileColor{1.0f, 0.25f, 0.2f, 1.0f};

    void OnStart() override;
    void OnUpdate() override;

    // Gathers the markers and the centre now.
    void Refresh();

  private:
    float sinceRefresh_ = 0.0f;
};

}  // namespace game
