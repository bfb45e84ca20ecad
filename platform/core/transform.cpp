/*
 * Keeps each object's pose local to its parent and works out the world pose only when it is read.
 * Setters store local values and mark the transform and its descendants dirty; RefreshWorld
 * recomputes on demand, ancestors first. This rests on one rule: everything below a dirty
 * transform is dirty too, so marking can stop at the first dirty one it meets. TransformWatch uses
 * the same marking to collect which watched transforms moved, and refreshes them when it hands out
 * their keys so that the next move reaches them again.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace engine {
namespace {
// Shared by all transforms, so a later change anywhere has a higher stamp than an earlier one.
uint64_t nextStamp = 1;
uint64_t hierarchyChanges = 0;

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const Quaternion& q) {
    // The length test also refuses a quaternion too close to zero to be normalized.
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-12f;
}

// A non-finite pose would poison every descendant and every system that reads it: refuse it.
template <class V>
bool Accept(const V& value, const char* what, const Transform& transform) {
    if (Finite(value)) {
        return true;
    }
    Log::Error(std::string("ignored a non-finite ") + what + " for \"" + transform.Path() + "\"");
    return false;
}

// Undoes a component-wise scale. An axis scaled to 0 has no inverse, so it gives 0 rather than
// infinity or NaN.
Vector3 SafeDivide(const Vector3& v, const Vector3& by) {
    auto divide = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return Vector3(divide(v.x, by.x), divide(v.y, by.y), divide(v.z, by.z));
}
}  // namespace

// The watch holds plain pointers, which must not outlive the transform.
Transform::~Transform() {
    if (watch_) {
        watch_->Forget(*this);
    }
}

void Transform::NoteMoved() {
    if (watch_ && !moveNoted_) {
        watch_->Note(*this);
    }
}

// For a change to this transform's own local values or parent. The stamp and the note come before
// the early return, because a change to an already dirty transform still has to count.
void Transform::MarkWorldDirty() {
    localStamp_ = nextStamp++;
    NoteMoved();
    if (worldDirty_) {
        // Descendants of a dirty transform are dirty already.
        return;
    }
    worldDirty_ = true;
    for (Transform* child : children_) {
        child->MarkDescendantDirty();
    }
}

// For a change further up. The local stamp stays, as changeStamp looks at the ancestors itself.
void Transform::MarkDescendantDirty() {
    if (worldDirty_) {
        return;
    }
    worldDirty_ = true;
    NoteMoved();
    for (Transform* child : children_) {
        child->MarkDescendantDirty();
    }
}

void Transform::RefreshWorld() const {
    if (!worldDirty_) {
        return;
    }
    if (parent_) {
        // The parent must be current first, as its world values go into these. Without rotation, a
        // parent at x 10 with scale 2 and a local x of 2 give 10 + 2 * 2 = 14.
        parent_->RefreshWorld();
        worldRotation_ = (parent_->worldRotation_ * localRotation_).normalized();
        worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
        worldPosition_ =
            parent_->worldPosition_ +
            parent_->worldRotation_ * Vector3::Scale(parent_->worldScale_, localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    worldDirty_ = false;
}

uint64_t Transform::changeStamp() const {
    // The newest stamp on the way to the root: with an own stamp of 5 and a parent's of 9 the
    // result is 9. The walk up spares each move from stamping all its descendants.
    uint64_t stamp = localStamp_;
    for (const Transform* t = parent_; t; t = t->parent_) {
        stamp = std::max(stamp, t->localStamp_);
    }
    return stamp;
}

Vector3 Transform::position() const {
    RefreshWorld();
    return worldPosition_;
}

void Transform::SetPosition(const Vector3& position) {
    if (!Accept(position, "position", *this)) {
        return;
    }
    if (parent_) {
        parent_->RefreshWorld();
        // The reverse of RefreshWorld: world x 14 under an unrotated parent at 10 with scale 2
        // gives an offset of 4 and a local x of 2.
        const Vector3 offset =
            Quaternion::Inverse(parent_->worldRotation_) * (position - parent_->worldPosition_);
        localPosition_ = SafeDivide(offset, parent_->worldScale_);
    } else {
        localPosition_ = position;
    }
    MarkWorldDirty();
}

Quaternion Transform::rotation() const {
    RefreshWorld();
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& rotation) {
    if (!Accept(rotation, "rotation", *this)) {
        return;
    }
    if (parent_) {
        parent_->RefreshWorld();
        localRotation_ = (Quaternion::Inverse(parent_->worldRotation_) * rotation).normalized();
    } else {
        localRotation_ = rotation.normalized();
    }
    MarkWorldDirty();
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetRotation(rotation);
    SetPosition(position);
}

Vector3 Transform::lossyScale() const {
    RefreshWorld();
    return worldScale_;
}

void Transform::SetLocalPosition(const Vector3& position) {
    if (!Accept(position, "local position", *this)) {
        return;
    }
    localPosition_ = position;
    MarkWorldDirty();
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
    if (!Accept(rotation, "local rotation", *this)) {
        return;
    }
    localRotation_ = rotation.normalized();
    MarkWorldDirty();
}

void Transform::SetLocalScale(const Vector3& scale) {
    if (!Accept(scale, "local scale", *this)) {
        return;
    }
    localScale_ = scale;
    MarkWorldDirty();
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
    RefreshWorld();
    return worldPosition_ + worldRotation_ * Vector3::Scale(worldScale_, point);
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    RefreshWorld();
    // Undoes translation, then rotation, then scale, the opposite order to TransformPoint.
    return SafeDivide(Quaternion::Inverse(worldRotation_) * (point - worldPosition_), worldScale_);
}

Vector3 Transform::TransformDirection(const Vector3& direction) const {
    return rotation() * direction;
}

Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return Quaternion::Inverse(rotation()) * direction;
}

Vector3 Transform::TransformVector(const Vector3& vector) const {
    RefreshWorld();
    return worldRotation_ * Vector3::Scale(worldScale_, vector);
}

Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
    RefreshWorld();
    return SafeDivide(Quaternion::Inverse(worldRotation_) * vector, worldScale_);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    RefreshWorld();
    return Matrix4x4::TRS(worldPosition_, worldRotation_, worldScale_);
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    return localToWorldMatrix().inverse();
}

void Transform::Translate(const Vector3& offset, Space space) {
    // Self turns the offset by the rotation alone, so the distance moved does not depend on the
    // scale.
    SetPosition(position() + (space == Space::Self ? TransformDirection(offset) : offset));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    const Quaternion turn = Quaternion::Euler(eulerDegrees);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes, on the left about the
        // world's.
        SetLocalRotation(localRotation_ * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
    const Vector3 worldAxis = space == Space::Self ? TransformDirection(axis) : axis;
    SetRotation(Quaternion::AngleAxis(degrees, worldAxis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion turn = Quaternion::AngleAxis(degrees, axis);
    SetPosition(point + turn * (position() - point));
    SetRotation(turn * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    const Vector3 direction = target - position();
    // Closer than about 0.00001 units there is no usable direction, so the rotation stays.
    if (direction.sqrMagnitude() < 1e-10f) {
        return;
    }
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) {
        return true;
    }
    // IsChildOf counts the transform itself, so this refuses both itself and its descendants as
    // parent; a cycle would make the walks up parent_ endless.
    if (parent && parent->IsChildOf(*this)) {
        return false;
    }
    // Read before detaching, while the old parent still determines them.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        ++hierarchyChanges;
    }
    if (worldPositionStays) {
        if (parent_) {
            const Vector3 parentScale = parent_->lossyScale();
            // A world scale of 2 under a parent scale of 4 becomes 0.5 locally.
            localScale_ = SafeDivide(worldScale, parentScale);
        } else {
            localScale_ = worldScale;
        }
        SetRotation(worldRotation);
        SetPosition(worldPosition);
    }
    // Needed when the world pose is not kept: the local values are unchanged, but the new parent
    // gives them another world pose.
    MarkWorldDirty();
    gameObject().RefreshActiveInHierarchy();
    return true;
}

void Transform::DetachFromParent() {
    if (parent_) {
        std::erase(parent_->children_, this);
        parent_ = nullptr;
        ++hierarchyChanges;
    }
}

uint64_t Transform::hierarchyVersion() {
    return hierarchyChanges;
}

Transform& Transform::root() {
    Transform* top = this;
    while (top->parent_) {
        top = top->parent_;
    }
    return *top;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    // An empty path gives this transform itself; among children of the same name the first is
    // taken.
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* child : at->children_) {
            if (child->gameObject().name() == part) {
                next = child;
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        return 0;
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        return;
    }
    auto& siblings = parent_->children_;
    // Taken out first, so the index counts the remaining siblings: moving A of A, B, C to 2 gives
    // B, C, A, and larger values also end up last.
    std::erase(siblings, this);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

std::string Transform::Path() const {
    std::string path = gameObject().name();
    for (const Transform* t = parent_; t; t = t->parent_) {
        path = t->gameObject().name() + "/" + path;
    }
    return path;
}

// ---- TransformWatch -------------------------------------------------------------------

TransformWatch::~TransformWatch() {
    // Transforms may outlive the watch and must not call into it afterwards.
    for (Transform* transform : byKey_) {
        if (transform) {
            transform->watch_ = nullptr;
            transform->moveNoted_ = false;
        }
    }
}

uint32_t TransformWatch::Watch(Transform& transform) {
    if (transform.watch_ == this) {
        return transform.watchKey_;
    }
    if (transform.watch_) {
        transform.watch_->Forget(transform);
    }
    uint32_t key;
    // A key is an index into byKey_; keys given back by Unwatch are used again before the table
    // grows.
    if (freeKeys_.empty()) {
        key = static_cast<uint32_t>(byKey_.size());
        byKey_.push_back(&transform);
    } else {
        key = freeKeys_.back();
        freeKeys_.pop_back();
        byKey_[key] = &transform;
    }
    transform.watch_ = this;
    transform.watchKey_ = key;
    // Clean now, it needs no note until it next moves.
    transform.RefreshWorld();
    return key;
}

void TransformWatch::Unwatch(uint32_t key) {
    if (key >= byKey_.size()) {
        return;
    }
    if (Transform* transform = byKey_[key]) {
        Forget(*transform);
    }
    // The key returns to use only here. Forget, which also runs when a transform dies, just
    // empties the slot, so the key stays reserved for its holder until then.
    freeKeys_.push_back(key);
}

void TransformWatch::Note(Transform& transform) {
    transform.moveNoted_ = true;
    moved_.push_back(&transform);
}

void TransformWatch::Forget(Transform& transform) {
    if (transform.moveNoted_) {
        std::erase(moved_, &transform);
        transform.moveNoted_ = false;
    }
    byKey_[transform.watchKey_] = nullptr;
    transform.watch_ = nullptr;
}

const std::vector<uint32_t>& TransformWatch::TakeMoved() {
    // The next call refills this list, so the returned reference shows these keys only until then.
    taken_.clear();
    for (Transform* transform : moved_) {
        transform->moveNoted_ = false;
        // Left dirty, the transform would stop the marking on the next move of an ancestor, and
        // that move would go unnoted.
        transform->RefreshWorld();
        taken_.push_back(transform->watchKey_);
    }
    moved_.clear();
    return taken_;
}

}  // namespace engine
