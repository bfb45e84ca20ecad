#pragma once
#include <memory>

#include "platform/core/component.h"
#include "platform/core/field_names.h"
#include "platform/core/reflection.h"
#include "platform/math/math.h"

namespace engine {

class Rigidbody;
namespace detail {
struct JointState;
struct WorldState;
}  // namespace detail

// A ball joint with twist and swing limits between the rigid body on this object and
// `connectedBody` (a ragdoll bone and its parent bone). The joint sits at `anchor` in this
// object's local space; it twists about `axis` and swings about `swingAxis` and about the
// axis perpendicular to both. It is built, from the poses of that moment, as soon as both
// bodies are in the world (checked at each fixed step, so `connectedBody` may be set after
// the enable call) and removed when either leaves. Limits are read when it is built.
class CharacterJoint : public Component {
    SANDBOX_COMPONENT(CharacterJoint, Component)

  public:
    Handle<Rigidbody> connectedBody;
    Vector3 anchor;                     // metres, local
    Vector3 axis = Vector3::right();    // twist axis, local, non-zero
    Vector3 swingAxis = Vector3::up();  // local, non-zero, not parallel to axis
    float lowTwistLimit = -20.0f;       // degrees, [-180, 0]
    float highTwistLimit = 70.0f;       // degrees, [0, 180]
    float swing1Limit = 40.0f;          // degrees about swingAxis, [0, 180]
    float swing2Limit = 40.0f;          // degrees about the third axis, [0, 180]
    bool enableCollision = false;       // whether the two bodies collide with each other

    static void Describe(TypeBuilder<CharacterJoint>& t);

    CharacterJoint();
    ~CharacterJoint() override;

    // Whether the joint currently connects the two bodies in the world.
    bool connected() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend struct detail::WorldState;
    std::unique_ptr<detail::JointState> state_;
};

}  // namespace engine
