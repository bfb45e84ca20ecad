#include "platform/physics/character_controller.h"

#include "platform/core/scene_file.h"
#include "platform/physics/physics_internal.h"

namespace engine {

void CharacterController::Describe(TypeBuilder<CharacterController>& t) {
    t.Field("radius", &CharacterController::radius)
        .Field("height", &CharacterController::height)
        .Field("stepOffset", &CharacterController::stepOffset)
        .Field("slopeLimit", &CharacterController::slopeLimit)
        .Field("skinWidth", &CharacterController::skinWidth)
        .Field("minMoveDistance", &CharacterController::minMoveDistance);
}

CollisionFlags CharacterController::Move(const Vector3&) {
    return CollisionFlags::None;
}
void CharacterController::SetRadius(float) {}
void CharacterController::SetHeight(float) {}
void CharacterController::SetStepOffset(float) {}
void CharacterController::SetSlopeLimit(float) {}
void CharacterController::AppendLocalTriangles(std::vector<Vector3>&,
                                               std::vector<uint32_t>&) const {}

}  // namespace engine
