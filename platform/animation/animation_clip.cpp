/*
 * Stores keyframes in per-bone curves and turns a playback time into poses, root offsets and root
 * movement. The adders validate their input and then insert in time order, which the binary search
 * behind the samplers relies on. Sampling first maps playback time to clip time through LocalTime:
 * SampleOnto uses the clip's own loop flag, while RootDelta takes the flag from its caller.
 * Sampling changes nothing in the clip.
 */
#include "platform/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace engine {
namespace {

bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Inserts after any key of the same time, so later additions win ties.
template <class Key>
void InsertSorted(std::vector<Key>& keys, Key key) {
    auto at = std::upper_bound(keys.begin(), keys.end(), key.time,
                               [](float time, const Key& k) { return time < k.time; });
    keys.insert(at, std::move(key));
}

// Index of the last key at or before `time`, -1 before the first key.
template <class Key>
int KeyBefore(const std::vector<Key>& keys, float time) {
    // With keys at 0, 0.5, 0.5 and 1, time 0.5 gives index 2, the later of the equal pair. Two
    // keys of one time therefore make an instant jump instead of a blend.
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const Key& k) { return t < k.time; });
    return static_cast<int>(after - keys.begin()) - 1;
}

template <class Key>
float Fraction(const Key& a, const Key& b, float time) {
    float span = b.time - a.time;
    // The guard avoids dividing by zero for keys of equal time and then picks the later key.
    return span > 0.0f ? (time - a.time) / span : 1.0f;
}

}  // namespace

// The length must stay above zero, because LocalTime and RootDelta divide by it.
AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)),
      length_(std::isfinite(length) && length > 0.0f ? length : 1.0f),
      loop_(loop) {}

bool AnimationClip::AcceptsTime(float time) const {
    return std::isfinite(time) && time >= 0.0f && time <= length_;
}

// The search is linear and creates the curve on a miss. The returned reference holds only until
// another curve is added, since push_back may move the vector's elements.
BoneCurve& AnimationClip::CurveFor(std::string_view path) {
    for (BoneCurve& curve : curves_) {
        if (curve.path == path) {
            return curve;
        }
    }
    curves_.push_back(BoneCurve{std::string(path), {}, {}});
    return curves_.back();
}

bool AnimationClip::AddPositionKey(std::string_view path, float time, const Vector3& position) {
    // Checked before CurveFor is called, so a refused key does not leave an empty curve behind.
    if (!AcceptsTime(time) || !position.IsFinite()) {
        return false;
    }
    InsertSorted(CurveFor(path).position, PositionKey{time, position});
    return true;
}

bool AnimationClip::AddRotationKey(std::string_view path, float time, const Quaternion& rotation) {
    if (!AcceptsTime(time) || !IsFinite(rotation)) {
        return false;
    }
    InsertSorted(CurveFor(path).rotation, RotationKey{time, rotation.normalized()});
    return true;
}

bool AnimationClip::AddRootMotionKey(float time, const Vector3& offset) {
    if (!AcceptsTime(time) || !offset.IsFinite()) {
        return false;
    }
    InsertSorted(rootMotion_, PositionKey{time, offset});
    return true;
}

bool AnimationClip::AddEvent(float time, std::string operation, Argument argument) {
    if (!AcceptsTime(time) || operation.empty()) {
        return false;
    }
    InsertSorted(events_, AnimationEvent{time, std::move(operation), std::move(argument)});
    return true;
}

float AnimationClip::LocalTime(float playbackTime, bool loop) const {
    if (!std::isfinite(playbackTime)) {
        return 0.0f;
    }
    if (loop) {
        // Floor also wraps negative times forward: with length 2, 2.5 becomes 0.5 and -0.5 becomes
        // 1.5.
        float wrapped = playbackTime - std::floor(playbackTime / length_) * length_;
        // A tiny negative time can round up to exactly the length, which would break the half-open
        // range.
        return wrapped >= length_ ? 0.0f : wrapped;
    }
    return std::clamp(playbackTime, 0.0f, length_);
}

// Needs at least one key, as front() is read without a check; callers test for empty curves first.
Vector3 AnimationClip::SamplePosition(const std::vector<PositionKey>& keys, float time) {
    int before = KeyBefore(keys, time);
    if (before < 0) {
        return keys.front().value;
    }
    if (before + 1 >= static_cast<int>(keys.size())) {
        return keys.back().value;
    }
    const PositionKey& a = keys[before];
    const PositionKey& b = keys[before + 1];
    return Vector3::LerpUnclamped(a.value, b.value, Fraction(a, b, time));
}

Quaternion AnimationClip::SampleRotation(const std::vector<RotationKey>& keys, float time) {
    int before = KeyBefore(keys, time);
    if (before < 0) {
        return keys.front().value;
    }
    if (before + 1 >= static_cast<int>(keys.size())) {
        return keys.back().value;
    }
    const RotationKey& a = keys[before];
    const RotationKey& b = keys[before + 1];
    return Quaternion::Slerp(a.value, b.value, Fraction(a, b, time));
}

Vector3 AnimationClip::RootOffset(float clipTime) const {
    return rootMotion_.empty() ? Vector3::zero() : SamplePosition(rootMotion_, clipTime);
}

Vector3 AnimationClip::RootDelta(float fromTime, float toTime, bool loop) const {
    if (rootMotion_.empty() || !(toTime > fromTime)) {
        return Vector3::zero();
    }
    if (!loop) {
        return RootOffset(LocalTime(toTime, false)) - RootOffset(LocalTime(fromTime, false));
    }
    // Counts the loop boundaries crossed. With length 2 and a root moving evenly from 0 to 4,
    // going from 1.5 to 2.5 gives 1 - 3 + 4 * 1 = 2, where the plain difference would jump back by
    // 2.
    float wholeLoops = std::floor(toTime / length_) - std::floor(fromTime / length_);
    Vector3 perLoop = RootOffset(length_) - RootOffset(0.0f);
    return RootOffset(LocalTime(toTime, true)) - RootOffset(LocalTime(fromTime, true)) +
           perLoop * wholeLoops;
}

void AnimationClip::SampleOnto(GameObject& root, float time) const {
    float clipTime = LocalTime(time, loop_);
    for (const BoneCurve& curve : curves_) {
        Transform* bone =
            curve.path.empty() ? &root.transform() : root.transform().Find(curve.path);
        if (!bone) {
            continue;
        }
        // A curve may hold keys of one kind only; the other channel of the bone then keeps its
        // present value.
        if (!curve.position.empty()) {
            bone->SetLocalPosition(SamplePosition(curve.position, clipTime));
        }
        if (!curve.rotation.empty()) {
            bone->SetLocalRotation(SampleRotation(curve.rotation, clipTime));
        }
    }
}

}  // namespace engine
