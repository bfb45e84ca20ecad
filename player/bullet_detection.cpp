#include "player/bullet_detection.h"

#include "platform/audio/impact_sounds.h"
#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/physics/collision.h"
#include "player/hit_receiver.h"
#include "player/input_system.h"
#include "player/take_damage.h"
#include "player/vehicle_rig.h"

namespace {
using Input = Dravik::InputSystem::InputSystem;
constexpr const char* kEnemyTag = "Enemy";
constexpr const char* kCarTag = "Car";
}  // namespace

void BulletDetection::Describe(engine::TypeBuilder<BulletDetection>& type) {
    type.Field("BulletHoles", &BulletDetection::BulletHoles);
}

void BulletDetection::OnCollisionBegin(const engine::Collision& collision) {
    // Removal happens at the end of the frame, so asking first keeps the bullet from
    // surviving a step that ends early.
    Destroy(gameObject());
    engine::GameObject& hit = *collision.gameObject;
    SoundImpact(collision);
    const bool enemy = hit.CompareTag(kEnemyTag);
    // A receiver moves (an agent walks on), so a hole on it would hang in the air.
    auto* receiver = hit.GetComponentInParent<Dravik::HitReceiver>();
    if (enemy) {
        if (auto* target = hit.GetComponent<Dravik::TakeDamage::TakeDamage>()) {
            target->health -= Input::Damage;
        }
    } else if (!receiver) {
        LeaveHole(collision);
    }
    if (receiver) {
        receiver->TakePlayerHit(Input::Damage, Dravik::HitKind::Bullet, nullptr);
    }
    if (hit.CompareTag(kCarTag)) {
        if (auto* vehicle = hit.GetComponent<Dravik::VehicleHealth>()) {
            vehicle->TakeHit(Input::Damage);
        }
    }
}

void BulletDetection::SoundImpact(const engine::Collision& collision) {
    auto* sounds = GetComponent<engine::ImpactSounds>();
    if (!sounds) {
        return;
    }
    const engine::Vector3 point =
        collision.contacts.empty() ? transform().position() : collision.contacts.front().point;
    sounds->Play(*collision.gameObject, point);
}

void BulletDetection::LeaveHole(const engine::Collision& collision) {
    if (collision.contacts.empty()) {
        return;
    }
    if (!BulletHoles) {
        throw engine::MissingReference("the bullet-hole template is not set");
    }
    // Faces the world origin from the contact point, as the decals were authored.
    const engine::Vector3 point = collision.contacts.front().point;
    BulletHoles->Instantiate(scene(), point, engine::Quaternion::LookRotation(-point));
}
