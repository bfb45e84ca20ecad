/*
 * Turns the shared static input of InputSystem into wheel torques, steering, sounds and effects
 * once per frame. The sign of the accelerator picks one of three branches, Throttle, Coast or
 * Reverse, and then ApplyBrake and Steer run whichever was taken. The order counts, because the
 * branches and ApplyBrake write the same rear brake torque and the last write stands. The ground
 * contact is refreshed first, since the skid effects read it.
 */
#include "vehicles/bike_controller.h"

#include <cstdio>

#include "platform/audio/audio_source.h"
#include "platform/core/field_codecs.h"
#include "player/input_system.h"
#include "vehicles/vehicle_drive.h"

namespace Dravik::BikeController {

using engine::Quaternion;
using engine::Vector3;
using Input = Dravik::InputSystem::InputSystem;
using VehicleDrive::SetActiveIfPresent;

namespace {
// The throttle as the engine log shows it: "1", "0", "-1".
std::string ThrottleText(float accelerator) {
    char text[32];
    // With %g a float takes at most six significant digits, so even a text like -1.17549e-38 fits
    // the buffer with room to spare.
    std::snprintf(text, sizeof text, "%g", accelerator);
    return text;
}
}  // namespace

void BikeController::Describe(engine::TypeBuilder<BikeController>& t) {
    t.Field("CarBody", &BikeController::CarBody)
        .Field("COM", &BikeController::COM)
        .Field("AudioIdleGameObject", &BikeController::AudioIdleGameObject)
        .Field("AudioRunningGameObject", &BikeController::AudioRunningGameObject)
        .Field("AudioDriftSound", &BikeController::AudioDriftSound)
        .Field("RearLeftDriftRenderer", &BikeController::RearLeftDriftRenderer)
        .Field("RearRightDriftRenderer", &BikeController::RearRightDriftRenderer)
        .Field("LeftBreakLight", &BikeController::LeftBreakLight)
        .Field("RightBreakRight", &BikeController::RightBreakRight)
        .Field("FrontLeftWheelCollider", &BikeController::FrontLeftWheelCollider)
        .Field("RearLeftWheelCollider", &BikeController::RearLeftWheelCollider)
        .Field("FrontLeftWheel", &BikeController::FrontLeftWheel)
        .Field("RearLeftWheel", &BikeController::RearLeftWheel)
        .Field("RunningAudioSource", &BikeController::RunningAudioSource)
        .Field("AccelerationTorque", &BikeController::AccelerationTorque)
        .Field("BrakeTorque", &BikeController::BrakeTorque)
        .Field("SteeringAngle", &BikeController::SteeringAngle)
        .Field("OpposingVelocity", &BikeController::OpposingVelocity)
        .Field("FirstGearPitch", &BikeController::FirstGearPitch)
        .Field("SecondGearPitch", &BikeController::SecondGearPitch)
        .Field("ThirdGearPitch", &BikeController::ThirdGearPitch)
        .Field("FourthGearPitch", &BikeController::FourthGearPitch)
        .Field("MaxGearShiftingSpeed", &BikeController::MaxGearShiftingSpeed);
}

void BikeController::OnStart() {
    // Without a marker the body keeps the centre of mass it already has. The marker's position is
    // taken relative to its own parent.
    if (COM) {
        CarBody->SetCenterOfMass(COM->transform().localPosition());
    }
}

void BikeController::OnUpdate() {
    // Off the ground the contact is reset, so that ShowSkidEffects does not judge the slip left by
    // an earlier contact.
    if (!RearLeftWheelCollider->GetGroundHit(hit)) {
        hit = engine::WheelHit{};
    }
    ReleaseOnInput();
    const float travelAngle =
        VehicleDrive::TravelAngle(CarBody->velocity(), transform().position());
    ShowSkidEffects();
    engine::Log::Info(ThrottleText(Input::Accelerator));
    // The three tests exclude each other, and coasting needs an input of exactly 0: even 0.01
    // counts as full throttle, because the branches use only the sign.
    if (Input::Accelerator > 0.0f) {
        Throttle();
    }
    if (Input::Accelerator == 0.0f) {
        Coast();
    }
    if (Input::Accelerator < 0.0f) {
        Reverse(travelAngle);
    }
    // Must follow the branches above, which also write the rear brake torque. Run earlier, a held
    // brake would be cleared again by Throttle or Reverse.
    ApplyBrake();
    Steer();
    UpdateSingleWheel(*RearLeftWheelCollider, *RearLeftWheel);
    UpdateSingleWheel(*FrontLeftWheelCollider, *FrontLeftWheel);
}

float BikeController::Speed() const {
    // A length, so it is never negative and does not tell forward from backward. Sideways and
    // falling motion count too.
    return CarBody->velocity().magnitude();
}

void BikeController::ReleaseOnInput() {
    // The brake alone does not free the body. Once freed it stays free as far as this class goes,
    // since the constraints are not set again here.
    if (Input::Accelerator != 0.0f || Input::HorizontalInput != 0.0f) {
        CarBody->SetConstraints(engine::RigidbodyConstraints::None);
    }
}

void BikeController::ShowSkidEffects() {
    const bool show = VehicleDrive::SkidEffectsShown(hit.sidewaysSlip, Input::Brake, Speed());
    AudioDriftSound->SetActive(show);
    SetActiveIfPresent(RearLeftDriftRenderer, show);
    SetActiveIfPresent(RearRightDriftRenderer, show);
}

void BikeController::ShowRunningEngine() {
    VehicleDrive::ShowRunningEngine(*RunningAudioSource, *AudioIdleGameObject,
                                    *AudioRunningGameObject);
}

void BikeController::Throttle() {
    ShowRunningEngine();
    const VehicleDrive::GearPitchRates rates{FirstGearPitch, SecondGearPitch, ThirdGearPitch,
                                             FourthGearPitch, MaxGearShiftingSpeed};
    engine::AudioSource& engineSound = *RunningAudioSource;
    // The new pitch is computed from the current one and the frame time, so it climbs over many
    // frames instead of jumping to its target.
    engineSound.SetPitch(
        VehicleDrive::ThrottlePitch(engineSound.pitch, Speed(), engine::Time::deltaTime(), rates));
    // A limiter in place of a hard cap: at 25 m/s the default OpposingVelocity of 10000 pushes
    // backward with 10000 newtons, while at exactly 24 m/s nothing is added.
    if (Speed() > VehicleDrive::kTopBandSpeed) {
        CarBody->AddForce(CarBody->transform().forward() * -OpposingVelocity);
    }
    // Coast leaves a brake torque on the front wheel and ApplyBrake writes only the rear one, so
    // without this line the front wheel would stay braked under power.
    FrontLeftWheelCollider->SetBrakeTorque(0.0f);
    RearLeftWheelCollider->SetBrakeTorque(0.0f);
    FrontLeftWheelCollider->SetMotorTorque(AccelerationTorque);
}

void BikeController::Coast() {
    VehicleDrive::ShowIdleEngine(*RunningAudioSource, *AudioIdleGameObject,
                                 *AudioRunningGameObject);
    // Clears the drive torque that Throttle or Reverse left on the front wheel.
    FrontLeftWheelCollider->SetMotorTorque(0.0f);
    // With the default BrakeTorque of 3e30 this is 3e33.
    FrontLeftWheelCollider->SetBrakeTorque(BrakeTorque * 1000.0f);
    RearLeftWheelCollider->SetBrakeTorque(BrakeTorque * 1000.0f);
}

void BikeController::Reverse(float travelAngle) {
    // The angle decides only whether the running sound is switched on. The reverse torque below is
    // applied at any angle.
    if (travelAngle > 90.0f && travelAngle <= 180.0f) {
        ShowRunningEngine();
    }
    if (Speed() > VehicleDrive::kTopBandSpeed) {
        // The signs of the push and the motor torque are the opposite of those in Throttle, and
        // the engine pitch is left as it is.
        CarBody->AddForce(CarBody->transform().forward() * OpposingVelocity);
    }
    FrontLeftWheelCollider->SetBrakeTorque(0.0f);
    RearLeftWheelCollider->SetBrakeTorque(0.0f);
    FrontLeftWheelCollider->SetMotorTorque(-AccelerationTorque);
}

void BikeController::ApplyBrake() {
    if (Input::Brake) {
        SetActiveIfPresent(LeftBreakLight, true);
        SetActiveIfPresent(RightBreakRight, true);
        // The default 3e30 becomes 3e35 here, still within the float limit of about 3.4e38. A base
        // above roughly 3.4e33 would overflow to infinity.
        RearLeftWheelCollider->SetBrakeTorque(BrakeTorque * 100000.0f);
        return;
    }
    // Replaces what the throttle branch wrote, so with the brake released the rear wheel ends each
    // frame unbraked.
    RearLeftWheelCollider->SetBrakeTorque(0.0f);
    SetActiveIfPresent(LeftBreakLight, false);
    SetActiveIfPresent(RightBreakRight, false);
}

void BikeController::Steer() {
    // Steering is all or nothing: an input of 0.1 gives the same full SteeringAngle as 1.
    if (Input::HorizontalInput > 0.0f) {
        FrontLeftWheelCollider->SetSteerAngle(SteeringAngle);
    } else if (Input::HorizontalInput < 0.0f) {
        FrontLeftWheelCollider->SetSteerAngle(-SteeringAngle);
    } else {
        FrontLeftWheelCollider->SetSteerAngle(0.0f);
        // Keeping only the yaw preserves the heading while pitch and roll go back to zero. At a
        // frame time of 0.02 s the factor is 0.02 x 10 = 0.2, so a fifth of the remaining tilt
        // goes in that frame.
        const float yaw = transform().eulerAngles().y;
        transform().SetRotation(Quaternion::Lerp(transform().rotation(),
                                                 Quaternion::Euler(0.0f, yaw, 0.0f),
                                                 engine::Time::deltaTime() * kRightingRate));
    }
}

void BikeController::UpdateSingleWheel(engine::WheelCollider& wheelcollider,
                                       engine::Transform& wheelTraansform) {
    Vector3 position;
    Quaternion rotation;
    wheelcollider.GetWorldPose(position, rotation);
    wheelTraansform.SetPositionAndRotation(position, rotation);
}

}  // namespace Dravik::BikeController
