/*
 * Bounds spawned objects in two independent ways: the group cap is enforced once, as an object
 * starts, while age is checked on each update.
 */
#include "player/lifetime.h"

#include <vector>

#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

void Lifetime::Describe(engine::TypeBuilder<Lifetime>& type) {
    type.Field("Seconds", &Lifetime::Seconds)
        .Field("MaxAlive", &Lifetime::MaxAlive)
        .Field("Group", &Lifetime::Group);
}

void Lifetime::OnStart() {
    if (MaxAlive > 0) {
        RemoveOldestOverCap();
    }
}

void Lifetime::OnUpdate() {
    age_ += engine::Time::deltaTime();
    if (age_ >= Seconds) {
        Destroy(gameObject());
    }
}

void Lifetime::RemoveOldestOverCap() {
    // Objects come in creation order, so the group's oldest come first.
    engine::Scene& owner = scene();
    std::vector<Lifetime*> alive;
    for (Lifetime* other : owner.FindObjectsOfType<Lifetime>(true)) {
        // Objects already awaiting removal don't count; a newer one among them would otherwise
        // push out an older live one.
        if (other->Group == Group && !owner.IsDestroyPending(other->gameObject())) {
            alive.push_back(other);
        }
    }
    const size_t cap = static_cast<size_t>(MaxAlive);
    // Adding the cap to i avoids unsigned wrap-around below the cap. With five alive and a cap of
    // 3, indices 0 and 1 go.
    for (size_t i = 0; i + cap < alive.size(); ++i) {
        Destroy(alive[i]->gameObject());
    }
}
