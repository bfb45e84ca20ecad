/*
 * Checks bullets, damage, breakable props, the firing gun rig and the weapon wheel in a small
 * physics scene without the full player. The base fixture builds bullet, shell, sound and hole
 * templates in code, and its helpers place tagged walls, fire bullets and step frames until a
 * bullet is gone. The gun rig and wheel fixtures extend it with their own objects. Buttons and
 * weapon components communicate through the static Input flags, so these are reset before and
 * after each test.
 */
#include "platform/audio/audio_source.h"
#include "platform/core/scene_file.h"
#include "player/break_object.h"
#include "player/bullet_detection.h"
#include "player/gun_select.h"
#include "player/gun_shells.h"
#include "player/shooting.h"
#include "player/take_damage.h"
#include "player/weapon_wheel.h"
#include "tests/player/player_fixture.h"
#include "vehicles/car_damage.h"

namespace player_test {
namespace {

using Dravik::GunSelect::GunSelect;
using Dravik::Shooting::Shooting;
using Dravik::TakeDamage::TakeDamage;

// A template registered under its name, so other templates' fields can refer to it.
std::shared_ptr<Template> MakeTemplate(const char* name, const Json& components) {
    auto made = Template::FromJson(Json{{"name", name}, {"components", components}}, name);
    // Registering under the name is what lets a field such as BulletHoles find its template from
    // the string "Hole".
    AssetLibrary<Template>::Add(name, made);
    return made;
}

// A physics scene with the bullet, shell, sound and hole templates the gun rig fires.
class WeaponsTest : public ::testing::Test {
  protected:
    WeaponsTest() {
        // Time, random numbers, logging and input are shared by the whole process, so they are put
        // into a known state before anything is built. The fixed seed keeps random choices the
        // same from run to run.
        TimeState::Get().Reset();
        Random::Seed(7);
        Log::SetStderrEnabled(false);
        Input::ResetToInitialValues();
        // Component types come before the templates, whose JSON names them in its type entries.
        // Hole is likewise made before Bullet, which refers to it.
        RegisterPhysicsComponents();
        RegisterAudioComponents();
        RegisterPlayerComponents();
        hole = MakeTemplate("Hole", Json::array());
        bullet = MakeTemplate(
            "Bullet", Json::array({{{"type", "SphereCollider"}, {"radius", 0.05}},
                                   {{"type", "Rigidbody"}, {"mass", 0.01}, {"useGravity", false}},
                                   {{"type", "BulletDetection"}, {"BulletHoles", "Hole"}}}));
        shell = MakeTemplate("Shell", Json::array({{{"type", "Rigidbody"}, {"useGravity", false}},
                                                   {{"type", "GunShells"}}}));
        sound = MakeTemplate("GunSound",
                             Json::array({{{"type", "AudioSource"}, {"playOnStart", false}}}));
    }
    ~WeaponsTest() override {
        Input::ResetToInitialValues();
        Log::SetStderrEnabled(true);
    }

    GameObject& Object(const std::string& name, const Vector3& position = Vector3::zero(),
                       Transform* parent = nullptr) {
        GameObject& object = scene.CreateObject(name, parent);
        object.transform().SetPosition(position);
        return object;
    }
    // The box is centred on the position and 2 deep, so a wall at z 5 has its near face at z 4. It
    // has no Rigidbody and stays where it is put.
    GameObject& Wall(const std::string& name, const Vector3& position, const char* tag) {
        GameObject& wall = Object(name, position);
        wall.SetTag(tag);
        wall.AddComponent<BoxCollider>().SetSize({4, 4, 2});
        return wall;
    }
    // A bullet flying from `from` along +z at 40 m/s.
    GameObject& FireBulletFrom(const Vector3& from) {
        GameObject* created = bullet->Instantiate(scene, from, Quaternion::identity());
        // At 60 frames a second, 40 m/s is about 0.67 m per frame, so a bullet can reach a wall's
        // face partway through a step.
        created->GetComponent<Rigidbody>()->SetVelocity({0, 0, 40});
        return *created;
    }
    // Frames until the bullet is gone (at most one second).
    void UntilGone(GameObject& object) {
        Handle<GameObject> watched(object);
        for (int i = 0; i < 60 && watched; ++i) {
            Frames(1);
        }
        // A fatal assertion in a helper leaves only the helper. The calling test carries on, so it
        // must check for itself anything it depends on afterwards.
        ASSERT_FALSE(watched) << "the bullet was not removed";
    }
    int CountNamed(const std::string& name) const {
        int count = 0;
        for (const auto& object : scene.objects()) {
            // Objects marked destroyed can still be in the scene's list, so they are left out of
            // the count.
            count += object->name() == name && !object->destroyed() ? 1 : 0;
        }
        return count;
    }
    void Frames(int count) { scene.Run(count, kFrame); }

    // The scene must stay declared before the systems: members are initialised in this order, and
    // both references come from calls on it.
    Scene scene;
    PhysicsWorld& physics = scene.AddSystem<PhysicsWorld>();
    AnimationSystem& animation = scene.AddSystem<AnimationSystem>();
    std::shared_ptr<Template> hole, bullet, shell, sound;
};

TEST_F(WeaponsTest, TheFourthHitRemovesAnEnemyAndLeavesNoHoles) {
    GameObject& enemy = Wall("Enemy", {0, 0, 5}, "Enemy");
    TakeDamage& health = enemy.AddComponent<TakeDamage>();
    health.health = 100;
    Handle<GameObject> enemyHandle(enemy);
    // Each hit costs 25, so three take the health from 100 to 75, 50 and 25, and the fourth brings
    // it to 0. The handle is checked before health is read because that reference dies with the
    // enemy.
    for (float expected : {75.0f, 50.0f, 25.0f}) {
        UntilGone(FireBulletFrom({0, 0, 0}));
        ASSERT_TRUE(enemyHandle);
        EXPECT_EQ(health.health, expected);
    }
    UntilGone(FireBulletFrom({0, 0, 0}));
    // The enemy may outlast the bullet that killed it, so one more frame is run before it is
    // expected to be gone.
    Frames(1);
    EXPECT_FALSE(enemyHandle);
    EXPECT_EQ(CountNamed("Hole"), 0);
}

TEST_F(WeaponsTest, AWallHitLeavesAHoleFacingTheWorldOrigin) {
    // Standing the wall off centre separates facing the origin from facing back along the shot.
    // From (2, 0, 9.25) the origin lies along about (-0.21, 0, -0.98), whose dot product with -z
    // is 0.977, far outside the tolerance below.
    Wall("Wall", {2, 0, 10}, "Untagged");
    UntilGone(FireBulletFrom({2, 0, 0}));
    ASSERT_EQ(CountNamed("Hole"), 1);
    const Transform& decal = scene.Find("Hole")->transform();
    // The wall's face is at z 9, and the range of 8.95 to 9.55 leaves room for the bullet sinking
    // in during a step.
    EXPECT_NEAR(decal.position().z, 9.25f, 0.3f);  // at the contact, near the face
    const Vector3 towardsOrigin = (-decal.position()).normalized();
    EXPECT_NEAR(Vector3::Dot(decal.forward(), towardsOrigin), 1.0f, 1e-4f);
}

TEST_F(WeaponsTest, AContactWithoutPointsLeavesNoHoleButStillDamagesAndRemovesTheBullet) {
    GameObject& enemy = Wall("Enemy", {0, 0, 5}, "Enemy");
    enemy.AddComponent<TakeDamage>().health = 100;
    GameObject& wall = Wall("Wall", {0, 0, 9}, "Untagged");
    for (GameObject* hit : {&enemy, &wall}) {
        // Both walls reach up only to y 2, so a bullet at y 10 hits neither. The collision passed
        // in by hand, which carries no contact points, is the one it receives.
        GameObject& shot = FireBulletFrom({0, 10, 0});
        Handle<GameObject> shotHandle(shot);
        Collision pointless;
        pointless.gameObject = hit;
        pointless.transform = &hit->transform();
        shot.GetComponent<BulletDetection>()->OnCollisionBegin(pointless);
        Frames(1);
        EXPECT_FALSE(shotHandle);
    }
    // Only the first shot was given the enemy, hence a single loss of 25.
    EXPECT_EQ(enemy.GetComponent<TakeDamage>()->health, 75.0f);
    EXPECT_EQ(CountNamed("Hole"), 0);
}

// The tag chooses whose health a bullet lowers: only a "Car" reaches the vehicle's health, and
// every hit but an enemy's leaves a hole.
struct VehicleHitCase {
    const char* tag;
    float healthAfter;
    int holes;
};

class VehicleHitTest : public WeaponsTest, public ::testing::WithParamInterface<VehicleHitCase> {};

TEST_P(VehicleHitTest, OnlyACarTagLowersTheVehicleHealth) {
    GameObject& vehicle = Wall("Vehicle", {0, 0, 5}, GetParam().tag);
    // The object carries CarDamage but no TakeDamage, so the Enemy row also covers an enemy tag on
    // an object without that component. The bullet must still be removed.
    CarDamage& damage = vehicle.AddComponent<CarDamage>();
    damage.Health = 100;
    UntilGone(FireBulletFrom({0, 0, 0}));
    EXPECT_EQ(damage.Health, GetParam().healthAfter);
    EXPECT_EQ(CountNamed("Hole"), GetParam().holes);
}

INSTANTIATE_TEST_SUITE_P(Tags, VehicleHitTest,
                         ::testing::Values(VehicleHitCase{"Car", 75.0f, 1},
                                           VehicleHitCase{"Enemy", 100.0f, 0},
                                           VehicleHitCase{"Untagged", 100.0f, 1}),
                         [](const auto& info) { return std::string(info.param.tag); });

TEST_F(WeaponsTest, ABreakablePropBreaksOnItsThirdCollision) {
    GameObject& prop = Object("Crate", {0, 0.5f, 0});
    prop.AddComponent<BoxCollider>();
    BreakObject& breakable = prop.AddComponent<BreakObject>();
    breakable.health = 100;
    breakable.destroyed_ob = MakeTemplate("BrokenCrate", Json::array());
    Handle<GameObject> propHandle(prop);
    // Each collision costs 40: two balls take the health from 100 to 60 and then 20, and the
    // bullet takes it below zero.
    for (float expected : {60.0f, 20.0f}) {
        GameObject& ball = Object("Ball", {0, 2, 0});
        ball.AddComponent<SphereCollider>().SetRadius(0.2f);
        ball.AddComponent<Rigidbody>();
        // Stepping stops as soon as the hit registers, and the ball is then destroyed so that a
        // bounce cannot count as another collision.
        for (int i = 0; i < 60 && breakable.health > expected; ++i) {
            Frames(1);
        }
        EXPECT_EQ(breakable.health, expected);
        scene.Destroy(ball);
        Frames(1);
    }
    UntilGone(FireBulletFrom({0, 0.5f, -3}));  // a bullet counts like any collision
    Frames(1);
    EXPECT_FALSE(propHandle);
    ASSERT_EQ(CountNamed("BrokenCrate"), 1);
    // The crate has no Rigidbody and never moves, so its replacement can be compared with the
    // starting position exactly.
    EXPECT_EQ(scene.Find("BrokenCrate")->transform().position(), Vector3(0, 0.5f, 0));
}

// The gun rig as the player carries it: pivot, gun with its port and flash, camera, aim point.
class GunRigTest : public WeaponsTest {
  protected:
    // The camera and the aim point share x 0 and y 1.5, so the view runs straight along +z. The
    // positions are world positions, also for the gun, port and flash, which are children.
    GunRigTest() {
        GameObject& rig = Object("GunRig");
        camera = &Object("Camera", {0, 1.5f, -2});
        GameObject& look = Object("CameraLook", {0, 1.5f, 20});
        pivot = &Object("GunParent", {0.3f, 1.2f, 0});
        gun = &Object("Gun", {0.3f, 1.2f, 0.2f}, &pivot->transform());
        GameObject& port = Object("Port", {0.3f, 1.3f, 0.2f}, &gun->transform());
        flash = &Object("Flash", {0.3f, 1.2f, 0.5f}, &gun->transform());
        auto controller = std::make_shared<AnimatorController>("gun");
        // One state without a clip is enough, because the tests read only the shoot flag and play
        // no animation.
        controller->AddState(controller->AddLayer("Base"), "Idle", nullptr);
        controller->AddBool("shoot");
        Animator& animator = gun->AddComponent<Animator>();
        animator.controller = controller;
        shooting = &rig.AddComponent<Shooting>();
        shooting->Gun = gun;
        shooting->Bullet = bullet;
        shooting->Camera = camera;
        shooting->GunAudio = sound;
        shooting->CameraLook = look;
        shooting->GunParent = pivot;
        shooting->GunShellsPosiiton = port;
        shooting->GunShellModel = shell;
        shooting->MuzzleFlash = flash;
        shooting->GunAnimator = animator;
        shooting->BulletForce = 100;
        shooting->FireRate = 10;
        // The three rotations differ on purpose: the pivot's holstered pose, the gun's resting
        // pose and the gun's aiming pose can each be recognised in the checks.
        shooting->GunHolsterRotation = {0, 0, 80};
        shooting->gunRotation = {10, 0, 0};
        shooting->GunAimRotation = {0, 5, 0};
        panel = &Object("ControlPanel").AddComponent<InputSystemManager>();
    }
    GameObject* camera = nullptr;
    GameObject* pivot = nullptr;
    GameObject* gun = nullptr;
    GameObject* flash = nullptr;
    Shooting* shooting = nullptr;
    InputSystemManager* panel = nullptr;
};

TEST_F(GunRigTest, HeldFireShootsAtMostFireRateTimesASecond) {
    Frames(1);
    panel->Shoot();
    std::vector<float> shotTimes;
    GameObject* last = nullptr;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        // A shot is noticed by NewBullets changing to another object, so the time recorded is that
        // of the frame that fired it.
        if (shooting->NewBullets.get() != last) {
            last = shooting->NewBullets.get();
            shotTimes.push_back(Time::time());
        }
    }
    // At FireRate 10 shots are at least 0.1 s, or six frames, apart, which allows ten in 60
    // frames. If rounding stretches each gap to seven frames there are still nine, so the lower
    // bound of eight has some slack.
    ASSERT_GE(shotTimes.size(), 8u);
    EXPECT_LE(shotTimes.size(), 10u);
    EXPECT_NEAR(shotTimes.front(), 2 * kFrame, 1e-4f);  // the first aimed frame
    for (size_t i = 1; i < shotTimes.size(); ++i) {
        EXPECT_GE(shotTimes[i] - shotTimes[i - 1], 0.1f - 1e-4f);
    }
    EXPECT_TRUE(flash->activeSelf());
    EXPECT_TRUE(shooting->GunAnimator->GetBool("shoot"));
    // The speed expected is BulletForce itself, 100, not divided by the bullet's mass of 0.01.
    const Vector3 velocity = last->GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(velocity.z, 100.0f, 1.0f);
}

TEST_F(GunRigTest, ReleasingFireHolstersTheGunAndPutsTheFlashOut) {
    panel->Shoot();
    Frames(3);
    EXPECT_EQ(gun->transform().localRotation(), Quaternion::Euler(0, 5, 0));
    // The line from the pivot to the aim point is about 1.2 degrees off +z, a cosine of 0.9998, so
    // the tolerance accepts a pivot turned to it.
    EXPECT_NEAR(Vector3::Dot(pivot->transform().forward(), Vector3::forward()), 1.0f, 1e-2f);
    panel->Unshoot();
    Frames(1);
    EXPECT_FALSE(flash->activeSelf());
    EXPECT_FALSE(shooting->GunAnimator->GetBool("shoot"));
    EXPECT_EQ(pivot->transform().localRotation(), Quaternion::Euler(0, 0, 80));
    EXPECT_EQ(gun->transform().localRotation(), Quaternion::Euler(10, 0, 0));
}

TEST_F(GunRigTest, ShellsAndShotSoundsGoTwoSecondsAfterTheShot) {
    panel->Shoot();
    Frames(2);
    // Fire is released before a second shot is due; later shots would add shells and blur the
    // count. After 115 frames the shell is still under 2 s old, or 120 frames, and ten more take
    // it past that.
    panel->Unshoot();
    EXPECT_EQ(CountNamed("Shell"), 1);
    EXPECT_EQ(CountNamed("GunSound"), 1);
    Frames(115);
    EXPECT_EQ(CountNamed("Shell"), 1);
    Frames(10);
    EXPECT_EQ(CountNamed("Shell"), 0);
    EXPECT_EQ(CountNamed("GunSound"), 0);
}

TEST_F(GunRigTest, AZeroFireRateNeverFiresAgain) {
    shooting->FireRate = 0;
    panel->Shoot();
    Frames(30);
    // The first shot is not held back by the rate. Nothing stands in the bullet's way here, so it
    // still exists to be counted half a second later.
    EXPECT_EQ(CountNamed("Bullet"), 1);
}

class WeaponWheelTest : public WeaponsTest {
  protected:
    WeaponWheelTest() {
        wheel = &Object("Wheel");
        shootUI = &Object("ShootUI");
        punchUI = &Object("PunchUI");
        pistol = &Object("Pistol");
        rifle = &Object("Rifle");
        GameObject& panelObject = Object("ControlPanel");
        panelObject.AddComponent<Dravik::WeaponWheel::WheaponWheel>().WeaponWheell = wheel;
        entry = &Object("RifleEntry").AddComponent<GunSelect>();
        entry->Gun = rifle;
        // The list includes the entry's own gun. Selecting must leave that one active and switch
        // the others off.
        entry->Guns = {pistol, rifle};
        entry->ShootUI = shootUI;
        entry->PunchUI = punchUI;
    }
    GameObject *wheel, *shootUI, *punchUI, *pistol, *rifle;
    GunSelect* entry = nullptr;
};

TEST_F(WeaponWheelTest, SelectingAGunClosesTheWheelAndEndsTheFightingStance) {
    // The wheel object follows this flag when a frame runs, which is why a frame is stepped after
    // opening it and again after the selection.
    Input::WeaponWheelOpen = true;
    Frames(1);
    EXPECT_TRUE(wheel->activeSelf());
    // Punch starts on so that the selection has something to clear, while Holster starts off and
    // must stay off.
    Input::Punch = true;
    Input::Holster = false;
    entry->GunSelection();
    Frames(1);
    EXPECT_FALSE(wheel->activeSelf());
    EXPECT_TRUE(Input::GunHold);
    EXPECT_FALSE(Input::Punch);
    EXPECT_FALSE(Input::Holster);
    EXPECT_TRUE(shootUI->activeSelf());
    EXPECT_FALSE(punchUI->activeSelf());
    EXPECT_TRUE(rifle->activeSelf());
    EXPECT_FALSE(pistol->activeSelf());
}

TEST_F(WeaponWheelTest, SelectingNoGunShowsThePunchButtonAndHolsters) {
    Input::WeaponWheelOpen = true;
    Input::Aim = true;
    // Selecting the rifle first gives GunDeSelect a held gun to undo. No frame runs in this test,
    // so the results come from the two calls alone.
    entry->GunSelection();
    entry->GunDeSelect();
    EXPECT_FALSE(Input::WeaponWheelOpen);
    EXPECT_TRUE(Input::Holster);
    EXPECT_FALSE(Input::GunHold);
    EXPECT_FALSE(Input::Aim);
    EXPECT_FALSE(shootUI->activeSelf());
    EXPECT_TRUE(punchUI->activeSelf());
    EXPECT_FALSE(rifle->activeSelf());
    EXPECT_FALSE(pistol->activeSelf());
}

}  // namespace
}  // namespace player_test
