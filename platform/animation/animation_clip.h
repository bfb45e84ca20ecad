#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/argument.h"
#include "platform/core/field_names.h"
#include "platform/math/math.h"

namespace engine {

class GameObject;
class Transform;

// A position key: `time` in seconds from the clip start, `value` a local position in metres.
struct PositionKey {
    float time = 0.0f;
    Vector3 value;
};

// A rotation key: `time` in seconds from the clip start, `value` a local rotation.
struct RotationKey {
    float time = 0.0f;
    Quaternion value;
};

// The keys of one bone, found by its '/'-separated path of object names under the animated
// object (empty path: the animated object itself). Keys are kept sorted by time.
struct BoneCurve {
    std::string path;
    std::vector<PositionKey> position;
    std::vector<RotationKey> rotation;
};

// An operation called by name on the animated object's components when playback passes
// `time` (seconds from the clip start).
struct AnimationEvent {
    float time = 0.0f;
    std::string operation;
    Argument argument;
};

// Keyframed local poses of bones over `length` seconds, linearly interpolated between keys
// (rotations along the shorter arc) and held before the first and after the last key. A
// root-motion curve gives the offset of the animated object from its pose at the clip start
// (metres, in the object's own axes); it moves nothing by itself and is reported by the
// animator. Built in code; every adder refuses non-finite input and times outside
// [0, length].
class AnimationClip {
  public:
    // `length` in seconds, > 0 (a non-positive or non-finite length becomes 1).
    explicit AnimationClip(std::string name, float length = 1.0f, bool loop = true);

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    // Whether a state playing this clip wraps around by default.
    bool loop() const { return loop_; }

    // Return false when refused.
    bool AddPositionKey(std::string_view path, float time, const Vector3& localPosition);
    bool AddRotationKey(std::string_view path, float time, const Quaternion& localRotation);
    bool AddRootMotionKey(float time, const Vector3& offset);
    bool AddEvent(float time, std::string operation, Argument argument = {});

    const std::vector<BoneCurve>& curves() const { return curves_; }
    const std::vector<PositionKey>& rootMotion() const { return rootMotion_; }
    bool hasRootMotion() const { return !rootMotion_.empty(); }
    // Sorted by time.
    const std::vector<AnimationEvent>& events() const { return events_; }

    // Clip time for a playback time: wrapped into [0, length) when looping, else clamped.
    float LocalTime(float playbackTime, bool loop) const;
    static Vector3 SamplePosition(const std::vector<PositionKey>& keys, float time);
    static Quaternion SampleRotation(const std::vector<RotationKey>& keys, float time);
    // Root offset at a clip time in [0, length]; zero without root motion.
    Vector3 RootOffset(float clipTime) const;
    // Root movement between two playback times (t1 >= t0), counting whole loops.
    Vector3 RootDelta(float fromTime, float toTime, bool loop) const;

    // Poses the bones under `root` as the clip stands at `time` (wrapped or clamped by the
    // clip's loop flag), without an animator. Missing bones are skipped.
    void SampleOnto(GameObject& root, float time) const;

  private:
    BoneCurve& CurveFor(std::string_view path);
    bool AcceptsTime(float time) const;

    std::string name_;
    float length_;
    bool loop_;
    std::vector<BoneCurve> curves_;
    std::vector<PositionKey> rootMotion_;
    std::vector<AnimationEvent> events_;
};

template <>
struct AssetKind<AnimationClip> {
    static constexpr const char* name = "animation clip";
};

}  // namespace engine
