/*
 * Turns a CharacterJoint's settings into a Bullet constraint and keeps that constraint in step
 * with the two bodies it links. Enabling puts the joint's state on the world's list; RefreshJoints
 * walks that list, building a constraint where both bodies are in the world and dropping it where
 * they no longer are or have been swapped. The list and Bullet hold plain pointers while the joint
 * owns the state and the constraint, so RemoveJoint has to run before either is freed.
 */
#include "platform/physics/joint.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene_file.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_internal.h"

namespace engine {

void CharacterJoint::Describe(TypeBuilder<CharacterJoint>& t) {
    t.Field("connectedBody", &CharacterJoint::connectedBody)
        .Field("anchor", &CharacterJoint::anchor)
        .Field("axis", &CharacterJoint::axis)
        .Field("swingAxis", &CharacterJoint::swingAxis)
        .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
        .Field("highTwistLimit", &CharacterJoint::highTwistLimit)
        .Field("swing1Limit", &CharacterJoint::swing1Limit)
        .Field("swing2Limit", &CharacterJoint::swing2Limit)
        .Field("enableCollision", &CharacterJoint::enableCollision);
}

CharacterJoint::CharacterJoint() : state_(std::make_unique<detail::JointState>()) {}

// Covers a joint destroyed while still listed; after RemoveJoint the world pointer is null and
// nothing is left to do.
CharacterJoint::~CharacterJoint() {
    if (state_->world) {
        state_->world->RemoveJoint(*this);
    }
}

bool CharacterJoint::connected() const {
    return state_->constraint != nullptr;
}

void CharacterJoint::OnEnable() {
    if (detail::WorldState* world = detail::WorldOf(*this)) {
        world->AddJoint(*this);
    }
}

void CharacterJoint::OnDisable() {
    if (state_->world) {
        state_->world->RemoveJoint(*this);
    }
}

namespace detail {
namespace {

// Non-finite input becomes 0 first, because std::clamp would let NaN through. For example, 120
// with the range 0 to 89 gives 89 degrees, about 1.553 radians.
float Radians(float degrees, float low, float high) {
    return std::clamp(std::isfinite(degrees) ? degrees : 0.0f, low, high) * Mathf::Deg2Rad;
}

// The joint frame in the object's local space: x along the twist axis, y the swing axis
// made perpendicular to it.
btMatrix3x3 JointBasis(const CharacterJoint& joint) {
    Vector3 twist = joint.axis.IsFinite() ? joint.axis.normalized() : Vector3::zero();
    if (twist == Vector3::zero()) {
        twist = Vector3::right();
    }
    Vector3 swing = joint.swingAxis.IsFinite() ? joint.swingAxis : Vector3::up();
    // Removes the part of swing that lies along twist: with twist (1,0,0) and swing (1,1,0) the
    // dot product is 1, which leaves (0,1,0).
    swing = (swing - twist * Vector3::Dot(swing, twist)).normalized();
    // Zero here means the swing axis was zero or parallel to the twist. Up replaces it unless the
    // twist is itself near vertical, where forward still leaves something to normalize.
    if (swing == Vector3::zero()) {
        swing = std::fabs(twist.y) < 0.9f ? Vector3::up() : Vector3::forward();
        swing = (swing - twist * Vector3::Dot(swing, twist)).normalized();
    }
    const Vector3 third = Vector3::Cross(twist, swing);
    // btMatrix3x3 takes its elements row by row, so the three axes become the columns.
    return btMatrix3x3(twist.x, swing.x, third.x, twist.y, swing.y, third.y, twist.z, swing.z,
                       third.z);
}

std::unique_ptr<btTypedConstraint> BuildConstraint(const CharacterJoint& joint, BodyState& a,
                                                   BodyState& b) {
    const Transform& t = joint.transform();
    const Vector3 pivot =
        t.TransformPoint(joint.anchor.IsFinite() ? joint.anchor : Vector3::zero());
    const btTransform jointWorld(btMatrix3x3(ToBt(t.rotation())) * JointBasis(joint), ToBt(pivot));
    // Both frames are the same world pose seen from each body, so the pose at build time is the
    // joint's zero angle and the limits count from there.
    const btTransform frameA = a.body->getWorldTransform().inverse() * jointWorld;
    const btTransform frameB = b.body->getWorldTransform().inverse() * jointWorld;
    auto constraint =
        std::make_unique<btGeneric6DofSpring2Constraint>(*a.body, *b.body, frameA, frameB, RO_XYZ);
    // Equal lower and upper limits lock all linear movement, which pins the bodies together at the
    // pivot.
    constraint->setLinearLowerLimit(btVector3(0, 0, 0));
    constraint->setLinearUpperLimit(btVector3(0, 0, 0));
    // The middle axis of an XYZ order must stay within a quarter turn.
    const float swing1 = Radians(joint.swing1Limit, 0.0f, 89.0f);
    const float swing2 = Radians(joint.swing2Limit, 0.0f, 180.0f);
    constraint->setAngularLowerLimit(
        btVector3(Radians(joint.lowTwistLimit, -180.0f, 0.0f), -swing1, -swing2));
    constraint->setAngularUpperLimit(
        btVector3(Radians(joint.highTwistLimit, 0.0f, 180.0f), swing1, swing2));
    return constraint;
}

}  // namespace

void WorldState::AddJoint(CharacterJoint& joint) {
    JointState& state = *joint.state_;
    if (state.world) {
        return;
    }
    state.owner = &joint;
    state.world = this;
    joints.push_back(&state);
    // Connects the joint at once if both bodies are ready; otherwise it stays listed for a later
    // refresh.
    RefreshJoints();
}

void WorldState::RemoveJoint(CharacterJoint& joint) {
    JointState& state = *joint.state_;
    if (state.world != this) {
        return;
    }
    if (state.constraint) {
        world.removeConstraint(state.constraint.get());
        state.constraint.reset();
    }
    std::erase(joints, &state);
    state.world = nullptr;
}

// Drops each constraint that touches the body, then lets the refresh rebuild those whose bodies
// are still ready, using current poses and limits.
void WorldState::ResetJointsOf(const BodyState& body) {
    for (JointState* state : joints) {
        if (!state->constraint) {
            continue;
        }
        const btRigidBody* a = &state->constraint->getRigidBodyA();
        const btRigidBody* b = &state->constraint->getRigidBodyB();
        if (a == body.body.get() || b == body.body.get()) {
            world.removeConstraint(state->constraint.get());
            state->constraint.reset();
        }
    }
    RefreshJoints();
}

void WorldState::RefreshJoints() {
    for (JointState* state : joints) {
        CharacterJoint& joint = *state->owner;
        const uint64_t components = joint.gameObject().componentsVersion();
        if (state->ownBodySeen != components) {
            state->ownBodySeen = components;
            state->ownBody = joint.GetComponent<Rigidbody>();
        }
        Rigidbody* own = state->ownBody;
        Rigidbody* other = joint.connectedBody.get();
        const bool ready = own && other && own != other && StateOf(*own).world == this &&
                           StateOf(*other).world == this;
        // Only a change of body counts as rewiring, so editing a limit or the anchor leaves a live
        // constraint as it is.
        const bool rewired = state->constraint && (state->own != own || state->other != other);
        if (state->constraint && (!ready || rewired)) {
            world.removeConstraint(state->constraint.get());
            state->constraint.reset();
        }
        if (!state->constraint && ready) {
            state->constraint = BuildConstraint(joint, StateOf(*own), StateOf(*other));
            state->own = own;
            state->other = other;
            // Bullet's flag turns collisions between the linked bodies off, hence the negation.
            world.addConstraint(state->constraint.get(), !joint.enableCollision);
        }
    }
}

}  // namespace detail
}  // namespace engine
