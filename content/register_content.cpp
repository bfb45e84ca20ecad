/*
 * Fills the asset libraries by calling each content module in turn; the animation half can also
 * run alone, without rendering sounds.
 */
#include "content/register_content.h"

#include "content/figure_outfit.h"
#include "content/hud_icons.h"
#include "content/humanoid_animation.h"
#include "content/sounds.h"
#include "content/vehicle_animation.h"
#include "platform/core/assets.h"

namespace content {

void RegisterAnimationAssets() {
    HumanoidAnimation::Controller();
    HumanoidAnimation::AimPose();
    engine::AssetLibrary<engine::AnimatorController>::Add("Car Door",
                                                          VehicleAnimation::CarDoorController());
    // The first call adds its controller to the library itself, so the result is dropped.
    VehicleAnimation::BikeRiderController();
    RegisterFigureComponents();
}

void RegisterContent() {
    RegisterAnimationAssets();
    Sounds::RegisterSounds();
    RegisterHudIcons();
}

}  // namespace content
