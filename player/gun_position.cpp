/*
 * Writes both local positions again on each update, so the gun being updated overrides the pose
 * left by another one and changes to the fields take effect at once.
 */
#include "player/gun_position.h"

#include "platform/core/field_codecs.h"

namespace Dravik::GunPosition {

void GunPosition::Describe(engine::TypeBuilder<GunPosition>& type) {
    type.Field("LeftHandTarget", &GunPosition::LeftHandTarget)
        .Field("LeftForeArmTarget", &GunPosition::LeftForeArmTarget)
        .Field("LeftHandposition", &GunPosition::LeftHandposition)
        .Field("LeftForearmPosition", &GunPosition::LeftForearmPosition);
}

void GunPosition::OnUpdate() {
    LeftHandTarget->transform().SetLocalPosition(LeftHandposition);
    LeftForeArmTarget->transform().SetLocalPosition(LeftForearmPosition);
}

}  // namespace Dravik::GunPosition
