// TarvixAI: death, the ragdoll switch, destruction and the agent's side of distance culling.
#include <algorithm>
#include <array>

#include "ai/core/tarvix_ai.h"
#include "ai/core/tarvix_ai_distance_culling.h"
#include "ai/core/tarvix_ai_ragdoll_data.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/physics.h"

using engine::Vector3;

namespace {

// The overlap query writes at most this many entries, so one death reaches no more than five
// colliders.
constexpr int kDeathCallSlots = 5;

engine::Rigidbody* BodyOf(const engine::Collider& collider) {
    return collider.gameObject().GetComponent<engine::Rigidbody>();
}

}  // namespace

// ---- Death.

void TarvixAI::Death(bool callOthers, engine::GameObject* enemy, bool comingFromDeathDoll) {
    // DeathDollCall arrives with the state already set to death, so its flag lets it past the
    // check that stops an agent from dying twice.
    if (!comingFromDeathDoll && (state == State::death || !enabled())) {
        return;
    }
    // With distance culling in use, this also takes the agent out of the culling service, since
    // death ranks above alert.
    SetState(State::death);
    DeathReset();
    CallOthersOnDeath(callOthers, enemy);
    deathEvent.Invoke();
    RagdollOrDeathAnim();
    // Cleared only now because RagdollOrDeathAnim reads the counter to tell whether the agent died
    // while knocked out.
    if (state != State::hit) {
        knockOutRegister = 0;
    }
    // The empty-asset warning is written whether or not the death audio is wanted.
    if (!IsAudioScriptableEmpty() && playDeathAudio) {
        PlayAudio(audioScriptable->GetAudio(AudioType::Death));
    }
    if (!destroyOnDeath) {
        // The body stays in the scene with this component off, and ChangeState can bring the agent
        // back later.
        SetEnabled(false);
        return;
    }
    // Passing false leaves the object's active state as it is; the agent only leaves the service
    // before its delayed destruction.
    RemoveDistanceCulling(false);
    Invoke("DestroyMe", timeBeforeDestroy);
}

// Death in two steps: the animation plays now, and Death runs after timeToRagdoll to call others,
// raise the event and apply the ragdoll. The state becomes death at once, so an ordinary Death or
// a second DeathDoll is refused during the wait.
void TarvixAI::DeathDoll(float timeToRagdoll, bool callOthers, engine::GameObject* enemy) {
    if (state == State::death || !enabled()) {
        return;
    }
    SetState(State::death);
    DeathReset();
    animManager.Play(deathAnim, deathAnimT, false);
    RareState& pending = Rare();
    // Invoke passes no arguments, so they wait here for DeathDollCall, which reads the enemy back
    // through a handle.
    pending.deathDollEnemyParam = enemy;
    pending.deathDollCallParam = callOthers;
    Invoke("DeathDollCall", timeToRagdoll);
}

void TarvixAI::DeathDollCall() {
    RareState& pending = Rare();
    Death(pending.deathDollCallParam, pending.deathDollEnemyParam.get(), true);
}

TarvixAI::RareState& TarvixAI::Rare() {
    // Created on first use, so an agent that never needs this state does not allocate it.
    // RunCommandsReceivedBeforeStart checks the pointer itself for that reason.
    if (!rare) {
        rare = std::make_unique<RareState>();
    }
    return *rare;
}

void TarvixAI::DeathReset() {
    lastEnabledBehaviour.Reset();
    enemyToAttack.Reset();
    // An enabled navigation agent could go on steering the body; ChangeState enables it again on
    // revival.
    if (engine::NavMeshAgent* agent = navmeshAgent.get()) {
        agent->SetEnabled(false);
    }
    DisableAllBehaviours();
    vision.DisableAllAlertBehaviours();
}

void TarvixAI::DestroyMe() {
    // Removes the whole game object with its children, not just this component.
    scene().Destroy(gameObject());
}

void TarvixAI::CallOthersOnDeath(bool callOthers, engine::GameObject* enemy) {
    if (!callOthers) {
        return;
    }
    std::array<engine::Collider*, kDeathCallSlots> found{};
    const int count = engine::Physics::OverlapSphereNonAlloc(
        transform().position(), deathCallRadius, found.data(), kDeathCallSlots,
        agentLayersToDeathCall);
    // Without a known killer, the others are sent towards the dead agent itself.
    engine::GameObject& target = enemy ? *enemy : gameObject();
    // Handles: a called agent's state change may destroy or deactivate what the query found.
    std::array<engine::Handle<engine::Collider>, kDeathCallSlots> results;
    for (int i = 0; i < count; ++i) {
        results[i] = found[i];
    }
    for (int i = 0; i < count; ++i) {
        engine::Collider* collider = results[i].get();
        // Skips colliders that are gone by now, and this agent's own bones, which the sphere
        // around it can also find.
        if (!collider || collider->transform().IsChildOf(transform())) {
            continue;
        }
        // The lookup is on the collider's own object and not its parents, so another agent's bone
        // without a TarvixAI is passed over.
        TarvixAI* other = collider->gameObject().GetComponent<TarvixAI>();
        // Agents already attacking, going to cover or holding a target are left to what they are
        // doing.
        if (!other || other->state == State::attack || other->state == State::goingToCover ||
            other->enemyToAttack) {
            continue;
        }
        other->SetEnemy(target, true, true);
    }
}

void TarvixAI::RagdollOrDeathAnim() {
    if (!useRagdoll) {
        // An agent killed while knocked out stays limp in its knock-out ragdoll.
        if (gameObject().activeInHierarchy() && knockOutRegister <= 0) {
            animManager.Play(deathAnim, deathAnimT, false);
        }
        return;
    }
    if (ragdollColls.empty()) {
        CollectRagdollColliders();
    }
    // Has to come before the force: the bones are kinematic until this call, and a kinematic body
    // does not respond to an impulse.
    EnableRagdoll();
    engine::Transform* hip = hipBone.get();
    // With natural velocity, or with no hip bone set, the body falls under physics alone.
    if (useNaturalVelocity || !hip) {
        return;
    }
    engine::Rigidbody* hipBody = hip->gameObject().GetComponent<engine::Rigidbody>();
    if (!hipBody) {
        engine::Log::Warning(
            "The set hip bone doesn't have a Rigidbody component. No force will be applied.");
        return;
    }
    // The force is given in the agent's own axes, so the same value pushes the body the same way
    // relative to its facing.
    hipBody->AddForce(transform().TransformDirection(deathRagdollForce),
                      engine::ForceMode::Impulse);
}

// ---- The ragdoll switch.

void TarvixAI::CollectRagdollColliders() {
    if (engine::Animator* animator = anim.get()) {
        defaultAvatar = animator->avatar;
    }
    for (engine::Collider* collider : gameObject().GetComponentsInChildren<engine::Collider>()) {
        // The agent's own collider is not a bone and must keep its trigger setting.
        if (&collider->gameObject() == &gameObject()) {
            continue;
        }
        // At rest the bones are kinematic triggers, so they follow the animation without pushing
        // against anything.
        collider->SetTrigger(true);
        if (engine::Rigidbody* body = BodyOf(*collider)) {
            body->SetKinematic(true);
        }
        const bool listed = std::any_of(
            ragdollColls.begin(), ragdollColls.end(),
            [collider](const engine::Handle<engine::Collider>& c) { return c.get() == collider; });
        // Bones already listed are skipped before their pose is stored, so calling this again,
        // even in the middle of a ragdoll, does not replace the recorded pose with a fallen one.
        if (listed) {
            continue;
        }
        ragdollColls.emplace_back(collider);
        engine::GameObject& bone = collider->gameObject();
        auto* data = bone.GetComponent<TarvixAISpace::TarvixAIRagdollData>();
        if (!data) {
            data = &bone.AddComponent<TarvixAISpace::TarvixAIRagdollData>();
        }
        data->originalPos = bone.transform().localPosition();
        data->originalRot = bone.transform().localRotation();
    }
}

void TarvixAI::EnableRagdoll() {
    // The capsule encloses the bones and would collide with them once they turn solid; the
    // animator would keep overwriting the pose that physics gives them.
    if (engine::CapsuleCollider* capsule = capsuleCollider.get()) {
        capsule->SetEnabled(false);
    }
    if (engine::Animator* animator = anim.get()) {
        animator->SetEnabled(false);
    }
    for (const engine::Handle<engine::Collider>& handle : ragdollColls) {
        if (engine::Collider* collider = handle.get()) {
            collider->SetTrigger(false);
            if (engine::Rigidbody* body = BodyOf(*collider)) {
                body->SetKinematic(false);
            }
        }
    }
}

void TarvixAI::DisableRagdoll(bool reset) {
    for (const engine::Handle<engine::Collider>& handle : ragdollColls) {
        engine::Collider* collider = handle.get();
        if (!collider || &collider->gameObject() == &gameObject()) {
            continue;
        }
        collider->SetTrigger(true);
        if (engine::Rigidbody* body = BodyOf(*collider)) {
            // Velocities are cleared before the body turns kinematic, so no motion from this fall
            // carries over into the next ragdoll.
            body->SetVelocity(Vector3::zero());
            body->SetAngularVelocity(Vector3::zero());
            body->SetKinematic(true);
        }
        if (!reset) {
            continue;
        }
        // The pose was recorded in local space, so it fits wherever the agent now stands.
        const auto* data =
            collider->gameObject().GetComponent<TarvixAISpace::TarvixAIRagdollData>();
        if (data) {
            collider->transform().SetLocalPosition(data->originalPos);
            collider->transform().SetLocalRotation(data->originalRot);
        }
    }
    if (engine::CapsuleCollider* capsule = capsuleCollider.get()) {
        capsule->SetEnabled(true);
    }
    if (engine::Animator* animator = anim.get()) {
        animator->SetEnabled(true);
    }
}

std::vector<engine::Handle<engine::Transform>> TarvixAI::GetRagdollTransforms() {
    // Collecting first fills the list even if no ragdoll was ever used. Bones destroyed since then
    // are skipped, so the result may be shorter than the list.
    CollectRagdollColliders();
    std::vector<engine::Handle<engine::Transform>> bones;
    bones.reserve(ragdollColls.size());
    for (const engine::Handle<engine::Collider>& handle : ragdollColls) {
        if (engine::Collider* collider = handle.get()) {
            bones.emplace_back(&collider->transform());
        }
    }
    return bones;
}

// ---- Distance culling, the agent's side.

void TarvixAI::AddDistanceCulling() {
    // Without a culling service in the scene this does nothing, and the agent simply stays active.
    if (TarvixAIDistanceCulling* culling = TarvixAIDistanceCulling::instance.get()) {
        culling->AddAgent(*this);
    }
}

void TarvixAI::RemoveDistanceCulling(bool enableObject) {
    TarvixAIDistanceCulling* culling = TarvixAIDistanceCulling::instance.get();
    if (!culling) {
        return;
    }
    culling->RemoveAgent(*this);
    if (enableObject) {
        gameObject().SetActive(true);
    }
}

bool TarvixAI::CheckDistanceCulling() const {
    const TarvixAIDistanceCulling* culling = TarvixAIDistanceCulling::instance.get();
    return culling && culling->CheckAgent(*this);
}

void TarvixAI::CheckDistanceCullingWithState() {
    if (!distanceCull) {
        return;
    }
    // Only a normal or alert agent may be culled; it is handed to the service again on each change
    // to one of these states.
    if (state <= State::alert) {
        AddDistanceCulling();
        return;
    }
    // A command can engage an agent while it is culled: leaving the service must bring it
    // back, or no later pass would.
    const bool registered = CheckDistanceCulling();
    RemoveDistanceCulling(registered);
    // In this mode the service turns off the component instead of the object, so activating the
    // object is not enough. The instance needs no null check because registered is true only if it
    // exists.
    if (registered && TarvixAIDistanceCulling::instance->disableTarvixOnly) {
        SetEnabled(true);
    }
}
