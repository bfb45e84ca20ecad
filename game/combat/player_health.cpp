/*
 * Takes the player from a hit through death to the respawn. TakeDamage lowers the health and calls
 * Die at zero; Die drops the tag, swaps the walking figure for the ragdoll and schedules Respawn,
 * which undoes all of it at a safe point. The dead_ flag guards each stage: it blocks damage while
 * down, makes a stray Respawn harmless and stops a late FallLimp.
 */
#include "game/combat/player_health.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/animator.h"
#include "platform/animation/humanoid.h"
#include "platform/core/field_codecs.h"
#include "platform/core/time.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "player/player_controller.h"

namespace game {
namespace {

constexpr const char* kDownTag = "Untagged";

// Shows or hides a figure: its skinned mesh (child 0) and the shapes under its hips (child 1).
void ShowPlayerFigure(engine::GameObject& figure, bool shown) {
    for (auto* skin : figure.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
        skin->SetEnabled(shown);
    }
    for (auto* shape : figure.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        shape->SetEnabled(shown);
    }
}

}  // namespace

void PlayerHealth::Describe(engine::TypeBuilder<PlayerHealth>& t) {
    t.Field("maxHealth", &PlayerHealth::maxHealth)
        .Field("flashSeconds", &PlayerHealth::flashSeconds)
        .Field("respawnDelay", &PlayerHealth::respawnDelay)
        .Field("safePoints", &PlayerHealth::safePoints)
        .Field("character", &PlayerHealth::character)
        .Field("ragdoll", &PlayerHealth::ragdoll)
        .Operation("Respawn", &PlayerHealth::Respawn);
}

void PlayerHealth::OnStart() {
    health_ = maxHealth;
    startPosition_ = transform().position();
}

void PlayerHealth::OnUpdate() {
    flashLeft_ = std::max(0.0f, flashLeft_ - engine::Time::deltaTime());
}

void PlayerHealth::TakeDamage(float amount) {
    // Refusing hits while down keeps one death from being counted twice. An amount of zero is let
    // through and still starts the flash.
    if (dead_ || !std::isfinite(amount) || amount < 0.0f) {
        return;
    }
    health_ = std::max(0.0f, health_ - amount);
    flashLeft_ = flashSeconds;
    if (health_ <= 0.0f) {
        Die();
    }
}

float PlayerHealth::FlashAmount() const {
    // The test avoids dividing by a flash length of zero. With 0.35 s set and 0.175 s left the
    // result is 0.5.
    return flashSeconds > 0.0f ? std::clamp(flashLeft_ / flashSeconds, 0.0f, 1.0f) : 0.0f;
}

float PlayerHealth::Fraction() const {
    return maxHealth > 0.0f ? std::clamp(health_ / maxHealth, 0.0f, 1.0f) : 0.0f;
}

engine::Vector3 PlayerHealth::NearestSafePoint(const engine::Vector3& position) const {
    if (safePoints.empty()) {
        return startPosition_;
    }
    const auto nearest =
        std::min_element(safePoints.begin(), safePoints.end(),
                         [&](const engine::Vector3& a, const engine::Vector3& b) {
                             return (a - position).sqrMagnitude() < (b - position).sqrMagnitude();
                         });
    return *nearest;
}

void PlayerHealth::Die() {
    dead_ = true;
    ++deaths_;
    // The tag is saved before it is overwritten, as Respawn puts this copy back.
    tag_ = gameObject().tag();
    gameObject().SetTag(kDownTag);
    SetDownFigure(true);
    Invoke("Respawn", respawnDelay);
}

void PlayerHealth::Respawn() {
    if (!dead_) {
        return;
    }
    // Respawn can also be called ahead of its delay. The pending call is dropped then, or it could
    // cut short the player's next time down.
    CancelInvoke("Respawn");
    // Read while the ragdoll still lies where it fell, before the next line sets it back to
    // following its animation.
    const engine::Vector3 fellAt = FallenPosition();
    SetDownFigure(false);
    auto* controller = GetComponent<engine::CharacterController>();
    if (controller) {
        // SetDownFigure has just enabled the controller, so it is switched off again for the move.
        controller->SetEnabled(false);  // a teleport, not a sweep through the walls
    }
    transform().SetPosition(NearestSafePoint(fellAt));
    if (controller) {
        controller->SetEnabled(true);
    }
    gameObject().SetTag(tag_);
    health_ = maxHealth;
    dead_ = false;
}

engine::Vector3 PlayerHealth::FallenPosition() const {
    // The ragdoll's root stays with the player; its first body (the hips) is where it lies.
    if (ragdoll) {
        if (auto* hips = ragdoll->GetComponentInChildren<engine::Rigidbody>(true)) {
            return hips->transform().position();
        }
    }
    return transform().position();
}

void PlayerHealth::SetDownFigure(bool down) {
    if (auto* walker = GetComponent<Dravik::PlayerContoller::PlayerController>()) {
        walker->SetEnabled(!down);
    }
    if (auto* controller = GetComponent<engine::CharacterController>()) {
        controller->SetEnabled(!down);
    }
    if (character) {
        ShowPlayerFigure(*character, !down);
    }
    if (!ragdoll) {
        return;
    }
    ragdoll->SetActive(true);
    ShowPlayerFigure(*ragdoll, down);
    if (auto* animator = ragdoll->GetComponent<engine::Animator>()) {
        animator->SetEnabled(true);
    }
    // Both ways start from the animated mode: getting up ends there, and going down gives the
    // bodies a pose to fall from.
    engine::Humanoid::SetRagdollMode(*ragdoll, engine::Humanoid::RagdollMode::Animated);
    if (down) {
        StartRoutine(FallLimp(ragdoll));
    }
}

engine::Routine PlayerHealth::FallLimp(engine::Handle<engine::GameObject> figure) {
    // One animated frame first, so the bodies start from the figure's pose where it stands.
    co_await engine::NextFrame();
    // The frame's wait leaves time for the figure to be destroyed or the player to respawn, as
    // with a very short respawnDelay. Going limp then would drop the ragdoll of a standing player.
    if (!figure || !dead_) {
        co_return;
    }
    // The ragdoll's own animator would pin the bones; without it the bodies fall freely.
    if (auto* animator = figure->GetComponent<engine::Animator>()) {
        animator->SetEnabled(false);
    }
    engine::Humanoid::SetRagdollMode(*figure, engine::Humanoid::RagdollMode::Simulated);
}

}  // namespace game
