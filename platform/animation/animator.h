#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/core/component.h"
#include "platform/core/field_names.h"
#include "platform/core/reflection.h"
#include "platform/math/math.h"

namespace engine {

class AnimationSystem;
class Rig;

// What a layer is playing, as gameplay reads it.
struct AnimatorStateInfo {
    std::string name;             // empty when the layer plays nothing
    float length = 0.0f;          // seconds of one pass at the state's speed, >= 0
    float normalizedTime = 0.0f;  // passes since the state started, with the fraction of this one
    float speed = 1.0f;           // the state's speed
    bool loop = false;
    bool IsName(std::string_view state) const { return name == state; }
};

// Drives the bones under its object (transforms found by the controller's clip paths) from an
// animator controller: per layer a current state and, during a cross-fade, a next one; float,
// bool and trigger parameters feed the transitions. The animation system advances every
// enabled animator once per frame (frame step 5); Update can also be called directly.
// Disabling freezes the pose; enabling again starts every layer in its default state with
// default parameters. Events of the clips being played call operations by name on this
// object's components, once per pass. After each evaluation the base layer's root motion is
// reported to this object's other components through OnRootMotion: a component that takes it
// moves the object itself (reading rootPosition, or calling ApplyRootMotion); with
// `applyRootMotion` the animator has already moved its object by the root motion.
class Animator : public Component {
    SANDBOX_COMPONENT(Animator, Component)

  public:
    // Scene-set fields. A different controller takes effect at the next call (as a reset).
    std::shared_ptr<AnimatorController> controller;
    std::shared_ptr<Avatar> avatar;
    bool applyRootMotion = false;
    float speed = 1.0f;  // multiplies every state's speed, >= 0 (invalid values act as 1)

    static void Describe(TypeBuilder<Animator>& t);

    // Refuses negative or non-finite speeds.
    void SetSpeed(float value);

    // Switches the layer to the state at once, from the normalised time (restarts the state
    // when it is already playing). Unknown states are ignored with a warning.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
    // Cross-fades over `seconds` (>= 0) into the state started `offsetSeconds` into its clip;
    // a state already playing is faded into a fresh copy of itself.
    void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = 0,
                              float offsetSeconds = 0.0f);
    // The same with the duration as a fraction of the current state's length and the offset
    // normalised.
    void CrossFade(std::string_view state, float normalizedDuration, int layer = 0,
                   float normalizedOffset = 0.0f);
    bool HasState(int layer, std::string_view state) const;
    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    // The state being faded into; an empty name outside a cross-fade.
    AnimatorStateInfo GetNextStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // Parameters. Unknown names and non-finite floats are ignored (an unknown name warns once).
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // Layers: weights in [0, 1] (clamped; non-finite refused). Layer 0's weight is always 1.
    int layerCount() const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    int GetLayerIndex(std::string_view name) const;  // -1 when absent

    // Root motion of the last evaluation: where the object would be (world metres) and the
    // world offset it covered.
    Vector3 rootPosition() const { return rootPosition_; }
    Quaternion rootRotation() const { return rootRotation_; }
    Vector3 deltaPosition() const { return deltaPosition_; }
    // Moves the object to rootPosition (for a receiver that takes the motion unchanged).
    void ApplyRootMotion();

    // Advances every layer by `seconds` of game time, poses the bones, fires events and
    // reports root motion.
    void Update(float seconds);
    // Back to default states and parameter values; bones are found again.
    void Rebind();
    // Poses the bones under this object at once as the controller's first clip named
    // `clipName` stands at `time` seconds (wrapped or clamped by the clip's loop flag), with
    // or without the animator enabled; the next evaluation of an enabled animator overrides
    // it. False, with nothing moved, without such a clip or for a non-finite time.
    bool SampleClip(std::string_view clipName, float time);

    void OnEnable() override;

  private:
    friend class AnimationSystem;

    struct Playback {
        int state = -1;
        float time = 0.0f;          // clip seconds since the state started
        float previousTime = 0.0f;  // the same before the last advance
        bool fresh = true;          // events at the start time still to fire
    };
    struct LayerRun {
        float weight = 1.0f;
        Playback current;
        Playback next;
        float fadeElapsed = 0.0f;
        float fadeDuration = 0.0f;
        bool fading = false;
    };
    struct BonePose {
        Vector3 position;
        Quaternion rotation;
    };
    struct PendingEvent {
        std::string operation;
        Argument argument;
    };

    void EnsureController() const;
    void ResetToDefaults();
    void BindBones();
    const AnimatorState* StateOf(int layer, const Playback& playback) const;
    AnimatorStateInfo StateInfo(int layer, const Playback& playback) const;
    int LayerOrWarn(int layer) const;
    int ParameterOrWarn(std::string_view name, ParameterKind kind) const;

    void CheckTransitions(int layer);
    bool ConditionsHold(const AnimatorTransition& transition) const;
    void ConsumeTriggers(const AnimatorTransition& transition);
    void StartFade(int layer, int state, float seconds, float startTime);
    void Advance(int layer, float seconds);
    void CollectEvents(int layer, Playback& playback);
    float FadeFraction(const LayerRun& run) const;

    void EvaluatePose();
    void EvaluateLayer(int layer, const std::vector<BonePose>& base, std::vector<BonePose>& out);
    void SampleState(int layer, const Playback& playback, std::vector<BonePose>& out);
    void WritePose();
    void ApplyRigs();
    void ReportRootMotion();
    void RefreshRootMotionReceivers();
    void DispatchEvents();

    // Run-time state.
    mutable const AnimatorController* bound_ = nullptr;
    mutable bool needsReset_ = true;
    mutable std::vector<std::string> warned_;
    std::vector<LayerRun> layers_;
    std::vector<float> values_;  // parameters by controller index; bools as 0 / 1
    bool bonesBound_ = false;
    std::vector<Handle<Transform>> bones_;
    std::vector<BonePose> rest_;
    std::vector<BonePose> pose_;
    std::vector<BonePose> layerPose_;
    std::vector<BonePose> scratch_;
    std::vector<uint8_t> touched_;
    std::vector<std::pair<const AnimationClip*, std::vector<int>>> clipBones_;
    std::vector<Handle<Rig>> rigs_;
    std::vector<PendingEvent> pendingEvents_;
    Vector3 rootPosition_;
    Quaternion rootRotation_;
    Vector3 deltaPosition_;
    // This object's other components that take root motion, as of componentsVersion
    // `receiversVersion_`.
    std::vector<Component*> rootMotionReceivers_;
    uint64_t receiversVersion_ = ~uint64_t{0};
    AnimationSystem* registeredWith_ = nullptr;
};

}  // namespace engine
