/*
 * Turns the punch input into a delayed blow. OnUpdate compares the shared PunchHim flag with its
 * value in the previous update and starts a countdown when it rises; when that runs out, Land
 * searches a sphere for receivers and damages them. Land can also be called directly and leaves a
 * pending countdown alone.
 */
#include "game/combat/player_punch.h"

#include <algorithm>
#include <vector>

#include "platform/audio/impact_sounds.h"
#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "player/hit_receiver.h"
#include "player/input_system.h"

namespace game {

void PlayerPunch::Describe(engine::TypeBuilder<PlayerPunch>& t) {
    t.Field("damage", &PlayerPunch::damage)
        .Field("reach", &PlayerPunch::reach)
        .Field("radius", &PlayerPunch::radius)
        .Field("landDelay", &PlayerPunch::landDelay)
        .Field("chestHeight", &PlayerPunch::chestHeight)
        .Field("layers", &PlayerPunch::layers);
}

void PlayerPunch::OnUpdate() {
    const bool punching = Dravik::InputSystem::InputSystem::PunchHim;
    if (punching && !wasPunching_) {
        // Holding the flag starts nothing new, but a fresh rise during the countdown starts it
        // over, so two quick punches can give one blow.
        untilBlow_ = landDelay;
    }
    wasPunching_ = punching;
    if (untilBlow_ < 0.0f) {
        return;
    }
    // The starting frame counts too, so a landDelay of 0 lands in the same update.
    untilBlow_ -= engine::Time::deltaTime();
    if (untilBlow_ <= 0.0f) {
        // Resting at exactly 0 would pass the test above and land another blow next frame.
        untilBlow_ = -1.0f;
        Land();
    }
}

int PlayerPunch::Land() {
    const engine::Transform& self = transform();
    const engine::Vector3 centre =
        self.position() + self.forward() * reach + engine::Vector3(0.0f, chestHeight, 0.0f);
    std::vector<Dravik::HitReceiver*> struck;
    std::vector<engine::Vector3> struckAt;  // where the fist meets each receiver's body
    for (engine::Collider* collider : engine::Physics::OverlapSphere(centre, radius, layers)) {
        engine::GameObject& object = collider->gameObject();
        if (object.transform().IsChildOf(self)) {
            continue;  // the player's own body
        }
        auto* receiver = object.GetComponentInParent<Dravik::HitReceiver>();
        // A body with several colliders is struck once, at the first one the query returns.
        if (receiver && std::find(struck.begin(), struck.end(), receiver) == struck.end()) {
            struck.push_back(receiver);
            struckAt.push_back(collider->ClosestPoint(centre));
        }
    }
    auto* sounds = GetComponent<engine::ImpactSounds>();
    for (size_t i = 0; i < struck.size(); ++i) {
        if (sounds) {
            sounds->Play(struck[i]->gameObject(), struckAt[i]);
        }
        struck[i]->TakePlayerHit(damage, Dravik::HitKind::Punch, &gameObject());
    }
    blowsLanded_ += static_cast<int>(struck.size());
    return static_cast<int>(struck.size());
}

}  // namespace game
