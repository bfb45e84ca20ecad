/*
 * Destroys its own object on the first update that finds health at 0 or below, whatever lowered
 * it.
 */
#include "player/take_damage.h"

#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"

namespace Dravik::TakeDamage {

void TakeDamage::Describe(engine::TypeBuilder<TakeDamage>& type) {
    type.Field("health", &TakeDamage::health);
}

void TakeDamage::OnUpdate() {
    if (health <= 0.0f) {
        Destroy(gameObject());
    }
}

}  // namespace Dravik::TakeDamage
