/*
 * Drives a car, or a bike when Bike is set, from the shared static input of InputSystem. Each
 * frame refreshes the rear-left ground contact, runs the branch chosen by the accelerator's sign,
 * then applies brake and steering and finally copies the collider poses to the visible wheels. The
 * branches and ApplyBrake both write the rear brake torque, so their order decides the result. The
 * same flag adds spinning wheels, a leaning body and rider animation, and selects another default
 * tyre curve in OnStart.
 */
#include "vehicles/car_controller.h"

#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/field_codecs.h"
#include "player/input_system.h"
#include "vehicles/car_door.h"
#include "vehicles/vehicle_drive.h"

namespace Dravik::CarController {

using engine::Quaternion;
using engine::Vector3;
using Input = Dravik::InputSystem::InputSystem;
using VehicleDrive::SetActiveIfPresent;

namespace {
// Turns a local rotation towards the given Euler angles; factors above 1 reach them.
void TurnLocalTowards(engine::Transform& transform, const Vector3& euler, float factor) {
    transform.SetLocalRotation(
        Quaternion::Lerp(transform.localRotation(), Quaternion::Euler(euler), factor));
}
}  // namespace

void CarController::Describe(engine::TypeBuilder<CarController>& t) {
    t.Field("Bike", &CarController::Bike)
        .Field("CarBody", &CarController::CarBody)
        .Field("COM", &CarController::COM)
        .Field("AudioIdleGameObject", &CarController::AudioIdleGameObject)
        .Field("AudioRunningGameObject", &CarController::AudioRunningGameObject)
        .Field("AudioDriftSound", &CarController::AudioDriftSound)
        .Field("RearLeftDriftRenderer", &CarController::RearLeftDriftRenderer)
        .Field("RearRightDriftRenderer", &CarController::RearRightDriftRenderer)
        .Field("LeftBreakLight", &CarController::LeftBreakLight)
        .Field("RightBreakRight", &CarController::RightBreakRight)
        .Field("BikeBody", &CarController::BikeBody)
        .Field("BikeWheel1", &CarController::BikeWheel1)
        .Field("BikeWheel2", &CarController::BikeWheel2)
        .Field("Steering", &CarController::Steering)
        .Field("BikeAnimator", &CarController::BikeAnimator)
        .Field("carDoor", &CarController::carDoor)
        .Field("FrontLeftWheelCollider", &CarController::FrontLeftWheelCollider)
        .Field("FrontRightWheelCollider", &CarController::FrontRightWheelCollider)
        .Field("RearLeftWheelCollider", &CarController::RearLeftWheelCollider)
        .Field("RearRightWheelCollider", &CarController::RearRightWheelCollider)
        .Field("DriftingFrictionCurve", &CarController::DriftingFrictionCurve)
        .Field("DefaultFrictionCurve", &CarController::DefaultFrictionCurve)
        .Field("FrontLeftWheel", &CarController::FrontLeftWheel)
        .Field("FrontRightWheel", &CarController::FrontRightWheel)
        .Field("RearLeftWheel", &CarController::RearLeftWheel)
        .Field("RearRightWheel", &CarController::RearRightWheel)
        .Field("RunningAudioSource", &CarController::RunningAudioSource)
        .Field("AccelerationTorque", &CarController::AccelerationTorque)
        .Field("BrakeTorque", &CarController::BrakeTorque)
        .Field("SteeringAngle", &CarController::SteeringAngle)
        .Field("OpposingVelocity", &CarController::OpposingVelocity)
        .Field("FirstGearPitch", &CarController::FirstGearPitch)
        .Field("SecondGearPitch", &CarController::SecondGearPitch)
        .Field("ThirdGearPitch", &CarController::ThirdGearPitch)
        .Field("FourthGearPitch", &CarController::FourthGearPitch)
        .Field("MaxGearShiftingSpeed", &CarController::MaxGearShiftingSpeed);
}

void CarController::OnStart() {
    // The marker is optional, and without it the body's centre of mass is left alone.
    if (COM) {
        CarBody->SetCenterOfMass(COM->transform().localPosition());
    }
    // These assignments replace whatever the scene set for the four values. The stiffness of this
    // curve is not written here, so it keeps its scene value.
    DriftingFrictionCurve.extremumSlip = 0.2f;
    DriftingFrictionCurve.extremumValue = 0.5f;
    DriftingFrictionCurve.asymptoteSlip = 0.5f;
    DriftingFrictionCurve.asymptoteValue = 0.75f;

    // ApplyBrake puts this curve on the rear wheels whenever the brake is up. Its peak value is 1
    // against 0.5 for the drifting curve, so pulling the brake lowers the peak sideways grip.
    DefaultFrictionCurve.stiffness = 1.0f;
    DefaultFrictionCurve.extremumValue = 1.0f;
    // A bike peaks at a smaller slip, 0.1 instead of 0.2, and then falls off over a much longer
    // range, reaching its final value at a slip of 3 instead of 0.5.
    if (Bike) {
        DefaultFrictionCurve.extremumSlip = 0.1f;
        DefaultFrictionCurve.asymptoteSlip = 3.0f;
        DefaultFrictionCurve.asymptoteValue = 0.5f;
    } else {
        DefaultFrictionCurve.extremumSlip = 0.2f;
        DefaultFrictionCurve.asymptoteSlip = 0.5f;
        DefaultFrictionCurve.asymptoteValue = 0.75f;
    }
}

void CarController::OnUpdate() {
    // Only the rear-left wheel is sampled, and its slip stands for the whole vehicle. Without
    // contact the value is reset, so an earlier slip cannot keep the skid effects on.
    if (!RearLeftWheelCollider->GetGroundHit(hit)) {
        hit = engine::WheelHit{};
    }
    const float travelAngle =
        VehicleDrive::TravelAngle(CarBody->velocity(), transform().position());
    ShowSkidEffects();
    if (Input::Accelerator > 0.0f) {
        Throttle();
    }
    // Covers throttle and reverse alike. The Bike test comes first because SpinBikeWheels uses
    // objects that a car need not have.
    if (Bike && Input::Accelerator != 0.0f) {
        SpinBikeWheels();
    }
    if (Input::Accelerator == 0.0f) {
        Coast();
    }
    if (Input::Accelerator < 0.0f) {
        Reverse(travelAngle);
    }
    // Has to come after the throttle branches, since Throttle and Reverse clear the brake torque
    // on all four wheels and would cancel a held brake.
    ApplyBrake();
    Steer();
    // Comes last so that the poses are read after this frame's steering angle has been set.
    UpdateVisibleWheels();
}

float CarController::Speed() const {
    // Counts motion in every direction, including falling, and is never negative, so reversing at
    // 25 m/s passes the same limit as driving forward at 25 m/s.
    return CarBody->velocity().magnitude();
}

void CarController::ShowSkidEffects() {
    // The sound and both trails share one decision, so they switch on and off together. The sound
    // object is required, while either trail may be absent.
    const bool show = VehicleDrive::SkidEffectsShown(hit.sidewaysSlip, Input::Brake, Speed());
    AudioDriftSound->SetActive(show);
    SetActiveIfPresent(RearLeftDriftRenderer, show);
    SetActiveIfPresent(RearRightDriftRenderer, show);
}

void CarController::ShowRunningEngine() {
    VehicleDrive::ShowRunningEngine(*RunningAudioSource, *AudioIdleGameObject,
                                    *AudioRunningGameObject);
}

void CarController::Throttle() {
    ShowRunningEngine();
    const VehicleDrive::GearPitchRates rates{FirstGearPitch, SecondGearPitch, ThirdGearPitch,
                                             FourthGearPitch, MaxGearShiftingSpeed};
    engine::AudioSource& engineSound = *RunningAudioSource;
    // Feeds the current pitch back in, so the sound moves a little further towards its target each
    // frame at the rate of the present speed band.
    engineSound.SetPitch(
        VehicleDrive::ThrottlePitch(engineSound.pitch, Speed(), engine::Time::deltaTime(), rates));
    // Above the top band a constant force works against the engine, so it does not grow with the
    // excess: 25 and 40 m/s get the same push.
    if (Speed() > VehicleDrive::kTopBandSpeed) {
        CarBody->AddForce(CarBody->transform().forward() * -OpposingVelocity);
    }
    // Coast brakes all four wheels and ApplyBrake later rewrites only the rear pair, so the front
    // pair has to be released here.
    SetAllBrakeTorque(0.0f);
    SetFrontMotorTorque(AccelerationTorque);
}

void CarController::SpinBikeWheels() {
    // A fixed rate that ignores the real speed: at a frame time of 0.02 s each wheel turns by 1.4
    // degrees about its own x axis.
    const Vector3 spin(70.0f * engine::Time::deltaTime(), 0.0f, 0.0f);
    BikeWheel1->transform().Rotate(spin, engine::Space::Self);
    BikeWheel2->transform().Rotate(spin, engine::Space::Self);
}

void CarController::Coast() {
    VehicleDrive::ShowIdleEngine(*RunningAudioSource, *AudioIdleGameObject,
                                 *AudioRunningGameObject);
    // Removes the torque that the last Throttle or Reverse left on the front wheels, so the engine
    // does not pull against the brakes.
    SetFrontMotorTorque(0.0f);
    // ApplyBrake runs later in the frame and sets the rear pair anew, so the value given here
    // lasts only on the front pair.
    SetAllBrakeTorque(BrakeTorque * 1000.0f);
}

void CarController::Reverse(float travelAngle) {
    // Concerns the sound alone. Outside this range the sound objects stay as they were, while the
    // torque below is applied regardless.
    if (travelAngle > 90.0f && travelAngle <= 180.0f) {
        ShowRunningEngine();
    }
    if (Speed() > VehicleDrive::kTopBandSpeed) {
        CarBody->AddForce(CarBody->transform().forward() * OpposingVelocity);
    }
    // Follows the same pattern as Throttle, with the push and the motor torque reversed and no
    // change to the engine pitch.
    SetAllBrakeTorque(0.0f);
    SetFrontMotorTorque(-AccelerationTorque);
}

void CarController::ApplyBrake() {
    if (!Input::Brake) {
        // The normal curve is written back on every unbraked frame, so no record is needed of
        // whether the vehicle was drifting before.
        SetRearBrakeTorque(0.0f);
        RearLeftWheelCollider->SetSidewaysFriction(DefaultFrictionCurve);
        RearRightWheelCollider->SetSidewaysFriction(DefaultFrictionCurve);
        SetActiveIfPresent(LeftBreakLight, false);
        SetActiveIfPresent(RightBreakRight, false);
        return;
    }
    // Only the rear wheels get the drifting curve. The front ones keep their friction, so the tail
    // can slide while the front still steers.
    RearLeftWheelCollider->SetSidewaysFriction(DriftingFrictionCurve);
    RearRightWheelCollider->SetSidewaysFriction(DriftingFrictionCurve);
    SetActiveIfPresent(LeftBreakLight, true);
    SetActiveIfPresent(RightBreakRight, true);
    // A hundred times the coasting brake for the same BrakeTorque. The base value must stay below
    // about 3.4e33 or the product overflows a float.
    SetRearBrakeTorque(BrakeTorque * 100000.0f);
}

void CarController::Steer() {
    // Only the sign of the input counts, so a slight touch steers to the full angle at once. For a
    // bike the lean is eased in over several frames instead.
    if (Input::HorizontalInput > 0.0f) {
        SetFrontSteerAngle(SteeringAngle);
        if (Bike) {
            // Angles run from 0 to 360, so 324.35 is a lean of -35.65 degrees, close to the mirror
            // image of the 35 used for the other side. Likewise the 346 given there as handlebar
            // yaw is -14.
            LeanBike(324.35f, 32.0f, true, false, false);
        }
    } else if (Input::HorizontalInput < 0.0f) {
        SetFrontSteerAngle(-SteeringAngle);
        if (Bike) {
            LeanBike(35.0f, 346.0f, false, false, true);
        }
    } else {
        SetFrontSteerAngle(0.0f);
        if (Bike) {
            // Straight ahead the handlebar settles at a yaw of 1.163 rather than 0, while the body
            // returns fully upright.
            LeanBike(0.0f, 1.163f, false, true, false);
        }
    }
}

void CarController::LeanBike(float bodyLean, float handlebarYaw, bool right, bool normal,
                             bool left) {
    // Steer calls this only with Bike set, so the body, the handlebar and the animator are needed
    // on bikes alone.
    const float dt = engine::Time::deltaTime();
    engine::Transform& body = BikeBody->transform();
    const Vector3 bodyEuler = body.localEulerAngles();
    // Only z is given a new target, and x and y are passed back as read. At 0.02 s the factor is
    // 0.03, against 0.1 for the handlebar below, so the body follows more slowly than the
    // steering.
    TurnLocalTowards(body, Vector3(bodyEuler.x, bodyEuler.y, bodyLean), dt * 1.5f);
    engine::Transform& handlebar = Steering->transform();
    const Vector3 handlebarEuler = handlebar.localEulerAngles();
    TurnLocalTowards(handlebar, Vector3(handlebarEuler.x, handlebarYaw, handlebarEuler.z),
                     dt * 5.0f);
    engine::Animator& rider = *BikeAnimator;
    // All three flags are written on each call and Steer passes exactly one as true, so the pose
    // of the previous direction is always cleared.
    rider.SetBool("Right", right);
    rider.SetBool("Normal", normal);
    rider.SetBool("Left", left);
}

void CarController::UpdateVisibleWheels() {
    // All four pairs of collider and visible wheel are used whether or not Bike is set, so a bike
    // needs them filled in as well.
    UpdateSingleWheel(*RearLeftWheelCollider, *RearLeftWheel);
    UpdateSingleWheel(*RearRightWheelCollider, *RearRightWheel);
    UpdateSingleWheel(*FrontRightWheelCollider, *FrontRightWheel);
    UpdateSingleWheel(*FrontLeftWheelCollider, *FrontLeftWheel);
}

void CarController::UpdateSingleWheel(engine::WheelCollider& wheelcollider,
                                      engine::Transform& wheelTraansform) {
    Vector3 position;
    Quaternion rotation;
    // Fills both locals through reference parameters. The pose is in world space, so it is applied
    // as a world pose and not relative to the wheel's parent.
    wheelcollider.GetWorldPose(position, rotation);
    wheelTraansform.SetPositionAndRotation(position, rotation);
}

void CarController::SetFrontMotorTorque(float torque) {
    // The rear wheels get no motor torque from this class, which makes the vehicle front-wheel
    // driven.
    FrontLeftWheelCollider->SetMotorTorque(torque);
    FrontRightWheelCollider->SetMotorTorque(torque);
}

void CarController::SetAllBrakeTorque(float torque) {
    // Used by the throttle branches for all wheels at once, whereas ApplyBrake goes through
    // SetRearBrakeTorque and so leaves the front values standing.
    FrontLeftWheelCollider->SetBrakeTorque(torque);
    FrontRightWheelCollider->SetBrakeTorque(torque);
    RearLeftWheelCollider->SetBrakeTorque(torque);
    RearRightWheelCollider->SetBrakeTorque(torque);
}

void CarController::SetRearBrakeTorque(float torque) {
    RearLeftWheelCollider->SetBrakeTorque(torque);
    RearRightWheelCollider->SetBrakeTorque(torque);
}

void CarController::SetFrontSteerAngle(float degrees) {
    // Both front wheels get the same angle, with no correction for the inner wheel's tighter
    // curve.
    FrontLeftWheelCollider->SetSteerAngle(degrees);
    FrontRightWheelCollider->SetSteerAngle(degrees);
}

}  // namespace Dravik::CarController
