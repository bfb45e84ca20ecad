#pragma once
#include <cstdint>

namespace Dravik::InputSystem {

// The process-wide record of what the player asks for right now. The control panel writes it
// from the on-screen buttons; the on-foot controller, the cameras, the weapons and the vehicle
// controllers read it every frame. Members live for the whole process and are not reset when
// a scene reloads (ResetToInitialValues exists for tests and a fresh start).
class InputSystem {
  public:
    InputSystem() = delete;

    // Steering, -1 (left), 0 or +1 (right); written only while CarEnter is set.
    static inline float HorizontalInput = 0.0f;
    // Throttle, -1 (reverse), 0 or +1; written only while CarEnter is set.
    static inline float Accelerator = 0.0f;
    static inline bool Brake = false;
    // Starts true so the vehicle handlers work before the first entry.
    static inline bool CarEnter = true;
    static inline bool CinematicView = false;

    // Stance flags: at most one of GunHold, Aim and Punch is in force.
    static inline bool GunHold = false;
    static inline bool Aim = false;
    static inline bool Holster = true;
    static inline bool Punch = false;

    // Degrees in [-180, 180]: the joystick thumb's direction relative to its up.
    static inline float JoyStickAngle = 0.0f;
    static inline bool Jump = false;
    static inline bool Shoot = false;
    // Health taken per bullet hit, >= 0.
    static inline float Damage = 25.0f;
    static inline bool WeaponWheelOpen = false;
    // Set while a punch animation plays; the character stands still.
    static inline bool PunchHim = false;
    // Finished punches; its parity chooses the next punch animation.
    static inline int32_t PunchCount = 0;

    // `count` + 1 in 32-bit two's complement: INT32_MAX is followed by INT32_MIN, so the
    // parity keeps alternating however long the game runs, and nothing overflows.
    static int32_t NextPunchCount(int32_t count) {
        return static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
    }

    // Every member back to its initial value.
    static void ResetToInitialValues();
};

}  // namespace Dravik::InputSystem
