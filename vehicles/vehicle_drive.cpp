/*
 * Computes engine pitch, travel angle and skid visibility from the values passed in, and switches
 * the engine sounds. Nothing is stored between calls, so a pitch that should build up over frames
 * has to be passed back in each time.
 */
#include "vehicles/vehicle_drive.h"

#include <cmath>

#include "platform/audio/audio_source.h"

namespace Dravik::VehicleDrive {

namespace {
// Clamping the fraction to 1 keeps a long frame from overshooting the target. From 1 towards 2 at
// rate 0.25 over 0.02 s, the result is 1.005.
float Approach(float pitch, float target, float rate, float deltaTime) {
    return pitch + (target - pitch) * engine::Mathf::Clamp01(rate * deltaTime);
}
}  // namespace

float ThrottlePitch(float pitch, float speed, float deltaTime, const GearPitchRates& rates) {
    if (speed > 4.0f && speed < 10.0f) {
        pitch = Approach(pitch, rates.maxPitch, rates.first, deltaTime);
    }
    if (speed > 10.0f && speed < 19.0f) {
        // The restart comes before the approach, so with default rates a 0.02 s frame at speed
        // 10.2 returns 1.01, whatever pitch came in.
        if (speed < 10.3f) {
            pitch = 1.0f;
        }
        pitch = Approach(pitch, rates.maxPitch, rates.second, deltaTime);
    }
    if (speed > 18.0f && speed < 24.0f) {
        if (speed < 18.3f) {
            pitch = 1.0f;
        }
        pitch = Approach(pitch, rates.maxPitch, rates.third, deltaTime);
    }
    if (speed > kTopBandSpeed) {
        pitch = Approach(pitch, rates.maxPitch, rates.fourth, deltaTime);
    }
    return pitch;
}

float TravelAngle(const engine::Vector3& velocity, const engine::Vector3& position) {
    return engine::Vector3::Angle(velocity, position.normalized());
}

bool SkidEffectsShown(float sidewaysSlip, bool brake, float speed) {
    return (std::fabs(sidewaysSlip) > kSkidSlip || brake) && speed > kSkidMinSpeed;
}

void SetActiveIfPresent(const engine::Handle<engine::GameObject>& object, bool active) {
    if (object) {
        object->SetActive(active);
    }
}

void ShowRunningEngine(engine::AudioSource& running, engine::GameObject& idleObject,
                       engine::GameObject& runningObject) {
    running.SetVolume(1.0f);
    idleObject.SetActive(false);
    runningObject.SetActive(true);
}

void ShowIdleEngine(engine::AudioSource& running, engine::GameObject& idleObject,
                    engine::GameObject& runningObject) {
    running.SetVolume(0.0f);
    // ShowRunningEngine leaves the pitch alone, so it is reset here.
    running.SetPitch(1.0f);
    idleObject.SetActive(true);
    runningObject.SetActive(false);
}

}  // namespace Dravik::VehicleDrive
