#pragma once
#include <string>
#include <vector>

#include "platform/math/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One point of contact between two colliders, in world space.
struct ContactPoint {
    Vector3 point;
    // Unit normal pointing from the other collider towards this one.
    Vector3 normal;
    // Metres; negative while the shapes overlap.
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a component receives with a contact begin, stay or end. Pointers are valid for the
// duration of the callback; keep a Handle to hold on to any of them.
struct Collision {
    // The other collider of the contact.
    Collider* collider = nullptr;
    // The other collider's rigid body, nullptr when it has none.
    Rigidbody* rigidbody = nullptr;
    // "The object hit": the other rigid body's object when there is one, else the collider's.
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    // Metres per second: the other body's velocity minus this body's, sampled before the
    // solver acted in the step that reported the contact (static colliders count as still).
    Vector3 relativeVelocity;
    // Newton seconds: total impulse the solver applied to this contact in the step.
    Vector3 impulse;
    // The contact points of the step; empty for an end.
    std::vector<ContactPoint> contacts;

    // The tag of the object hit.
    const std::string& tag() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
    // The point at index, which must lie in [0, contactCount).
    const ContactPoint& GetContact(int index) const { return contacts[index]; }
};

}  // namespace engine
