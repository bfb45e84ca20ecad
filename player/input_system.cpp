/*
 * Repeats the initial values from the member declarations, so a member added or changed there
 * needs the same value here.
 */
#include "player/input_system.h"

namespace Dravik::InputSystem {

void InputSystem::ResetToInitialValues() {
    HorizontalInput = 0.0f;
    Accelerator = 0.0f;
    Brake = false;
    CarEnter = true;
    CinematicView = false;
    GunHold = false;
    Aim = false;
    Holster = true;
    Punch = false;
    JoyStickAngle = 0.0f;
    Jump = false;
    Shoot = false;
    Damage = 25.0f;
    WeaponWheelOpen = false;
    PunchHim = false;
    PunchCount = 0;
}

}  // namespace Dravik::InputSystem
