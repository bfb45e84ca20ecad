#pragma once
#include "platform/math/math.h"

namespace Dravik::VehicleDrive {

// Approach rates (per second) of the running-engine pitch in the four speed bands, and the
// pitch every band approaches. Shared by the car and the bike controllers.
struct GearPitchRates {
    float first = 0.25f;
    float second = 0.5f;
    float third = 1.0f;
    float fourth = 1.25f;
    float maxPitch = 2.0f;
};

// The running-engine pitch after one throttle frame at `speed` (metres per second, >= 0) over
// `deltaTime` seconds. Bands are tested one after the other with strict limits: (4, 10),
// (10, 19) resetting to 1 below 10.3, (18, 24) resetting to 1 below 18.3, and above 24; bands
// 2 and 3 both run between 18 and 19. At or below 4 and at exactly 10 or 24 the pitch stays.
float ThrottlePitch(float pitch, float speed, float deltaTime, const GearPitchRates& rates);

// Above this speed (metres per second) the engine pushes back against the motion.
constexpr float kTopBandSpeed = 24.0f;

// Degrees between the body's velocity and the direction from the world origin to the vehicle's
// position (not the vehicle's facing); 0 when either is zero.
float TravelAngle(const engine::Vector3& velocity, const engine::Vector3& position);

// Slip (radians) above which the tyres squeal and leave skid marks.
constexpr float kSkidSlip = 0.65f;
// Below or at this speed (metres per second) skid effects are hidden.
constexpr float kSkidMinSpeed = 0.5f;

}  // namespace Dravik::VehicleDrive
