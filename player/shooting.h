#pragma once
#include <memory>

#include "platform/animation/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/template.h"

namespace Dravik::Shooting {

// The player's gun rig: aims the gun at CameraLook while InputSystem.Aim is set (else holds it
// in the holster pose), and while Shoot is also set fires at most FireRate shots per second:
// each shot creates a bullet at the camera flying along its view, a shot sound at the gun and
// an ejected shell at the port.
class Shooting : public engine::Component {
    SANDBOX_COMPONENT(Shooting, engine::Component)

  public:
    // ----- scene-set fields
    engine::Handle<engine::GameObject> Gun;  // gun model; posed per stance, the sound spawns here
    engine::Handle<engine::GameObject> NewBullets;  // the bullet fired last (working reference)
    std::shared_ptr<engine::Template> Bullet;       // carries a rigid body and BulletDetection
    engine::Handle<engine::GameObject> Camera;      // bullets start here, along its forward
    std::shared_ptr<engine::Template> GunAudio;     // short-lived object with an audio source
    engine::Handle<engine::GameObject> CameraLook;  // aim point while aiming
    engine::Handle<engine::GameObject> GunParent;   // pivot holding the gun
    engine::Handle<engine::GameObject> GunShellsPosiiton;  // ejection port
    std::shared_ptr<engine::Template> GunShellModel;       // rigid body and GunShells
    std::shared_ptr<engine::AudioClip> GunAudiClip;        // the shot sound
    engine::Handle<engine::GameObject> MuzzleFlash;        // active while firing
    engine::Handle<engine::Animator> GunAnimator;          // bool "shoot"
    float BulletForce = 0.0f;                              // metres per second given to a bullet
    float FireRate = 0.0f;               // shots per second, > 0 (0 never fires again)
    float NextTimeToFire = 0.0f;         // seconds of game time: earliest next shot
    engine::Vector3 GunHolsterRotation;  // Euler degrees: GunParent local rotation, not aiming
    engine::Vector3 gunRotation;         // Euler degrees: Gun local rotation, not aiming
    engine::Vector3 GunAimRotation;      // Euler degrees: Gun local rotation, aiming

    // Seconds the shot-sound object lives.
    static constexpr float kGunAudioLifetime = 2.0f;
    // Range of the force (newtons, one physics step) that throws a shell out of the port.
    static constexpr float kShellForceMin = 3.0f;
    static constexpr float kShellForceMax = 60.0f;

    static void Describe(engine::TypeBuilder<Shooting>& type);

    void OnUpdate() override;

  private:
    void Fire();
};

}  // namespace Dravik::Shooting
