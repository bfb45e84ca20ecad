/*
 * Runs an agent's reaction to being hit: a plain hit plays an animation for a set time, while a
 * knock-out goes through ragdoll, bone blend and get-up clip. StateUpdate spots a knock-out by
 * comparing the agent's counter with the last one handled, then runs the phase held in
 * ragdollState. The phases share a bone list and two pose arrays with the same indices, one for
 * the fallen body and one for the start of the get-up clip. Both courses end in FinishHitState,
 * which chooses the next state. _duration times both the plain reaction and the ragdoll's
 * stillness, so changes of phase reset it.
 */
#include "ai/core/hit_state_behaviour.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ai/core/ai_helpers.h"
#include "ai/core/tarvix_ai_ragdoll_data.h"
#include "platform/animation/animator.h"
#include "platform/core/field_codecs.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

namespace TarvixAISpace {

using engine::Vector3;

void HitData::Describe(engine::TypeBuilder<HitData>& t) {
    t.Field("animName", &HitData::animName).Field("duration", &HitData::duration);
}

void HitStateBehaviour::Describe(engine::TypeBuilder<HitStateBehaviour>& t) {
    t.Field("hitAnims", &HitStateBehaviour::hitAnims)
        .Field("hitAnimT", &HitStateBehaviour::hitAnimT)
        .Field("hitAnimGap", &HitStateBehaviour::hitAnimGap)
        .Field("knockOutDuration", &HitStateBehaviour::knockOutDuration)
        .Field("faceUpStandClipName", &HitStateBehaviour::faceUpStandClipName)
        .Field("faceDownStandClipName", &HitStateBehaviour::faceDownStandClipName)
        .Field("ragdollToStandSpeed", &HitStateBehaviour::ragdollToStandSpeed)
        .Field("hipBone", &HitStateBehaviour::hipBone)
        .Field("useNaturalVelocity", &HitStateBehaviour::useNaturalVelocity)
        .Field("knockOutForce", &HitStateBehaviour::knockOutForce)
        .Field("cancelAttackOnHit", &HitStateBehaviour::cancelAttackOnHit)
        .Field("playAudio", &HitStateBehaviour::playAudio)
        .Field("alwaysPlayAudio", &HitStateBehaviour::alwaysPlayAudio)
        .Field("callOthersRadius", &HitStateBehaviour::callOthersRadius)
        .Field("agentLayersToCall", &HitStateBehaviour::agentLayersToCall)
        .Field("showCallRadius", &HitStateBehaviour::showCallRadius);
    t.Operation("FinishHitState", &HitStateBehaviour::FinishHitState)
        .Operation("CallOthers", &HitStateBehaviour::CallOthers)
        .Operation("ResetTimers", &HitStateBehaviour::ResetTimers);
}

float HitStateBehaviour::FrameTime() const {
    return engine::Time::deltaTime();
}

// ---- Lifecycle.

void HitStateBehaviour::StateEntered() {
    if (tarvix->knockOutRegister == lastRegisteredKnockOuts) {
        return;  // a plain hit is handled frame by frame
    }
    TriggerRagdoll();
}

void HitStateBehaviour::StateUpdate() {
    if (cancelAttackOnHit) {
        tarvix->StopAttack();
    }
    // Tested before the phases, so a knock-out during the blend or the get-up drops the body
    // again. TriggerRagdoll stores the new counter, so several knock-outs between two frames, say
    // from 1 to 3, cause one fall.
    if (tarvix->knockOutRegister != lastRegisteredKnockOuts) {
        // A further knock-out: the enable sequence again, its event included.
        onStateEnter.Invoke();
        StateEntered();
        return;
    }
    switch (ragdollState) {
        case RagdollState::None:
            HitBehaviour();
            break;
        case RagdollState::Ragdoll:
            RagdollBehaviour();
            break;
        case RagdollState::StandingUp:
            StandingUpBehaviour();
            break;
        case RagdollState::ResettingBones:
            ResettingBonesBehaviour();
            break;
    }
}

// The agent may already be gone here, hence the null test. The attacker is forgotten here and not
// in ResetTimers, because FinishHitState calls ResetTimers before it reads hitEnemy. With the
// stored counter back at 0, the next entry counts as a knock-out whenever the agent's counter is
// not 0.
void HitStateBehaviour::ResetOnDisable() {
    ResetTimers();
    if (TarvixAI* agent = tarvix.get()) {
        agent->hitEnemy.Reset();
    }
    lastRegisteredKnockOuts = 0;
}

// ---- Hit reactions.

void HitStateBehaviour::HitBehaviour() {
    if (tarvix->hitRegistered) {
        // Clearing the flag makes one registered hit count once, although this runs every frame.
        tarvix->hitRegistered = false;
        const HitData* reaction = nullptr;
        if (hitAnims.empty()) {
            engine::Log::Warning("No hit animations added.");
        } else {
            reaction = &hitAnims[engine::Random::Range(0, static_cast<int>(hitAnims.size()))];
            // Set even if the gap below holds the animation back. With no animations listed, the
            // former duration stays in force.
            hitDuration = reaction->duration;
        }
        // _duration is 0 for the first hit after a timer reset, which plays at once; later hits
        // have to wait for the gap. With a gap of 0.3 seconds, a hit at 0.1 plays nothing and one
        // at 0.4 plays and restarts the gap. Overplay lets the same animation be drawn twice
        // running.
        if (reaction && _duration == 0.0f) {
            tarvix->animManager.Play(reaction->animName, hitAnimT, true);
        } else if (reaction && _gapTimer >= hitAnimGap) {
            tarvix->animManager.Play(reaction->animName, hitAnimT, true);
            _gapTimer = 0.0f;
        }
        // Every hit restarts the clock, so repeated hits hold the agent in this state even when
        // they play no animation.
        _duration = 0.0f;
        if (tarvix->callOthersOnHit) {
            CallOthers();
        }
        PlayAudio();
    }
    _gapTimer += FrameTime();
    _duration += FrameTime();
    if (_duration >= hitDuration) {
        FinishHitState();
    }
}

// ---- Knock-out.

void HitStateBehaviour::TriggerRagdoll() {
    if (engine::Transform* hip = hipBone.get()) {
        hipBoneRb = hip->gameObject().GetComponent<engine::Rigidbody>();
    }
    // The bones are gathered once and reused by later knock-outs.
    if (bones.empty()) {
        PrepareBones();
    }
    lastRegisteredKnockOuts = tarvix->knockOutRegister;
    elapsedResetBonesTime = 0.0f;
    // Taken before the ragdoll moves anything: this is the height the agent is brought back to
    // while its bones blend.
    posY = tarvix->transform().position().y;
    standingUpTimer = 0.0f;
    _duration = 0.0f;
    // The get-up clip is started on the animator directly, so the helper's remembered state would
    // go stale and its next Play of that state would be skipped.
    tarvix->animManager.ResetLastState();
    PlayAudio();
    tarvix->EnableRagdoll();
    // The push follows EnableRagdoll because a rigidbody that physics does not move ignores an
    // impulse. The force is given in the agent's own axes: (0, 0, -5) throws it backwards
    // whichever way it faces.
    if (engine::Rigidbody* hip = hipBoneRb.get(); hip && !useNaturalVelocity) {
        hip->AddForce(tarvix->transform().TransformDirection(knockOutForce),
                      engine::ForceMode::Impulse);
    }
    if (tarvix->callOthersOnHit) {
        CallOthers();
    }
    ragdollState = RagdollState::Ragdoll;
}

void HitStateBehaviour::RagdollBehaviour() {
    if (!IsRagdollSleeping()) {
        return;  // moving frames neither add to the still time nor reset it
    }
    _duration += FrameTime();
    if (_duration < knockOutDuration) {
        return;
    }
    // The order matters. The position step uses the agent's new rotation, and the local bone poses
    // are recorded last because moving the agent while holding the hip in place changes them.
    AlignRotationToHips();
    AlignPositionToHips();
    PopulateBoneTransforms(ragdollBoneTransforms);
    _duration = 0.0f;
    ragdollState = RagdollState::ResettingBones;
    elapsedResetBonesTime = 0.0f;
}

// About half the bodies at rest is enough, so one twitching limb can't keep the agent down: with
// 11 colliders, 11 / 2 = 5 still ones will do. Fewer than two need the exact test, as 1 / 2 = 0
// would let a single moving body pass. A collider without a rigidbody counts as still, and a
// ragdoll with no colliders is at rest at once.
bool HitStateBehaviour::IsRagdollSleeping() const {
    constexpr float kStillSpeed = 0.3f;  // metres per second along each axis
    int count = 0;
    int still = 0;
    for (const engine::Handle<engine::Collider>& handle : tarvix->GetRagdollColliders()) {
        const engine::Collider* collider = handle.get();
        if (!collider) {
            continue;
        }
        ++count;
        const engine::Rigidbody* body = collider->gameObject().GetComponent<engine::Rigidbody>();
        const Vector3 v = body ? body->velocity() : Vector3::zero();
        if (std::fabs(v.x) <= kStillSpeed && std::fabs(v.y) <= kStillSpeed &&
            std::fabs(v.z) <= kStillSpeed) {
            ++still;
        }
    }
    return count < 2 ? still == count : still >= count / 2;
}

// Falls back to the first live bone when no hip is set; null means there is nothing to align to,
// and the callers then leave the agent where it is.
engine::Transform* HitStateBehaviour::FacingBone() const {
    if (engine::Transform* hip = hipBone.get()) {
        return hip;
    }
    for (const engine::Handle<engine::Transform>& bone : bones) {
        if (engine::Transform* first = bone.get()) {
            return first;
        }
    }
    return nullptr;
}

void HitStateBehaviour::AlignRotationToHips() {
    engine::Transform* hip = FacingBone();
    if (!hip) {
        return;
    }
    engine::Transform& agent = tarvix->transform();
    // Near 1 when the hip's forward axis points at the sky, near -1 when it points at the ground.
    facePos = Vector3::Dot(hip->forward(), Vector3::up());
    // Turning the agent carries its child bones along, so the hip's world pose is saved here and
    // put back at the end; otherwise the fallen body would visibly swing round.
    const Vector3 hipPosition = hip->position();
    const engine::Quaternion hipRotation = hip->rotation();
    if (facePos > 0.0f) {
        // On its back: the agent faces away from the hip's up axis (its feet side).
        const Vector3 up = hip->up();
        // Dropping y keeps the turn level: an up axis of (0.8, 0.6, 0) gives a facing of (-1, 0,
        // 0). A vertical axis leaves no horizontal part, and the agent keeps its rotation.
        const Vector3 facing = Vector3(-up.x, 0.0f, -up.z).normalized();
        if (PointFound(facing)) {
            agent.SetRotation(agent.rotation() * UprightFromToRotation(agent.forward(), facing));
        }
    }
    hip->SetPositionAndRotation(hipPosition, hipRotation);
}

void HitStateBehaviour::AlignPositionToHips() {
    engine::Transform* hip = FacingBone();
    if (!hip) {
        return;
    }
    engine::Transform& agent = tarvix->transform();
    const Vector3 hipPosition = hip->position();
    Vector3 position = hipPosition;
    // Shifts the agent so that the first bone of the get-up pose lands over the hip. For an
    // unrotated agent and an offset of (0, 1, 0.2), it stands 0.2 behind the hip on z; the height
    // is left to the ground ray. The entries are zero until a clip has been sampled, which means
    // no shift.
    if (!standUpBoneTransforms.empty()) {
        const Vector3 offset = standUpBoneTransforms[0].Position;
        position -= agent.rotation() * Vector3(offset.x, 0.0f, offset.z);
    }
    agent.SetPosition(position);
    engine::RaycastHit ground;
    // Starts at hip height and sets the agent on the ground below; if the ray finds none, the
    // agent stays at hip height.
    if (engine::Physics::Raycast(position, Vector3::down(), ground, engine::Mathf::Infinity,
                                 tarvix->groundLayers)) {
        agent.SetPosition(Vector3(position.x, ground.point.y, position.z));
    }
    hip->SetPosition(hipPosition);
}

// ---- Getting up.

void HitStateBehaviour::ResettingBonesBehaviour() {
    if (engine::Transform* hip = FacingBone()) {
        facePos = Vector3::Dot(hip->forward(), Vector3::up());
    }
    currGetUpAnim = facePos > 0.0f ? faceUpStandClipName : faceDownStandClipName;
    // Sampling poses the real bones, but the loop below then sets every live bone from the
    // recorded arrays, so the sampled pose does not show.
    PopulateAnimationStartBoneTransforms(currGetUpAnim, standUpBoneTransforms);
    elapsedResetBonesTime += FrameTime();
    // A blend of no length is done at once.
    const float t = ragdollToStandSpeed > 0.0f ? elapsedResetBonesTime / ragdollToStandSpeed : 1.0f;
    // ragdollToStandSpeed acts as a length in seconds: 0.125 seconds into a blend of 0.5 gives
    // 0.25. The unclamped t decides below when the blend is over.
    const float c = std::clamp(t, 0.0f, 1.0f);
    for (size_t i = 0; i < bones.size(); ++i) {
        engine::Transform* bone = bones[i].get();
        if (!bone) {
            continue;
        }
        // Blending from the recorded pose, not from the bone's present one, keeps the motion even
        // from frame to frame.
        const BoneTransform target = StandUpPose(i);
        bone->SetLocalPosition(
            Vector3::Lerp(ragdollBoneTransforms[i].Position, target.Position, c));
        bone->SetLocalRotation(
            engine::Quaternion::Lerp(ragdollBoneTransforms[i].Rotation, target.Rotation, c));
    }
    engine::Transform& agent = tarvix->transform();
    Vector3 position = agent.position();
    // This starts from the height already reached, so it closes in faster than the bones: from 1
    // towards 0, weights of 0.25 and 0.5 give 0.75 and then 0.375.
    position.y = engine::Mathf::Lerp(position.y, posY, c);
    agent.SetPosition(position);
    if (t < 1.0f) {
        return;
    }
    tarvix->DisableRagdoll(false);
    if (engine::Animator* animator = tarvix->anim.get();
        animator && animator->HasState(0, currGetUpAnim)) {
        // Starts the clip at its beginning, the pose the bones have just been blended to, so the
        // hand-over does not jump.
        animator->Play(currGetUpAnim, 0, 0.0f);
    }
    agent.SetPosition(Vector3(position.x, posY, position.z));
    ragdollState = RagdollState::StandingUp;
}

// Prefers the sampled pose, then the pose stored with the bone. Failing both, it returns the
// fallen pose, so the blend leaves that bone still. The index must be below bones.size(), which
// PrepareBones gives both arrays.
BoneTransform HitStateBehaviour::StandUpPose(size_t bone) const {
    if (standUpPoseSampled) {
        return standUpBoneTransforms[bone];
    }
    // Without a sampled clip the all-zero entries would fold every bone onto its parent.
    const engine::Transform* transform = bones[bone].get();
    const auto* data =
        transform ? transform->gameObject().GetComponent<TarvixAIRagdollData>() : nullptr;
    if (!data) {
        return ragdollBoneTransforms[bone];
    }
    return {data->originalPos, data->originalRot};
}

void HitStateBehaviour::StandingUpBehaviour() {
    standingUpTimer += FrameTime();
    const engine::Animator* animator = tarvix->anim.get();
    // Without an animator the length is 0 and the state ends on the first update.
    const float length = animator ? animator->GetCurrentStateInfo(0).length : 0.0f;
    if (standingUpTimer >= length) {
        standingUpTimer = 0.0f;
        FinishHitState();
    }
}

// A bone that no longer exists keeps its former entry, so the indices still match the bone list.
void HitStateBehaviour::PopulateBoneTransforms(std::vector<BoneTransform>& boneTransforms) const {
    for (size_t i = 0; i < bones.size() && i < boneTransforms.size(); ++i) {
        if (const engine::Transform* bone = bones[i].get()) {
            boneTransforms[i] = {bone->localPosition(), bone->localRotation()};
        }
    }
}

void HitStateBehaviour::PopulateAnimationStartBoneTransforms(
    const std::string& clipName, std::vector<BoneTransform>& boneTransforms) {
    engine::Transform& agent = tarvix->transform();
    const Vector3 position = agent.position();
    const engine::Quaternion rotation = agent.rotation();
    engine::Animator* animator = tarvix->anim.get();
    if (animator && !clipName.empty() && animator->SampleClip(clipName, 0.0f)) {
        // The pose always lands in the stand-up entries.
        PopulateBoneTransforms(boneTransforms);
        standUpPoseSampled = true;
    }
    // Sampling a clip can move the agent's own transform, so its world pose is restored whether or
    // not the sampling worked.
    agent.SetPositionAndRotation(position, rotation);
}

void HitStateBehaviour::PrepareBones() {
    bones = tarvix->GetRagdollTransforms();
    standUpBoneTransforms.assign(bones.size(), BoneTransform{});
    ragdollBoneTransforms.assign(bones.size(), BoneTransform{});
}

// ---- Leaving the state.

void HitStateBehaviour::FinishHitState() {
    ResetTimers();
    // Must precede the state changes below, so that the next stay starts as a plain hit and not in
    // the middle of a get-up.
    ragdollState = RagdollState::None;
    // The first match wins: cover, then flight, then the attacker, then an enemy already known,
    // and alert when there is none.
    if (tarvix->hitWhileInCover && tarvix->coverShooterMode) {
        tarvix->SetState(TarvixAI::State::goingToCover);
        return;
    }
    if (tarvix->isFleeing) {
        tarvix->SetState(TarvixAI::State::attack);
        return;
    }
    if (engine::GameObject* attacker = tarvix->hitEnemy.get()) {
        if (attacker->transform().IsChildOf(transform())) {
            tarvix->ChangeState("alert");  // it hit itself
            return;
        }
        tarvix->SetEnemyOnHitFinish(*attacker, true, false);
        if (tarvix->state != TarvixAI::State::hit) {
            return;
        }
        // SetEnemy kept an enemy the agent already knew: go on as without an attacker.
    }
    if (tarvix->enemyToAttack) {
        tarvix->SetState(TarvixAI::State::attack);
    } else {
        tarvix->ChangeState("alert");
    }
}

// Also allows the hit sound again, which otherwise plays once per stay.
void HitStateBehaviour::ResetTimers() {
    standingUpTimer = 0.0f;
    elapsedResetBonesTime = 0.0f;
    _duration = 0.0f;
    _gapTimer = 0.0f;
    playedAudio = false;
}

void HitStateBehaviour::PlayAudio() {
    if (!playAudio || playedAudio || tarvix->IsAudioScriptableEmpty()) {
        return;
    }
    // Range(0, 2) yields 0 or 1, so the sound comes half the time. A lost draw or a missing clip
    // leaves playedAudio false, and a later hit can try again.
    if (!alwaysPlayAudio && engine::Random::Range(0, 2) != 1) {
        return;
    }
    if (tarvix->PlayAudio(tarvix->audioScriptable->GetAudio(AudioScriptable::AudioType::Hit))) {
        playedAudio = true;
    }
}

void HitStateBehaviour::CallOthers() {
    constexpr int kCallCapacity = 5;
    std::array<engine::Collider*, kCallCapacity> found{};
    const int count = engine::Physics::OverlapSphereNonAlloc(
        transform().position() + tarvix->centerPosition, callOthersRadius, found.data(),
        kCallCapacity, agentLayersToCall);
    // May be null; the enemy is then left out of the test below, which otherwise keeps the agent
    // from calling the one it is fighting.
    const engine::GameObject* enemy = tarvix->enemyToAttack.get();
    for (int i = 0; i < count; ++i) {
        const engine::Transform& other = found[i]->transform();
        if (transform().IsChildOf(other) || (enemy && enemy->transform().IsChildOf(other))) {
            continue;
        }
        TarvixAI* called = found[i]->gameObject().GetComponent<TarvixAI>();
        // ChangeState revives the dead and would pull a reeling agent out of its hit.
        if (!called || called->state == TarvixAI::State::death ||
            called->state == TarvixAI::State::hit) {
            continue;
        }
        // With a known attacker the others are set on it directly; without one they are sent to
        // look around the place of the hit.
        if (engine::GameObject* attacker = tarvix->hitEnemy.get()) {
            called->SetEnemy(*attacker, true, true);
            continue;
        }
        Vector3 point = called->RandomSpherePoint(transform().position(), -1.0f, true);
        if (!PointFound(point)) {
            point = transform().position();  // no mesh point drawn: come to the hit agent
        }
        called->ChangeState("alert");
        called->MoveToLocation(point, false);
    }
}

}  // namespace TarvixAISpace
