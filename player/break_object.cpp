/*
 * Wears a prop's health down through the GetBulletDamage message and swaps the prop for its broken
 * template when none is left.
 */
#include "player/break_object.h"

#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"

void BreakObject::Describe(engine::TypeBuilder<BreakObject>& type) {
    type.Field("health", &BreakObject::health).Field("destroyed_ob", &BreakObject::destroyed_ob);
    type.Operation("GetBulletDamage", &BreakObject::GetBulletDamage);
}

void BreakObject::OnCollisionBegin(const engine::Collision&) {
    if (health > 0.0f) {
        gameObject().SendMessageUpwards("GetBulletDamage", kCollisionDamage);
    }
}

void BreakObject::GetBulletDamage(float damage) {
    health -= damage;
    // A health of 100 losing 40 at a time runs 60, 20, -20 and breaks on the third hit.
    if (health > 0.0f) {
        return;
    }
    if (!destroyed_ob) {
        // Thrown before anything is spawned or destroyed, so the prop itself remains.
        throw engine::MissingReference("the broken version of " + gameObject().name() +
                                       " is not set");
    }
    const engine::Transform& own = transform();
    destroyed_ob->Instantiate(scene(), own.position(), own.rotation());
    Destroy(gameObject());
}
