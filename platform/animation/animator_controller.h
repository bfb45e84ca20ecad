#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/core/field_names.h"

namespace engine {

// Kinds of animator parameter. A trigger is a bool that a transition consumes when it fires.
enum class ParameterKind { Float, Bool, Trigger };

// A named parameter with its default value (reset to on every enable of an animator).
struct AnimatorParameter {
    std::string name;
    ParameterKind kind = ParameterKind::Float;
    float defaultFloat = 0.0f;
    bool defaultBool = false;
};

// How a condition tests its parameter: bools and triggers by If / IfNot, floats by Greater /
// Less than the threshold.
enum class ConditionMode { If, IfNot, Greater, Less };

struct TransitionCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

// A move from one state (or from any state, when `from` is empty) to `to` once every
// condition holds and, with an exit time, once the source state's normalised time has
// reached it. The cross-fade lasts `duration` seconds (>= 0); the destination starts at
// `offset` (normalised). A from-any transition never restarts the state it leads to.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<TransitionCondition> conditions;
    float duration = 0.25f;  // seconds, >= 0
    float exitTime = -1.0f;  // normalised time of the source, < 0: none
    float offset = 0.0f;     // normalised start time of the destination, [0, 1]
};

// A named state of a layer: its clip played at `speed` (clip seconds per second; may be
// negative, 0 holds), wrapping when `loop`. A state without a clip holds the rest pose.
struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1.0f;
    bool loop = true;
};

// A layer: states, the state it starts in (the first state unless set) and its transitions.
// Layer 0 is the base; higher layers override the bones their clips animate, blended by the
// layer weight ([0, 1]).
struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1.0f;
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
};

// The shared description of a state machine: layers, states, parameters and transitions,
// authored in code and shared by many animators (by name through AssetLibrary). Editing a
// controller after animators have bound to it takes effect when they next reset (enable).
class AnimatorController {
  public:
    explicit AnimatorController(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    // Authoring. AddLayer returns the new layer's index; AddState gives the state to adjust.
    int AddLayer(std::string name, float defaultWeight = 1.0f);
    AnimatorState& AddState(int layer, std::string name, std::shared_ptr<AnimationClip> clip,
                            float speed = 1.0f);
    void SetDefaultState(int layer, std::string name);
    AnimatorTransition& AddTransition(int layer, std::string from, std::string to,
                                      float duration = 0.25f);
    void AddFloat(std::string name, float defaultValue = 0.0f);
    void AddBool(std::string name, bool defaultValue = false);
    void AddTrigger(std::string name);

    const std::vector<AnimatorLayer>& layers() const { return layers_; }
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    int layerCount() const { return static_cast<int>(layers_.size()); }

    // -1 when absent.
    int FindLayer(std::string_view name) const;
    int FindState(int layer, std::string_view name) const;
    int FindParameter(std::string_view name) const;
    int DefaultStateIndex(int layer) const;

    // Every distinct clip of every state, in the order first used.
    std::vector<std::shared_ptr<AnimationClip>> clips() const;
    // The first clip of that name, or nullptr.
    std::shared_ptr<AnimationClip> FindClip(std::string_view name) const;

    // Every bone path any clip animates, in a fixed order (animators index bones by it).
    const std::vector<std::string>& bonePaths() const;
    // For each curve of the clip, its index in bonePaths().
    std::vector<int> BoneIndicesOf(const AnimationClip& clip) const;

  private:
    std::string name_;
    std::vector<AnimatorLayer> layers_;
    std::vector<AnimatorParameter> parameters_;
    mutable std::vector<std::string> bonePaths_;
    mutable bool bonePathsStale_ = true;
};

template <>
struct AssetKind<AnimatorController> {
    static constexpr const char* name = "animator controller";
};

// A description of the skeleton an animator drives: the bone paths it expects under the
// animated object. Animators hold it as an opaque reference that gameplay can save and
// restore.
struct Avatar {
    std::string name;
    std::vector<std::string> bonePaths;
    bool isHuman = false;
};

template <>
struct AssetKind<Avatar> {
    static constexpr const char* name = "avatar";
};

}  // namespace engine
