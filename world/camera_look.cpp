/*
 * Looks the player up once at start, replacing any target already set, and aims at it anew every
 * update.
 */
#include "world/camera_look.h"

#include "platform/core/field_codecs.h"

void CameraLook::Describe(engine::TypeBuilder<CameraLook>& t) {
    t.Field("target", &CameraLook::target);
}

void CameraLook::OnStart() {
    engine::GameObject* player = scene().FindWithTag("Player");
    target = player ? &player->transform() : nullptr;
}

void CameraLook::OnUpdate() {
    const engine::Vector3 at = engine::Require(target).position();
    // Taking this object's own height keeps the aim level.
    transform().LookAt(engine::Vector3(at.x, transform().position().y, at.z));
}
