/*
 * Builds the layered state machine that animators share and answers lookups into it by name.
 * Authoring calls append layers, states, transitions and parameters, replacing non-finite numbers
 * with defaults but not checking that the names they are given refer to anything. Lookups scan in
 * order and return the first match, so a duplicate name hides the later entry. Bone paths are
 * gathered from the clips on demand and cached until AddState marks them stale.
 */
#include "platform/animation/animator_controller.h"

#include <algorithm>
#include <cmath>

namespace engine {

int AnimatorController::AddLayer(std::string name, float defaultWeight) {
    AnimatorLayer layer;
    layer.name = std::move(name);
    // Finiteness is tested first because std::clamp lets NaN through: 1.5 becomes 1, -0.2 becomes
    // 0 and NaN becomes 1.
    layer.defaultWeight =
        std::isfinite(defaultWeight) ? std::clamp(defaultWeight, 0.0f, 1.0f) : 1.0f;
    layers_.push_back(std::move(layer));
    return static_cast<int>(layers_.size()) - 1;
}

// The returned reference points into the layer's vector, so another AddState on that layer may
// invalidate it. A layer index out of range throws from at().
AnimatorState& AnimatorController::AddState(int layer, std::string name,
                                            std::shared_ptr<AnimationClip> clip, float speed) {
    AnimatorState state;
    state.name = std::move(name);
    // Read before the next line moves the pointer away.
    state.loop = clip ? clip->loop() : true;
    state.clip = std::move(clip);
    state.speed = std::isfinite(speed) ? speed : 1.0f;
    bonePathsStale_ = true;
    layers_.at(layer).states.push_back(std::move(state));
    return layers_[layer].states.back();
}

// The name is stored unchecked and resolved in DefaultStateIndex, so it can be set before its
// state is added.
void AnimatorController::SetDefaultState(int layer, std::string name) {
    layers_.at(layer).defaultState = std::move(name);
}

AnimatorTransition& AnimatorController::AddTransition(int layer, std::string from, std::string to,
                                                      float duration) {
    AnimatorTransition transition;
    transition.from = std::move(from);
    transition.to = std::move(to);
    transition.duration = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
    layers_.at(layer).transitions.push_back(std::move(transition));
    return layers_[layer].transitions.back();
}

void AnimatorController::AddFloat(std::string name, float defaultValue) {
    parameters_.push_back(AnimatorParameter{std::move(name), ParameterKind::Float,
                                            std::isfinite(defaultValue) ? defaultValue : 0.0f,
                                            false});
}

void AnimatorController::AddBool(std::string name, bool defaultValue) {
    parameters_.push_back(
        AnimatorParameter{std::move(name), ParameterKind::Bool, 0.0f, defaultValue});
}

void AnimatorController::AddTrigger(std::string name) {
    parameters_.push_back(AnimatorParameter{std::move(name), ParameterKind::Trigger, 0.0f, false});
}

int AnimatorController::FindLayer(std::string_view name) const {
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (layers_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int AnimatorController::FindState(int layer, std::string_view name) const {
    if (layer < 0 || layer >= layerCount()) {
        return -1;
    }
    const auto& states = layers_[layer].states;
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// With states Idle and Run, a default of Run gives 1 and a name the layer lacks falls back to 0;
// -1 means a bad layer index or a layer without states.
int AnimatorController::DefaultStateIndex(int layer) const {
    if (layer < 0 || layer >= layerCount() || layers_[layer].states.empty()) {
        return -1;
    }
    int named = FindState(layer, layers_[layer].defaultState);
    return named >= 0 ? named : 0;
}

std::vector<std::shared_ptr<AnimationClip>> AnimatorController::clips() const {
    std::vector<std::shared_ptr<AnimationClip>> found;
    for (const AnimatorLayer& layer : layers_) {
        for (const AnimatorState& state : layer.states) {
            // Compares pointers, so two clip objects with the same name are both listed.
            if (state.clip && std::find(found.begin(), found.end(), state.clip) == found.end()) {
                found.push_back(state.clip);
            }
        }
    }
    return found;
}

std::shared_ptr<AnimationClip> AnimatorController::FindClip(std::string_view name) const {
    for (const auto& clip : clips()) {
        if (clip->name() == name) {
            return clip;
        }
    }
    return nullptr;
}

// Paths are numbered by first use: a clip animating A and A/B followed by one animating A and A/C
// gives 0, 1 and 2. A state added to an earlier layer can shift later numbers, so indices taken
// before an AddState must be looked up again.
const std::vector<std::string>& AnimatorController::bonePaths() const {
    if (bonePathsStale_) {
        bonePaths_.clear();
        for (const auto& clip : clips()) {
            for (const BoneCurve& curve : clip->curves()) {
                if (std::find(bonePaths_.begin(), bonePaths_.end(), curve.path) ==
                    bonePaths_.end()) {
                    bonePaths_.push_back(curve.path);
                }
            }
        }
        bonePathsStale_ = false;
    }
    return bonePaths_;
}

std::vector<int> AnimatorController::BoneIndicesOf(const AnimationClip& clip) const {
    const auto& paths = bonePaths();
    std::vector<int> indices;
    indices.reserve(clip.curves().size());
    for (const BoneCurve& curve : clip.curves()) {
        auto it = std::find(paths.begin(), paths.end(), curve.path);
        // A path outside the list gets -1 instead of being skipped, which keeps the result aligned
        // with clip.curves().
        indices.push_back(it == paths.end() ? -1 : static_cast<int>(it - paths.begin()));
    }
    return indices;
}

}  // namespace engine
