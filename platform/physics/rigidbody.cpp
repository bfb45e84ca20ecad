/*
 * Ties a component's settings and motion to the Bullet body that simulates it. The public fields
 * hold the settings, while state_ holds the Bullet body, its world and the values used when there
 * is no world. Enabling the component adds it to a world, disabling or destroying it takes it out,
 * and the setters in between store their value and then push it on if a world is there. Forces and
 * torques either build up in pendingForce and pendingTorque or go straight through the velocity
 * setters.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene_file.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass, FieldRange::Above(0.0))
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints)
        .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
        .Field("canSleep", &Rigidbody::canSleep);
}

Rigidbody::Rigidbody() : state_(std::make_unique<detail::BodyState>()) {}

Rigidbody::~Rigidbody() {
    if (state_->world) {
        state_->world->RemoveBody(*this);
    }
}

void Rigidbody::OnEnable() {
    if (detail::WorldState* world = detail::WorldOf(*this)) {
        world->AddBody(*this);
    }
}

void Rigidbody::OnDisable() {
    if (state_->world) {
        state_->world->RemoveBody(*this);
    }
}

bool Rigidbody::inWorld() const {
    return state_->world != nullptr;
}

void Rigidbody::SetMass(float kilograms) {
    if (!std::isfinite(kilograms) || kilograms <= 0.0f) {
        return;
    }
    // AddForce reads the copy in state_, so both are written together; otherwise an impulse right
    // after this call would still divide by the old mass.
    mass = state_->mass = kilograms;
    if (state_->world) {
        state_->world->UpdateMassProperties(*state_);
    }
}

void Rigidbody::SetDrag(float value) {
    if (std::isfinite(value) && value >= 0.0f) {
        drag = value;
        ApplySettings();
    }
}

void Rigidbody::SetAngularDrag(float value) {
    if (std::isfinite(value) && value >= 0.0f) {
        angularDrag = value;
        ApplySettings();
    }
}

void Rigidbody::SetUseGravity(bool value) {
    useGravity = value;
    ApplySettings();
}

void Rigidbody::SetConstraints(RigidbodyConstraints value) {
    constraints = value;
    ApplySettings();
}

// Without a world only the field has changed and there is no body to update yet.
void Rigidbody::ApplySettings() {
    if (state_->world) {
        state_->world->SyncBody(*state_);
    }
}

void Rigidbody::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
    detail::BodyState& body = *state_;
    // With no Bullet body in a world, or no real change, recording the flag is enough and the
    // costly removal below is skipped.
    if (!body.world || body.isKinematic == kinematic) {
        body.isKinematic = kinematic;
        return;
    }
    detail::WorldState& world = *body.world;
    // Bullet picks a body's collision group and its list of moving bodies when the body is added,
    // so the body has to be out of the world while its kind changes.
    world.world.removeRigidBody(body.body.get());
    body.isKinematic = kinematic;
    if (kinematic) {
        body.body->setLinearVelocity(btVector3(0, 0, 0));
        body.body->setAngularVelocity(btVector3(0, 0, 0));
    }
    world.ApplyBodySettings(body);
    world.UpdateMassProperties(body);
    // A kinematic body starts from its transform; velocity is measured from there on.
    body.body->setInterpolationWorldTransform(body.body->getWorldTransform());
    world.world.addRigidBody(body.body.get());
    // Takes the transform's present stamp as seen, since the body has just been set up again.
    body.seenStamp = transform().changeStamp();
}

Vector3 Rigidbody::velocity() const {
    return state_->world ? FromBt(state_->body->getLinearVelocity()) : state_->velocity;
}

void Rigidbody::SetVelocity(const Vector3& value) {
    if (!value.IsFinite()) {
        return;
    }
    // Stored even for a kinematic body or without a world, where Bullet is not told.
    state_->velocity = value;
    if (state_->world && !state_->isKinematic) {
        // Frozen axes keep no velocity, whoever sets it.
        state_->body->setLinearVelocity(ToBt(value) * state_->body->getLinearFactor());
        // Bullet does not move a sleeping body, so a new velocity has no effect until the body is
        // woken.
        state_->body->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    return state_->world ? FromBt(state_->body->getAngularVelocity()) : state_->angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& value) {
    if (!value.IsFinite()) {
        return;
    }
    state_->angularVelocity = value;
    if (state_->world && !state_->isKinematic) {
        state_->body->setAngularVelocity(ToBt(value) * state_->body->getAngularFactor());
        state_->body->activate(true);
    }
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    // Adds the spin's part, angular velocity cross arm: turning at (0, 2, 0) with an arm of (0, 0,
    // 3) adds (6, 0, 0) to the linear velocity.
    return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::centerOfMass() const {
    return state_->centerOfMass;
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    if (!local.IsFinite()) {
        return;
    }
    state_->centerOfMass = local;
    state_->centerOfMassSet = true;
    if (state_->world) {
        state_->world->UpdateMassProperties(*state_);
    }
}

void Rigidbody::ResetCenterOfMass() {
    // Clears only the flag; the stored centre stays readable until mass properties are computed
    // again.
    state_->centerOfMassSet = false;
    if (state_->world) {
        state_->world->UpdateMassProperties(*state_);
    }
}

Vector3 Rigidbody::worldCenterOfMass() const {
    const Transform& t = transform();
    // The object's scale is left out, as the stored centre is in unscaled metres.
    return t.position() + t.rotation() * state_->centerOfMass;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!force.IsFinite()) {
        return;
    }
    detail::BodyState& body = *state_;
    switch (mode) {
        case ForceMode::Force:
            body.pendingForce += force;
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass here cancels the division when the force is integrated, so
            // bodies of different mass gain the same speed.
            body.pendingForce += force * body.mass;
            break;
        case ForceMode::Impulse:
            // An impulse of 10 on a 2 kg body adds 5 metres per second. Going through SetVelocity
            // also applies the frozen axes and wakes the body.
            SetVelocity(velocity() + force / body.mass);
            break;
        case ForceMode::VelocityChange:
            SetVelocity(velocity() + force);
            break;
    }
}

void Rigidbody::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
    AddForce(transform().TransformDirection(localForce), mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                                   ForceMode mode) {
    // Both arguments are checked before either half is applied; a bad point would otherwise leave
    // the push without its torque.
    if (!force.IsFinite() || !worldPoint.IsFinite()) {
        return;
    }
    AddForce(force, mode);
    AddTorque(Vector3::Cross(worldPoint - worldCenterOfMass(), force), mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!torque.IsFinite()) {
        return;
    }
    detail::BodyState& body = *state_;
    if (mode == ForceMode::VelocityChange) {
        SetAngularVelocity(angularVelocity() + torque);
        return;
    }
    if (mode == ForceMode::Force) {
        body.pendingTorque += torque;
        return;
    }
    // The two modes left need the inertia of a simulated body, so they are dropped here. Force and
    // VelocityChange were handled above and are kept even without one.
    if (!body.world || body.isKinematic) {
        return;
    }
    // Already in world axes, like the torque, so the two multiply directly.
    const btMatrix3x3& inverseInertia = body.body->getInvInertiaTensorWorld();
    if (mode == ForceMode::Impulse) {
        SetAngularVelocity(angularVelocity() + FromBt(inverseInertia * ToBt(torque)));
    } else {
        // An angular acceleration: the torque that gives it is the inertia times it.
        body.pendingTorque += FromBt(inverseInertia.inverse() * ToBt(torque));
    }
}

void Rigidbody::AddRelativeTorque(const Vector3& localTorque, ForceMode mode) {
    AddTorque(transform().TransformDirection(localTorque), mode);
}

void Rigidbody::MovePosition(const Vector3& position) {
    if (position.IsFinite()) {
        transform().SetPosition(position);
        if (state_->world) {
            // Moves the Bullet body now instead of at the next fixed step, so queries in between
            // find it at its new place.
            state_->world->SyncBody(*state_);
        }
    }
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
        std::isfinite(rotation.w)) {
        // Scaling to unit length keeps rounding errors in the caller's quaternion out of the pose.
        transform().SetRotation(rotation.normalized());
        if (state_->world) {
            state_->world->SyncBody(*state_);
        }
    }
}

bool Rigidbody::IsSleeping() const {
    return state_->world && state_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    if (state_->world && !state_->isKinematic) {
        state_->body->setLinearVelocity(btVector3(0, 0, 0));
        state_->body->setAngularVelocity(btVector3(0, 0, 0));
        // Bullet ignores this state for a body whose deactivation is disabled; such a body is
        // stopped but stays awake.
        state_->body->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::WakeUp() {
    if (state_->world) {
        state_->body->activate(true);
    }
}

}  // namespace engine
