/*
 * Runs a controller's layered states on one object and writes the resulting pose to its bones.
 * Update drives the frame: it picks transitions, advances time while queueing clip events, blends
 * the layers, writes the bones, lets rigs adjust them, reports root motion and finally sends the
 * events. Layer runs, parameter values and bone arrays run parallel to the controller's lists, so
 * public calls that use them go through EnsureController first. Bones are looked up lazily by the
 * next Update after an enable, a Rebind or a change of controller.
 */
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/animation_system.h"
#include "platform/animation/rig.h"
#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"

namespace engine {
namespace {

// At most this many passes of a looping clip fire their events in one advance, so a huge
// time step cannot flood the object with calls.
constexpr int kMaxEventPasses = 8;

// Zero stands for a missing state or clip, so callers must test it before dividing.
float ClipLength(const AnimatorState* state) {
    return state && state->clip ? state->clip->length() : 0.0f;
}

}  // namespace

// The speed is exposed as a plain member, so writes made this way bypass the check in SetSpeed;
// Advance checks the value again for that reason.
void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller)
        .Field("avatar", &Animator::avatar)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Field("speed", &Animator::speed);
}

void Animator::SetSpeed(float value) {
    if (std::isfinite(value) && value >= 0.0f) {
        speed = value;
    }
}

// The reset after a controller change is logically const: callers observe the default state
// that the new controller defines.
void Animator::EnsureController() const {
    // Comparing pointers notices a controller assigned straight to the public field, with no
    // setter involved.
    if (needsReset_ || bound_ != controller.get()) {
        const_cast<Animator*>(this)->ResetToDefaults();
    }
}

void Animator::ResetToDefaults() {
    needsReset_ = false;
    // The rest pose is dropped only for a different controller. A reset with the same one keeps
    // it, because by then the bones may stand in an animated pose.
    if (bound_ != controller.get()) {
        bonesBound_ = false;
        rest_.clear();
        clipBones_.clear();
    }
    bound_ = controller.get();
    layers_.clear();
    values_.clear();
    if (!controller) {
        return;
    }
    for (int i = 0; i < controller->layerCount(); ++i) {
        LayerRun run;
        // The base layer ignores its default weight and runs at full weight.
        run.weight = i == 0 ? 1.0f : controller->layers()[i].defaultWeight;
        run.current.state = controller->DefaultStateIndex(i);
        layers_.push_back(run);
    }
    // All kinds share one float array: bools and triggers are stored as 1 or 0. A trigger starts
    // at 0 even if its defaultBool is set.
    for (const AnimatorParameter& parameter : controller->parameters()) {
        values_.push_back(
            parameter.kind == ParameterKind::Float
                ? parameter.defaultFloat
                : (parameter.kind == ParameterKind::Bool && parameter.defaultBool ? 1.0f : 0.0f));
    }
}

// Restarts the states and parameters at once but leaves the bone lookup to the next Update. The
// captured rest pose survives as long as the controller is the same.
void Animator::Rebind() {
    needsReset_ = true;
    bonesBound_ = false;
    EnsureController();
}

bool Animator::SampleClip(std::string_view clipName, float time) {
    if (!controller || !std::isfinite(time)) {
        return false;
    }
    const std::shared_ptr<AnimationClip> clip = controller->FindClip(clipName);
    if (!clip) {
        return false;
    }
    // Writes straight to the transforms without touching layers, events or rigs, so the next
    // Update replaces the result on the bones it drives.
    clip->SampleOnto(gameObject(), time);
    return true;
}

// Only marks the reset; the first call that needs the layers performs it. If the scene has no
// AnimationSystem yet, that system collects this animator itself when it starts.
void Animator::OnEnable() {
    needsReset_ = true;
    bonesBound_ = false;
    if (AnimationSystem* system = scene().GetSystem<AnimationSystem>()) {
        system->Register(*this);
    }
}

// Rest poses are captured the first time a bone is found for this controller, so that a
// re-enable does not take the frozen pose for the rest pose.
void Animator::BindBones() {
    bonesBound_ = true;
    const auto& paths = controller->bonePaths();
    bones_.assign(paths.size(), Handle<Transform>());
    // A size mismatch means that ResetToDefaults cleared the rest pose, or that none was captured
    // yet.
    bool captureRest = rest_.size() != paths.size();
    if (captureRest) {
        rest_.assign(paths.size(), BonePose{});
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        Transform* bone = paths[i].empty() ? &transform() : transform().Find(paths[i]);
        bones_[i] = Handle<Transform>(bone);
        if (bone && captureRest) {
            rest_[i] = BonePose{bone->localPosition(), bone->localRotation()};
        }
    }
    // Gives the working buffers one entry per bone path, so a single bone index is valid in all of
    // them.
    pose_ = rest_;
    layerPose_ = rest_;
    scratch_ = rest_;
    touched_.assign(paths.size(), 0);
    clipBones_.clear();
    // Resolves each clip's curves to bone indices once, which spares SampleState a path lookup per
    // curve and frame.
    for (const auto& clip : controller->clips()) {
        clipBones_.emplace_back(clip.get(), controller->BoneIndicesOf(*clip));
    }
    rigs_.clear();
    // Inactive rigs are included so that enabling one later takes effect without a new binding. A
    // rig added afterwards joins at the next binding.
    for (Rig* rig : gameObject().GetComponentsInChildren<Rig>(true)) {
        rigs_.emplace_back(rig);
    }
}

// Gives null for a playback without a valid state, which callers treat as nothing to play. The
// pointer refers into the controller's own state list and is not meant to be kept.
const AnimatorState* Animator::StateOf(int layer, const Playback& playback) const {
    if (!controller || layer < 0 || layer >= controller->layerCount() || playback.state < 0) {
        return nullptr;
    }
    const auto& states = controller->layers()[layer].states;
    return playback.state < static_cast<int>(states.size()) ? &states[playback.state] : nullptr;
}

// A result of 0 or more also proves that a controller is set, since the layers are empty without
// one. Callers rely on this when they use the controller unchecked. Each bad layer number is
// logged once, so a call made every frame does not fill the log.
int Animator::LayerOrWarn(int layer) const {
    EnsureController();
    if (layer >= 0 && layer < static_cast<int>(layers_.size())) {
        return layer;
    }
    std::string key = "layer " + std::to_string(layer);
    if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
        warned_.push_back(key);
        Log::Warning("Animator on \"" + gameObject().name() + "\" has no " + key);
    }
    return -1;
}

int Animator::ParameterOrWarn(std::string_view name, ParameterKind kind) const {
    EnsureController();
    int index = controller ? controller->FindParameter(name) : -1;
    // Bools and triggers are interchangeable here, which lets SetTrigger and ResetTrigger go
    // through SetBool. Floats match only floats.
    bool kindMatches =
        index >= 0 && (controller->parameters()[index].kind == kind ||
                       (kind != ParameterKind::Float &&
                        controller->parameters()[index].kind != ParameterKind::Float));
    if (kindMatches) {
        return index;
    }
    std::string key(name);
    if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
        warned_.push_back(key);
        Log::Warning("Animator on \"" + gameObject().name() + "\" has no parameter \"" + key +
                     "\" of that kind");
    }
    return -1;
}

// Switches at once and drops a running fade. The start is a fraction of the target clip: 0.25 on a
// 2 second clip starts at 0.5 seconds. Both times are set equal and the playback is marked fresh,
// so an event exactly at the start still fires.
void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (LayerOrWarn(layer) < 0) {
        return;
    }
    int index = controller->FindState(layer, state);
    if (index < 0) {
        Log::Warning("Animator on \"" + gameObject().name() + "\": no state \"" +
                     std::string(state) + "\" on layer " + std::to_string(layer));
        return;
    }
    float start = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    const AnimatorState& target = controller->layers()[layer].states[index];
    LayerRun& run = layers_[layer];
    run.current = Playback{index, start * ClipLength(&target), start * ClipLength(&target), true};
    run.fading = false;
}

void Animator::CrossFadeInFixedTime(std::string_view state, float seconds, int layer,
                                    float offsetSeconds) {
    if (LayerOrWarn(layer) < 0) {
        return;
    }
    int index = controller->FindState(layer, state);
    if (index < 0) {
        Log::Warning("Animator on \"" + gameObject().name() + "\": no state \"" +
                     std::string(state) + "\" on layer " + std::to_string(layer));
        return;
    }
    // A duration that is negative or not finite becomes 0, which StartFade treats as an immediate
    // switch.
    StartFade(layer, index, std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f,
              std::isfinite(offsetSeconds) ? offsetSeconds : 0.0f);
}

// The duration is a fraction of the current clip and the offset a fraction of the target clip.
// Fading for 0.25 from a 2 second clip with offset 0.5 into a 1 second clip takes 0.5 seconds and
// starts at 0.5 seconds. An unknown state gives a zero offset here and is reported by
// CrossFadeInFixedTime.
void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer,
                         float normalizedOffset) {
    if (LayerOrWarn(layer) < 0) {
        return;
    }
    const AnimatorState* current = StateOf(layer, layers_[layer].current);
    int index = controller->FindState(layer, state);
    const AnimatorState* target = index >= 0 ? &controller->layers()[layer].states[index] : nullptr;
    float seconds = normalizedDuration * ClipLength(current);
    CrossFadeInFixedTime(state, seconds, layer, normalizedOffset * ClipLength(target));
}

bool Animator::HasState(int layer, std::string_view state) const {
    return controller && controller->FindState(layer, state) >= 0;
}

AnimatorStateInfo Animator::StateInfo(int layer, const Playback& playback) const {
    AnimatorStateInfo info;
    if (const AnimatorState* state = StateOf(layer, playback)) {
        float length = ClipLength(state);
        info.name = state->name;
        info.speed = state->speed;
        info.loop = state->loop;
        // The reported length includes the state speed: a 2 second clip at speed 2 counts as 1
        // second. A stopped state reports the plain clip length to avoid dividing by zero.
        info.length = state->speed != 0.0f ? length / std::fabs(state->speed) : length;
        // The time is not wrapped, so two and a half loops read as 2.5 and the whole part counts
        // finished loops.
        info.normalizedTime = length > 0.0f ? playback.time / length : 0.0f;
    }
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    EnsureController();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
        return {};
    }
    return StateInfo(layer, layers_[layer].current);
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
    EnsureController();
    if (layer < 0 || layer >= static_cast<int>(layers_.size()) || !layers_[layer].fading) {
        return {};
    }
    return StateInfo(layer, layers_[layer].next);
}

bool Animator::IsInTransition(int layer) const {
    EnsureController();
    return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].fading;
}

void Animator::SetFloat(std::string_view name, float value) {
    int index = ParameterOrWarn(name, ParameterKind::Float);
    // A value that is not finite leaves the old one in place, so comparisons in ConditionsHold see
    // only finite numbers from here.
    if (index >= 0 && std::isfinite(value)) {
        values_[index] = value;
    }
}

float Animator::GetFloat(std::string_view name) const {
    int index = ParameterOrWarn(name, ParameterKind::Float);
    return index >= 0 ? values_[index] : 0.0f;
}

void Animator::SetBool(std::string_view name, bool value) {
    int index = ParameterOrWarn(name, ParameterKind::Bool);
    if (index >= 0) {
        values_[index] = value ? 1.0f : 0.0f;
    }
}

bool Animator::GetBool(std::string_view name) const {
    int index = ParameterOrWarn(name, ParameterKind::Bool);
    return index >= 0 && values_[index] != 0.0f;
}

void Animator::SetTrigger(std::string_view name) {
    SetBool(name, true);
}

void Animator::ResetTrigger(std::string_view name) {
    SetBool(name, false);
}

int Animator::layerCount() const {
    EnsureController();
    return static_cast<int>(layers_.size());
}

float Animator::GetLayerWeight(int layer) const {
    EnsureController();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
        return 0.0f;
    }
    return layer == 0 ? 1.0f : layers_[layer].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // Strictly above zero, so the base layer is skipped without a warning and stays at full
    // weight.
    if (LayerOrWarn(layer) > 0 && std::isfinite(weight)) {
        layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
    }
}

int Animator::GetLayerIndex(std::string_view name) const {
    return controller ? controller->FindLayer(name) : -1;
}

// Moves to the absolute position worked out by ReportRootMotion, so calling it twice, or with
// applyRootMotion also set, does not move the object twice.
void Animator::ApplyRootMotion() {
    transform().SetPosition(rootPosition_);
}

// All conditions must hold; an empty list holds at once, and a parameter the controller lacks
// makes the transition fail.
bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
    for (const TransitionCondition& condition : transition.conditions) {
        int index = controller->FindParameter(condition.parameter);
        if (index < 0) {
            return false;
        }
        float value = values_[index];
        bool holds = false;
        switch (condition.mode) {
            case ConditionMode::If:
                holds = value != 0.0f;
                break;
            case ConditionMode::IfNot:
                holds = value == 0.0f;
                break;
            case ConditionMode::Greater:
                holds = value > condition.threshold;
                break;
            case ConditionMode::Less:
                holds = value < condition.threshold;
                break;
        }
        if (!holds) {
            return false;
        }
    }
    return true;
}

// Called only for a transition that is taken, so a trigger stays raised until one uses it. Layers
// are checked in order, so a trigger used by layer 0 is already lowered when layer 1 looks.
void Animator::ConsumeTriggers(const AnimatorTransition& transition) {
    for (const TransitionCondition& condition : transition.conditions) {
        int index = controller->FindParameter(condition.parameter);
        if (index >= 0 && controller->parameters()[index].kind == ParameterKind::Trigger) {
            values_[index] = 0.0f;
        }
    }
}

// From-any transitions come first; a cross-fade in progress is not interrupted.
void Animator::CheckTransitions(int layer) {
    LayerRun& run = layers_[layer];
    const AnimatorState* current = StateOf(layer, run.current);
    if (run.fading || !current) {
        return;
    }
    const AnimatorLayer& description = controller->layers()[layer];
    // Pass 0 looks at from-any transitions and pass 1 at those naming the current state. Within a
    // pass the listed order decides, and the first match ends the search.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& transition : description.transitions) {
            bool fromAny = transition.from.empty();
            if (fromAny != (pass == 0) || (!fromAny && transition.from != current->name)) {
                continue;
            }
            int target = controller->FindState(layer, transition.to);
            // Without this test a from-any transition whose conditions stay true would keep
            // restarting its own target. A transition that names its source may still lead back to
            // it.
            if (target < 0 || (fromAny && target == run.current.state)) {
                continue;
            }
            float length = ClipLength(current);
            // A negative exit time means no waiting. Time is not wrapped, so 0.75 on a 2 second
            // clip passes from 1.5 seconds onwards, in later loops too, and 1.5 waits for the
            // middle of the second loop. A state without a clip cannot meet an exit time.
            if (transition.exitTime >= 0.0f &&
                !(length > 0.0f && run.current.time / length >= transition.exitTime)) {
                continue;
            }
            if (!ConditionsHold(transition)) {
                continue;
            }
            ConsumeTriggers(transition);
            const AnimatorState& to = description.states[target];
            StartFade(layer, target, transition.duration, transition.offset * ClipLength(&to));
            return;
        }
    }
}

// A fade interrupted by another keeps whichever of its two states dominates at that moment.
void Animator::StartFade(int layer, int state, float seconds, float startTime) {
    LayerRun& run = layers_[layer];
    // Must be tested before the fade fields are overwritten. With 0.3 of 0.5 seconds elapsed the
    // fraction is 0.6, so the new fade starts from the incoming state; the other state is dropped
    // without a blend.
    if (run.fading && FadeFraction(run) >= 0.5f) {
        run.current = run.next;
    }
    Playback started{state, startTime, startTime, true};
    if (seconds <= 0.0f) {
        run.current = started;
        run.fading = false;
        return;
    }
    run.next = started;
    run.fadeElapsed = 0.0f;
    run.fadeDuration = seconds;
    run.fading = true;
}

float Animator::FadeFraction(const LayerRun& run) const {
    if (!run.fading || run.fadeDuration <= 0.0f) {
        return 0.0f;
    }
    return std::clamp(run.fadeElapsed / run.fadeDuration, 0.0f, 1.0f);
}

// Queues the events between the previous and the present time; DispatchEvents sends them after the
// pose is written. Both states of a fade are collected, and layers of zero weight as well, since
// Update advances every layer.
void Animator::CollectEvents(int layer, Playback& playback) {
    const AnimatorState* state = StateOf(layer, playback);
    bool fresh = playback.fresh;
    playback.fresh = false;
    if (!state || !state->clip || state->clip->events().empty()) {
        return;
    }
    float from = playback.previousTime;
    float to = playback.time;
    if (to < from || (to == from && !fresh)) {
        return;
    }
    const AnimationClip& clip = *state->clip;
    float length = clip.length();
    auto passes = [&](float eventTime) {
        // The start is excluded because the step before has already covered it; only a fresh
        // playback includes it. Steps 0 to 0.5 and 0.5 to 1 thus fire an event at 0.5 once.
        return (fresh ? eventTime >= from : eventTime > from) && eventTime <= to;
    };
    if (!state->loop) {
        for (const AnimationEvent& event : clip.events()) {
            if (passes(event.time)) {
                pendingEvents_.push_back(PendingEvent{event.operation, event.argument});
            }
        }
        return;
    }
    // Each pass shifts the events by whole clip lengths. With length 1, going from 0.9 to 1.2
    // covers passes 0 and 1, and an event at 0.1 fires as 1.1. Going from 0.5 to 20.3 stops after
    // passes 0 to 7.
    float firstPass = std::floor(from / length);
    float lastPass = std::min(std::floor(to / length), firstPass + kMaxEventPasses - 1);
    for (float pass = firstPass; pass <= lastPass; pass += 1.0f) {
        for (const AnimationEvent& event : clip.events()) {
            if (passes(pass * length + event.time)) {
                pendingEvents_.push_back(PendingEvent{event.operation, event.argument});
            }
        }
    }
}

// A bad write to the speed field plays at speed 1.
void Animator::Advance(int layer, float seconds) {
    LayerRun& run = layers_[layer];
    float overall = std::isfinite(speed) && speed >= 0.0f ? speed : 1.0f;
    auto step = [&](Playback& playback) {
        const AnimatorState* state = StateOf(layer, playback);
        playback.previousTime = playback.time;
        playback.time += seconds * overall * (state ? state->speed : 1.0f);
        CollectEvents(layer, playback);
    };
    step(run.current);
    if (!run.fading) {
        return;
    }
    step(run.next);
    // The fade runs on unscaled frame time: at speed 2 a half-second fade still takes half a
    // second, and at speed 0 it still completes.
    run.fadeElapsed += seconds;
    if (run.fadeElapsed >= run.fadeDuration) {
        // Copying the whole playback keeps its previous time, so ReportRootMotion still sees this
        // frame's step of the incoming state.
        run.current = run.next;
        run.fading = false;
    }
}

// Overwrites only the channels that the clip has keys for, so the caller must fill the output with
// a base pose first. Bones with a curve are marked in touched_.
void Animator::SampleState(int layer, const Playback& playback, std::vector<BonePose>& out) {
    const AnimatorState* state = StateOf(layer, playback);
    if (!state || !state->clip) {
        return;
    }
    const AnimationClip& clip = *state->clip;
    const std::vector<int>* indices = nullptr;
    for (const auto& [known, boneIndices] : clipBones_) {
        if (known == &clip) {
            indices = &boneIndices;
            break;
        }
    }
    if (!indices) {
        return;
    }
    float clipTime = clip.LocalTime(playback.time, state->loop);
    const auto& curves = clip.curves();
    for (size_t i = 0; i < curves.size(); ++i) {
        int bone = (*indices)[i];
        if (bone < 0) {
            continue;
        }
        touched_[bone] = 1;
        if (!curves[i].position.empty()) {
            out[bone].position = AnimationClip::SamplePosition(curves[i].position, clipTime);
        }
        if (!curves[i].rotation.empty()) {
            out[bone].rotation = AnimationClip::SampleRotation(curves[i].rotation, clipTime);
        }
    }
}

// The output must not be the same vector as the base, because the base is read again for the
// incoming state. The marks are cleared once for both states, so afterwards they cover bones
// animated by either; a bone keyed in only one of them blends with the base.
void Animator::EvaluateLayer(int layer, const std::vector<BonePose>& base,
                             std::vector<BonePose>& out) {
    const LayerRun& run = layers_[layer];
    std::fill(touched_.begin(), touched_.end(), 0);
    out = base;
    SampleState(layer, run.current, out);
    if (!run.fading) {
        return;
    }
    scratch_ = base;
    SampleState(layer, run.next, scratch_);
    float fraction = FadeFraction(run);
    for (size_t bone = 0; bone < out.size(); ++bone) {
        out[bone].position =
            Vector3::LerpUnclamped(out[bone].position, scratch_[bone].position, fraction);
        out[bone].rotation =
            Quaternion::Lerp(out[bone].rotation, scratch_[bone].rotation, fraction);
    }
}

// Higher layers override the bones their states animate, by the layer weight.
void Animator::EvaluatePose() {
    // The base layer starts from the rest pose each frame, so bones that no state animates return
    // to rest instead of keeping old values.
    EvaluateLayer(0, rest_, pose_);
    for (int layer = 1; layer < static_cast<int>(layers_.size()); ++layer) {
        float weight = layers_[layer].weight;
        if (weight <= 0.0f) {
            continue;
        }
        EvaluateLayer(layer, pose_, layerPose_);
        for (size_t bone = 0; bone < pose_.size(); ++bone) {
            // The marks belong to the layer just evaluated and are lost at the next EvaluateLayer.
            // At weight 0.25 a bone at 1 with a layer value of 3 ends at 1.5, while unmarked bones
            // keep the pose from below.
            if (touched_[bone]) {
                pose_[bone].position =
                    Vector3::LerpUnclamped(pose_[bone].position, layerPose_[bone].position, weight);
                pose_[bone].rotation =
                    Quaternion::Lerp(pose_[bone].rotation, layerPose_[bone].rotation, weight);
            }
        }
    }
}

void Animator::WritePose() {
    for (size_t bone = 0; bone < bones_.size(); ++bone) {
        if (Transform* target = bones_[bone].get()) {
            target->SetLocalPosition(pose_[bone].position);
            target->SetLocalRotation(pose_[bone].rotation);
        }
    }
}

void Animator::ApplyRigs() {
    for (const Handle<Rig>& handle : rigs_) {
        if (Rig* rig = handle.get(); rig && rig->isActiveAndEnabled()) {
            rig->ApplyOver(transform());
        }
    }
}

// Root motion comes from the base layer's states, weighted like their poses.
void Animator::ReportRootMotion() {
    Vector3 local;
    if (!layers_.empty()) {
        const LayerRun& run = layers_[0];
        auto delta = [&](const Playback& playback) {
            const AnimatorState* state = StateOf(0, playback);
            return state && state->clip
                       ? state->clip->RootDelta(playback.previousTime, playback.time, state->loop)
                       : Vector3::zero();
        };
        float fraction = FadeFraction(run);
        // Outside a fade the fraction is 0 and the current state counts fully. At fraction 0.25,
        // steps of 0.4 and 0.8 give 0.3 + 0.2 = 0.5.
        local = delta(run.current) * (1.0f - fraction);
        if (run.fading) {
            local += delta(run.next) * fraction;
        }
    }
    rootRotation_ = transform().rotation();
    // The clip's offset is in the object's own axes, so it is scaled first and then rotated into
    // world space.
    deltaPosition_ = rootRotation_ * Vector3::Scale(local, transform().lossyScale());
    rootPosition_ = transform().position() + deltaPosition_;
    if (applyRootMotion) {
        transform().SetPosition(rootPosition_);
    }
    // By index: a receiver may add components, or evaluate this animator again.
    RefreshRootMotionReceivers();
    for (size_t i = 0; i < rootMotionReceivers_.size(); ++i) {
        Component* component = rootMotionReceivers_[i];
        if (component->isActiveAndEnabled()) {
            scene().Guarded(*component, "OnRootMotion", [&] { component->OnRootMotion(); });
        }
    }
}

// Rebuilds the list only when the object's component version has changed, which saves a component
// search per frame. The animator leaves itself out so that it does not call itself.
void Animator::RefreshRootMotionReceivers() {
    const uint64_t version = gameObject().componentsVersion();
    if (version == receiversVersion_) {
        return;
    }
    receiversVersion_ = version;
    gameObject().GetComponents(rootMotionReceivers_);
    std::erase_if(rootMotionReceivers_, [this](const Component* component) {
        return component == this || !component->takesRootMotion();
    });
}

void Animator::DispatchEvents() {
    std::vector<PendingEvent> events;
    // Taking the queue first keeps the loop valid if a receiver updates this animator again, and
    // keeps these events from being sent twice.
    events.swap(pendingEvents_);
    for (const PendingEvent& event : events) {
        gameObject().SendMessage(event.operation, event.argument);
    }
}

// A step of 0 is accepted: it poses the object and fires events at the exact start of a fresh
// state. The order matters: rigs work on the written bones, and events go last so that receivers
// find the finished pose and may change states for the next frame.
void Animator::Update(float seconds) {
    EnsureController();
    if (!controller || !std::isfinite(seconds) || seconds < 0.0f) {
        return;
    }
    if (!bonesBound_) {
        BindBones();
    }
    // Transitions are checked on the times of the previous frame, and a state started here is
    // advanced by the full step below.
    for (int layer = 0; layer < static_cast<int>(layers_.size()); ++layer) {
        CheckTransitions(layer);
    }
    for (int layer = 0; layer < static_cast<int>(layers_.size()); ++layer) {
        Advance(layer, seconds);
    }
    EvaluatePose();
    WritePose();
    ApplyRigs();
    ReportRootMotion();
    DispatchEvents();
}

}  // namespace engine
