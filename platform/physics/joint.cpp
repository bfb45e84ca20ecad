#include "platform/physics/joint.h"

#include "platform/core/scene_file.h"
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
CharacterJoint::~CharacterJoint() = default;
bool CharacterJoint::connected() const {
    return false;
}
void CharacterJoint::OnEnable() {}
void CharacterJoint::OnDisable() {}

namespace detail {
void WorldState::AddJoint(CharacterJoint&) {}
void WorldState::RemoveJoint(CharacterJoint&) {}
void WorldState::RefreshJoints() {}
}  // namespace detail

}  // namespace engine
