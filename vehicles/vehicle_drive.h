#pragma once
#include "platform/core/core.h"
#include "platform/math/math.h"

namespace engine {
class AudioSource;
}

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

// Whether the tyres squeal and mark the road this frame: sliding sideways beyond kSkidSlip or
// braking, and moving faster than kSkidMinSpeed.
bool SkidEffectsShown(float sidewaysSlip, bool brake, float speed);

// Activates or deactivates an optional object; an absent one is skipped.
void SetActiveIfPresent(const engine::Handle<engine::GameObject>& object, bool active);

// Engine sound while driving: the running sound at full volume instead of the idle one.
void ShowRunningEngine(engine::AudioSource& running, engine::GameObject& idleObject,
                       engine::GameObject& runningObject);
// Engine sound while coasting: the idle sound, the running one silent at pitch 1.
void ShowIdleEngine(engine::AudioSource& running, engine::GameObject& idleObject,
                    engine::GameObject& runningObject);

}  // namespace Dravik::VehicleDrive
