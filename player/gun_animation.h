#pragma once
#include <memory>

#include "platform/animation/animator_controller.h"

namespace Dravik::Shooting {

// The gun rig's animator controller, registered as "Gun": a held pose ("Idle") and a looping
// recoil ("Fire", the pivot kicked 4 cm back and up for 0.06 s of each 0.12 s) entered while
// the bool "shoot" is set. Animates the animated object itself (the gun pivot).
std::shared_ptr<engine::AnimatorController> GunController();

}  // namespace Dravik::Shooting
