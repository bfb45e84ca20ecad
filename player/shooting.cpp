/*
 * Poses the gun each frame and, while aiming and shooting, fires on a timer. OnUpdate picks the
 * pose from InputSystem.Aim, checks NextTimeToFire and calls Fire, which creates the bullet, the
 * sound object and the shell from their templates and then pushes or plays them. The helpers throw
 * MissingReference when a template, a created object or a rigid body is absent, so a scene set up
 * wrongly shows at the first shot.
 */
#include "player/shooting.h"

#include "platform/audio/audio_source.h"
#include "platform/core/field_codecs.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "player/input_system.h"

namespace Dravik::Shooting {

namespace {
using Input = Dravik::InputSystem::InputSystem;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

GameObject& Create(const std::shared_ptr<engine::Template>& original, engine::Scene& scene,
                   const Vector3& position) {
    if (!original) {
        throw engine::MissingReference("a template to fire is not set");
    }
    GameObject* created = original->Instantiate(scene, position, Quaternion::identity());
    if (!created) {
        throw engine::MissingReference("the template " + original->sourceName() +
                                       " could not be created");
    }
    return *created;
}

// Bullets start at the camera, behind the player: they pass through the shooter's own capsule
// and ragdoll instead of hitting them on the way out.
void IgnoreShooter(GameObject& bullet, engine::Transform& shooter) {
    // Searches from the root of the shooter's hierarchy, because this component may sit below the
    // colliders it has to find. Every bullet collider is then paired with every one of these: 1
    // against 12 makes 12 pairs.
    const std::vector<engine::Collider*> own =
        shooter.root().gameObject().GetComponentsInChildren<engine::Collider>(true);
    for (engine::Collider* shot : bullet.GetComponentsInChildren<engine::Collider>(true)) {
        for (engine::Collider* part : own) {
            engine::Physics::IgnoreCollision(*shot, *part);
        }
    }
}

engine::Rigidbody& BodyOf(GameObject& object) {
    engine::Rigidbody* body = object.GetComponent<engine::Rigidbody>();
    if (!body) {
        throw engine::MissingReference(object.name() + " has no rigid body");
    }
    return *body;
}
}  // namespace

void Shooting::Describe(engine::TypeBuilder<Shooting>& type) {
    type.Field("Gun", &Shooting::Gun)
        .Field("NewBullets", &Shooting::NewBullets)
        .Field("Bullet", &Shooting::Bullet)
        .Field("Camera", &Shooting::Camera)
        .Field("GunAudio", &Shooting::GunAudio)
        .Field("CameraLook", &Shooting::CameraLook)
        .Field("GunParent", &Shooting::GunParent)
        .Field("GunShellsPosiiton", &Shooting::GunShellsPosiiton)
        .Field("GunShellModel", &Shooting::GunShellModel)
        .Field("GunAudiClip", &Shooting::GunAudiClip)
        .Field("MuzzleFlash", &Shooting::MuzzleFlash)
        .Field("GunAnimator", &Shooting::GunAnimator)
        .Field("BulletForce", &Shooting::BulletForce)
        .Field("FireRate", &Shooting::FireRate)
        .Field("NextTimeToFire", &Shooting::NextTimeToFire)
        .Field("GunHolsterRotation", &Shooting::GunHolsterRotation)
        .Field("gunRotation", &Shooting::gunRotation)
        .Field("GunAimRotation", &Shooting::GunAimRotation);
}

void Shooting::OnUpdate() {
    if (Input::Aim) {
        engine::Transform& pivot = GunParent->transform();
        // The pivot is turned first, in world space, towards the aim point; the gun's own rotation
        // is local and adds its aiming offset on top.
        pivot.SetRotation(
            Quaternion::LookRotation(CameraLook->transform().position() - pivot.position()));
        Gun->transform().SetLocalRotation(Quaternion::Euler(GunAimRotation));
        const float now = engine::Time::time();
        // With FireRate 5, a shot at 10.0 s sets the limit to 10.2 s, and the first frame later
        // than that may fire again. The limit counts from the actual shot, so a slow frame is not
        // made up for by a burst.
        if (Input::Shoot && NextTimeToFire < now) {
            NextTimeToFire = now + 1.0f / FireRate;
            Fire();
        }
    } else {
        GunParent->transform().SetLocalRotation(Quaternion::Euler(GunHolsterRotation));
        Gun->transform().SetLocalRotation(Quaternion::Euler(gunRotation));
    }
    // Runs in both stances. While Shoot stays held, the flash and the "shoot" bool remain on
    // between shots.
    if (!Input::Shoot) {
        MuzzleFlash->SetActive(false);
        GunAnimator->SetBool("shoot", false);
    }
}

// The order matters when something is missing: an exception ends the shot there, and what was
// created before it stays in the scene.
void Shooting::Fire() {
    const float shellForce = engine::Random::Range(kShellForceMin, kShellForceMax);
    GunAnimator->SetBool("shoot", true);
    MuzzleFlash->SetActive(true);
    const engine::Transform& camera = Camera->transform();
    GameObject& bullet = Create(Bullet, scene(), camera.position());
    IgnoreShooter(bullet, transform());
    NewBullets = bullet;
    GameObject& sound = Create(GunAudio, scene(), Gun->transform().position());
    const engine::Transform& port = GunShellsPosiiton->transform();
    GameObject& shell = Create(GunShellModel, scene(), port.position());
    // Asked first so that a sound object without a source still goes.
    Destroy(sound, kGunAudioLifetime);
    // VelocityChange ignores mass, so BulletForce is directly the speed added to the bullet.
    BodyOf(bullet).AddForce(camera.forward() * BulletForce, engine::ForceMode::VelocityChange);
    // Thrown against the port's forward axis. Unlike the bullet's push this one depends on mass:
    // 30 N over a 0.02 s step gives a 0.1 kg shell 6 m/s.
    BodyOf(shell).AddForce(-port.forward() * shellForce, engine::ForceMode::Force);
    engine::AudioSource* source = sound.GetComponent<engine::AudioSource>();
    if (!source) {
        throw engine::MissingReference(sound.name() + " has no audio source");
    }
    // A source that is already playing, for instance one set to play on start, does not get a
    // second sound on top.
    if (!source->isPlaying()) {
        source->PlayOneShot(GunAudiClip);
    }
}

}  // namespace Dravik::Shooting
