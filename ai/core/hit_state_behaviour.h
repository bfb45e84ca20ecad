#pragma once
#include <string>
#include <vector>

#include "ai/core/state_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "platform/core/field_names.h"
#include "platform/core/layers.h"
#include "platform/math/math.h"

namespace engine {
class Rigidbody;
}

namespace TarvixAISpace {

// One hit reaction: the animator state played and how long the agent stays in `hit` for it.
struct HitData {
    std::string animName;
    float duration = 0.0f;  // seconds, >= 0
    static void Describe(engine::TypeBuilder<HitData>& t);
};

// A bone's local pose.
struct BoneTransform {
    engine::Vector3 Position;
    engine::Quaternion Rotation;
};

// The behaviour of the `hit` state: a hit reaction for each registered hit; for a knock-out,
// the ragdoll until it has lain still for `knockOutDuration` seconds, a blend of the bones from
// the lying pose into the first frame of the stand-up clip (face up or face down), the
// stand-up animation, then a return to the state that suits what the agent knows. It can call
// nearby agents and plays the Hit audio once per stay.
class HitStateBehaviour : public StateBehaviour {
    SANDBOX_COMPONENT(HitStateBehaviour, StateBehaviour)

  public:
    enum class RagdollState { None = 0, Ragdoll = 1, StandingUp = 2, ResettingBones = 3 };

    // ---- Scene-set fields.
    std::vector<HitData> hitAnims;
    float hitAnimT = 0.2f;          // cross-fade seconds
    float hitAnimGap = 0.3f;        // seconds between two restarts of a reaction, >= 0
    float knockOutDuration = 3.0f;  // seconds lying still before getting up
    std::string faceUpStandClipName;
    std::string faceDownStandClipName;
    float ragdollToStandSpeed = 0.3f;  // seconds of the blend into the stand-up pose
    engine::Handle<engine::Transform> hipBone;
    bool useNaturalVelocity = false;
    engine::Vector3 knockOutForce;  // impulse on the hip, agent's local axes
    bool cancelAttackOnHit = false;
    bool playAudio = false;
    bool alwaysPlayAudio = true;
    float callOthersRadius = 5.0f;  // metres
    engine::LayerMask agentLayersToCall;
    bool showCallRadius = false;

    // ---- Run-time state.
    bool playedAudio = false;
    float _duration = 0.0f;  // seconds in the reaction, or lying still
    float _gapTimer = 0.0f;
    float hitDuration = 0.0f;
    RagdollState ragdollState = RagdollState::None;
    std::vector<BoneTransform> standUpBoneTransforms;
    std::vector<BoneTransform> ragdollBoneTransforms;
    std::vector<engine::Handle<engine::Transform>> bones;
    engine::Handle<engine::Rigidbody> hipBoneRb;
    float elapsedResetBonesTime = 0.0f;
    float posY = 0.0f;
    float facePos = 0.0f;
    float standingUpTimer = 0.0f;
    std::string currGetUpAnim;
    int lastRegisteredKnockOuts = 0;

    HitStateBehaviour() : StateBehaviour({TarvixAI::State::hit}, MissingAgent::warn) {}
    static void Describe(engine::TypeBuilder<HitStateBehaviour>& t);

    void HitBehaviour();
    void RagdollBehaviour();
    void StandingUpBehaviour();
    void ResettingBonesBehaviour();
    void TriggerRagdoll();
    void FinishHitState();
    void PlayAudio();
    void CallOthers();
    void ResetTimers();
    bool IsRagdollSleeping() const;
    void AlignRotationToHips();
    void AlignPositionToHips();
    void PopulateBoneTransforms(std::vector<BoneTransform>& boneTransforms) const;
    void PopulateAnimationStartBoneTransforms(const std::string& clipName,
                                              std::vector<BoneTransform>& boneTransforms);
    void PrepareBones();

  protected:
    void StateEntered() override;
    void StateUpdate() override;
    void ResetOnDisable() override;

  private:
    // The bone that gives the lying body's facing and position: the hip, or without one the
    // first ragdoll bone (none without a ragdoll).
    engine::Transform* FacingBone() const;
    // The pose a bone blends into: the sampled stand-up pose, or the bone's recorded pose
    // while no stand-up clip has been sampled.
    BoneTransform StandUpPose(size_t bone) const;
    float FrameTime() const;

    bool standUpPoseSampled = false;
};

}  // namespace TarvixAISpace
