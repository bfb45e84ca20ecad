#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/math.h"

namespace engine {

class TransformWatch;

// Frame of reference for Translate and Rotate.
enum class Space { World, Self };

// Position, rotation and scale of a scene object in the hierarchy. Every object has exactly
// one, created with it. World values are cached and refreshed lazily after any change above.
class Transform : public Component {
    SANDBOX_COMPONENT(Transform, Component)

  public:
    // World pose.
    Vector3 position() const;
    void SetPosition(const Vector3& position);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& rotation);
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }  // degrees, [0, 360)
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // World scale without shear: the product of local scales up the hierarchy.
    Vector3 lossyScale() const;

    // Pose relative to the parent.
    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& position);
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& rotation);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees) {
        SetLocalRotation(Quaternion::Euler(degrees));
    }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& scale);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    // Turns the object so that +z points along the direction.
    void SetForward(const Vector3& direction) { SetRotation(Quaternion::LookRotation(direction)); }

    // Local to world and back: points take position, rotation and scale; directions only
    // rotation; vectors rotation and scale.
    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    Vector3 TransformDirection(const Vector3& direction) const;
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    Vector3 TransformVector(const Vector3& vector) const;
    Vector3 InverseTransformVector(const Vector3& vector) const;
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    void Translate(const Vector3& offset, Space space = Space::Self);
    // Rotates by Euler angles (degrees) in the given space.
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
    // Rotates about a world axis through a world point, moving the position too.
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    // Turns +z towards the target point, +y as close to worldUp as possible.
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) {
        LookAt(target.position(), worldUp);
    }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Re-parents; keeps the world pose unless worldPositionStays is false. A parent that lies
    // under this transform is refused.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(children_.size()); }
    // The child at index, or nullptr outside [0, childCount).
    Transform* GetChild(int index) const;
    // A descendant by a '/'-separated path of names, or nullptr.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // True when this transform is `other` or one of its descendants ("lies under").
    bool IsChildOf(const Transform& other) const;
    // Object names from the root down, joined by '/'.
    std::string Path() const;

    // Increases whenever this transform's world pose may have changed (its own or an
    // ancestor's write). Systems compare it with the stamp they last saw.
    uint64_t changeStamp() const;
    // Increases whenever any transform gains, loses or changes its parent: systems that cache
    // what lies above an object check it before trusting their cache.
    static uint64_t hierarchyVersion();

    ~Transform() override;

  private:
    friend class GameObject;
    friend class Scene;
    friend class TransformWatch;
    void MarkWorldDirty();
    void MarkDescendantDirty();
    void NoteMoved();
    void RefreshWorld() const;
    void DetachFromParent();

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint64_t localStamp_ = 0;

    mutable bool worldDirty_ = true;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_ = Vector3::one();

    // A watched transform is noted in its watch's moved list when it turns dirty; it is
    // never dirty while not noted, since the watch refreshes what it hands out, so a dirty
    // ancestor's early stop in MarkWorldDirty loses no note.
    TransformWatch* watch_ = nullptr;
    uint32_t watchKey_ = 0;
    bool moveNoted_ = false;
};

// Notes which of the transforms it watches have moved: a setter of theirs, a move of an
// ancestor or re-parenting may have changed their world pose. For systems that mirror poses
// elsewhere (the physics world), so that they visit only what moved. A transform has one
// watch at a time.
class TransformWatch {
  public:
    TransformWatch() = default;
    TransformWatch(const TransformWatch&) = delete;
    TransformWatch& operator=(const TransformWatch&) = delete;
    ~TransformWatch();

    // Starts watching a transform (or goes on) and returns its key, a small index reused
    // once unwatched. Another watch's hold on it is taken over.
    uint32_t Watch(Transform& transform);
    // Ends the watch on the key's transform; a transform gone meanwhile is let go quietly.
    void Unwatch(uint32_t key);
    // The keys of the watched transforms moved since the last call, each once, in the order
    // they first moved; valid until the next call.
    const std::vector<uint32_t>& TakeMoved();

  private:
    friend class Transform;
    void Note(Transform& transform);
    void Forget(Transform& transform);  // its transform is going away

    std::vector<Transform*> byKey_;  // nullptr for a free key or a forgotten transform
    std::vector<uint32_t> freeKeys_;
    std::vector<Transform*> moved_;
    std::vector<uint32_t> taken_;
};

}  // namespace engine
