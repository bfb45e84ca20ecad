// The humanoid's procedural clip library and its controller. Angles are degrees about the
// bone's local axes: about x a negative angle swings a hanging limb forward (+z), about z a
// positive angle swings it towards +x.
#include "content/humanoid_animation.h"

#include <cmath>
#include <initializer_list>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"

namespace content::HumanoidAnimation {

using namespace engine;
using namespace engine::Humanoid;

namespace {

using ClipPtr = std::shared_ptr<AnimationClip>;

// One bone's rotation within a pose, as Euler angles in degrees; Key turns a list of these into
// rotation keys that share one time.
struct Angle {
    Bone bone;
    Vector3 euler;
};

// Writes a rotation key for just the listed bones. A bone left out gets no key at that time, so a
// pose that must undo an earlier one has to list the bone again, as KeyStanding does with its
// zeros.
void Key(AnimationClip& clip, float time, std::initializer_list<Angle> angles) {
    for (const Angle& angle : angles) {
        clip.AddRotationKey(BonePath(angle.bone), time, Quaternion::Euler(angle.euler));
    }
}

// Hips height above the root, metres (rest 0.95).
void HipsAt(AnimationClip& clip, float time, float height) {
    clip.AddPositionKey(BonePath(Hips), time, {0, height, 0});
}
// Hips anywhere about the root, metres: only the figure moves, the root stays where it stands.
void HipsAt(AnimationClip& clip, float time, const Vector3& position) {
    clip.AddPositionKey(BonePath(Hips), time, position);
}

// Registers the clip while it is still empty; the caller then adds keys through the same shared
// pointer. The name doubles as the library key, so two clips must not share one: the Aim layer's
// clip is called "Aim Stance" because the base layer already has "Aim".
ClipPtr MakeClip(const char* name, float length, bool loop) {
    auto clip = std::make_shared<AnimationClip>(name, length, loop);
    AssetLibrary<AnimationClip>::Add(name, clip);
    return clip;
}

// A stepping cycle. `forward` swings the legs about x (walking), otherwise about z
// (side-stepping); `direction` +1 or -1 runs the cycle forwards or backwards.
struct Gait {
    // Peak angles in degrees, reached at the extremes of the cycle. Some gaits fill this struct by
    // position, so a field inserted in the middle would shift their values.
    float legSwing = 25.0f;
    float kneeBend = 35.0f;
    float armSwing = 20.0f;
    float elbowBend = 15.0f;
    float lean = 0.0f;
    // Depth in metres of the hips' dip below 0.95, reached when the legs are furthest apart.
    float bob = 0.03f;
    bool forward = true;
    float direction = 1.0f;
    // False writes no arm keys at all, leaving the arms free for another pose such as the gun
    // hold.
    bool arms = true;
    Vector3 rootVelocity;  // metres per second in the character's axes
};

// Samples one full stride as sine curves at nine evenly spaced keys, then adds the root motion and
// the two footsteps. The clip's length must already be set, since the key times are fractions of
// it.
void AddGait(AnimationClip& clip, const Gait& gait) {
    constexpr int kSteps = 8;
    float length = clip.length();
    // The loop includes the last step, where the phase is a whole turn: that key repeats the first
    // pose at the clip's end, so the loop closes without a jump.
    for (int step = 0; step <= kSteps; ++step) {
        float time = length * step / kSteps;
        // A negative direction mirrors the sine but leaves the cosine alone, which is the same
        // cycle played backwards in time.
        float phase = gait.direction * 2.0f * Mathf::PI * step / kSteps;
        float swing = gait.legSwing * std::sin(phase);
        // A knee bends while its leg is travelling in the direction of the step and is straight
        // while the leg bears weight. With the walk's 35 degrees, at phase 0 the left knee is at
        // 35 and the right at 0; half a cycle later they have swapped. The fmax cuts off the
        // negative half of the cosine so that a knee never bends the wrong way.
        float leftKnee = gait.kneeBend * std::fmax(0.0f, std::cos(phase));
        float rightKnee = gait.kneeBend * std::fmax(0.0f, -std::cos(phase));
        Vector3 leftLeg = gait.forward ? Vector3{-swing, 0, 0} : Vector3{0, 0, swing};
        Vector3 rightLeg = gait.forward ? Vector3{swing, 0, 0} : Vector3{0, 0, -swing};
        Key(clip, time,
            {{LeftThigh, leftLeg},
             {RightThigh, rightLeg},
             {LeftShin, {leftKnee, 0, 0}},
             {RightShin, {rightKnee, 0, 0}},
             {Spine, {gait.lean, 0, 0}}});
        if (gait.arms) {
            // Each arm swings against the leg on its own side: in a forward gait the left thigh
            // gets -swing about x while the left arm gets a positive angle at the same phase.
            float arm = gait.armSwing * std::sin(phase);
            Key(clip, time,
                {{LeftUpperArm, {arm, 0, -6}},
                 {RightUpperArm, {-arm, 0, 6}},
                 {LeftForearm, {-gait.elbowBend, 0, 0}},
                 {RightForearm, {-gait.elbowBend, 0, 0}}});
        }
        // Doubling the phase gives two dips per cycle, one at each extreme of the swing. For the
        // walk, with a bob of 0.075, the hips are at 0.95 at phase 0 and at 0.875 a quarter of the
        // way through.
        HipsAt(clip, time, 0.95f - gait.bob * 0.5f * (1.0f - std::cos(2.0f * phase)));
    }
    // Two keys describe a constant velocity: the second is the distance covered in one cycle. The
    // run covers 4.5 * 0.7 = 3.15 m.
    clip.AddRootMotionKey(0.0f, Vector3::zero());
    clip.AddRootMotionKey(length, gait.rootVelocity * length);
    // A foot lands at each extreme of the leg swing; faster gaits land harder.
    float pace = (gait.rootVelocity.magnitude() - kWalkSpeed) / (kRunSpeed - kWalkSpeed);
    // The walk's 1.5 m/s gives 0.4, the alert run's 3.5 gives a pace of 2/3 and so 0.8, and the
    // run gives 1. Speeds under the walk, such as strafing at 1.2, have a negative pace, which the
    // clamp holds at 0.4.
    float loudness = 0.4f + 0.6f * std::clamp(pace, 0.0f, 1.0f);
    clip.AddEvent(0.25f * length, "Footstep", loudness);
    clip.AddEvent(0.75f * length, "Footstep", loudness);
}

// Both arms raised straight ahead, the right slightly across.
void KeyAimArms(AnimationClip& clip, float time, float recoil = 0.0f) {
    // Recoil is added to the right upper arm and forearm alike, so 12 degrees takes them from -88
    // and -4 to -100 and -16. The left arm does not move.
    Key(clip, time,
        {{RightUpperArm, {-88 - recoil, -10, 0}},
         {RightForearm, {-4 - recoil, 0, 0}},
         {LeftUpperArm, {-80, 25, 0}},
         {LeftForearm, {-20, 0, 0}}});
}

// The gun held low in the right hand, the left hand near it.
void KeyGunHoldArms(AnimationClip& clip, float time) {
    Key(clip, time,
        {{RightUpperArm, {-25, 0, 5}},
         {RightForearm, {-65, 0, 0}},
         {LeftUpperArm, {-20, 20, 0}},
         {LeftForearm, {-60, 0, 0}}});
}

// The shins' 85 degrees nearly cancel the thighs' -90, so the lower legs hang almost upright. The
// hips move sideways to the seat while the root stays at the mount, so changing kSeatedHips moves
// both the end of EnterCar and the start of LeaveCar.
void KeySeated(AnimationClip& clip, float time) {
    Key(clip, time,
        {{LeftThigh, {-90, 0, -4}},
         {RightThigh, {-90, 0, 4}},
         {LeftShin, {85, 0, 0}},
         {RightShin, {85, 0, 0}},
         {LeftUpperArm, {-45, 0, 0}},
         {RightUpperArm, {-45, 0, 0}},
         {LeftForearm, {-30, 0, 0}},
         {RightForearm, {-30, 0, 0}},
         {Spine, {-5, 0, 0}}});
    HipsAt(clip, time, kSeatedHips);
}

// Stooping through the door: half way across the sill, hips lowered.
Vector3 HalfwayIn() {
    // Gives x = -0.475, with a height of 0.8 between the standing 0.95 and the seated 0.63.
    // Entering and leaving share this point, so both pass through the door along the same path.
    return Vector3(kSeatedHips.x * 0.5f, 0.8f, 0.0f);
}

// The neutral pose that clips start from or return to. The zeros are deliberate keys: after
// KeyLying, for instance, the hips would stay tipped over without the zero rotation here. Chest
// and Head are not keyed, so a clip that turns those must bring them back itself.
void KeyStanding(AnimationClip& clip, float time) {
    Key(clip, time,
        {{Hips, {0, 0, 0}},
         {Spine, {0, 0, 0}},
         {LeftThigh, {0, 0, 0}},
         {RightThigh, {0, 0, 0}},
         {LeftShin, {0, 0, 0}},
         {RightShin, {0, 0, 0}},
         {LeftUpperArm, {0, 0, -6}},
         {RightUpperArm, {0, 0, 6}},
         {LeftForearm, {-10, 0, 0}},
         {RightForearm, {-10, 0, 0}}});
    HipsAt(clip, time, 0.95f);
}

// Lying flat: on the back (hips' forward axis up) or on the front.
void KeyLying(AnimationClip& clip, float time, bool faceUp) {
    // Turning the hips by -90 about x points their forward axis up, and 90 points it down; the
    // rest of the body is carried along by the hips.
    Key(clip, time,
        {{Hips, {faceUp ? -90.0f : 90.0f, 0, 0}},
         {Spine, {0, 0, 0}},
         {LeftThigh, {0, 0, -8}},
         {RightThigh, {0, 0, 8}},
         {LeftShin, {0, 0, 0}},
         {RightShin, {0, 0, 0}},
         {LeftUpperArm, {0, 0, -30}},
         {RightUpperArm, {0, 0, 30}},
         {LeftForearm, {0, 0, 0}},
         {RightForearm, {0, 0, 0}}});
    HipsAt(clip, time, 0.12f);
}

// Moves from lying through a half-raised pose at 0.7 s to standing at 1.6 s. The face-up version
// is built twice under two names: "Standing Up" has a transition back to Idle, while "Stand Up
// Face Up" has none.
ClipPtr StandUp(const char* name, bool faceUp) {
    ClipPtr clip = MakeClip(name, 1.6f, false);
    KeyLying(*clip, 0.0f, faceUp);
    // Sitting up from the back, or pushing up onto the knees from the front.
    Key(*clip, 0.7f,
        {{Hips, {faceUp ? -20.0f : 30.0f, 0, 0}},
         {Spine, {faceUp ? -30.0f : -10.0f, 0, 0}},
         {LeftThigh, {faceUp ? -80.0f : -100.0f, 0, 0}},
         {RightThigh, {faceUp ? -60.0f : -100.0f, 0, 0}},
         {LeftShin, {faceUp ? 110.0f : 100.0f, 0, 0}},
         {RightShin, {faceUp ? 60.0f : 100.0f, 0, 0}},
         {LeftUpperArm, {faceUp ? 30.0f : -30.0f, 0, -10}},
         {RightUpperArm, {faceUp ? 30.0f : -30.0f, 0, 10}},
         {LeftForearm, {0, 0, 0}},
         {RightForearm, {0, 0, 0}}});
    // Sitting puts the hips at 0.3, lower than the 0.45 of kneeling.
    HipsAt(*clip, 0.7f, faceUp ? 0.3f : 0.45f);
    KeyStanding(*clip, 1.6f);
    return clip;
}

ClipPtr Idle() {
    ClipPtr clip = MakeClip("Idle", 3.0f, true);
    for (float time : {0.0f, 1.5f, 3.0f}) {
        // Comparing floats exactly works here because the times are the very literals in the loop.
        // The end keys get 0 and match, so the breath loops smoothly; at the middle the arms open
        // to 8.5 degrees and the hips sink by 5 mm.
        float breath = time == 1.5f ? 2.5f : 0.0f;
        Key(*clip, time,
            {{Chest, {-breath, 0, 0}},
             {LeftUpperArm, {0, 0, -6 - breath}},
             {RightUpperArm, {0, 0, 6 + breath}},
             {LeftForearm, {-10, 0, 0}},
             {RightForearm, {-10, 0, 0}}});
        HipsAt(*clip, time, 0.95f - breath * 0.002f);
    }
    return clip;
}

ClipPtr Locomotion(const char* name, float length, Gait gait) {
    ClipPtr clip = MakeClip(name, length, true);
    AddGait(*clip, gait);
    return clip;
}

// Legs from a gait, arms from the gun hold. The gait's arm keys have to be off, otherwise its
// swing would remain in the clip beside the single arm key written at time 0. The gait is taken by
// value, so the caller's copy keeps its arms.
ClipPtr AlertLocomotion(const char* name, float length, Gait gait) {
    gait.arms = false;
    ClipPtr clip = Locomotion(name, length, gait);
    KeyGunHoldArms(*clip, 0.0f);
    return clip;
}

// Crouches at 0, stretches at 0.2 s and ends with the legs tucked exactly as In Air begins (thighs
// -40 and -25, shins 60 and 40), so the change to that state hardly moves them. Keep the two in
// step.
ClipPtr Jump() {
    ClipPtr clip = MakeClip("Jump", 0.5f, false);
    Key(*clip, 0.0f,
        {{LeftThigh, {-35, 0, 0}},
         {RightThigh, {-35, 0, 0}},
         {LeftShin, {60, 0, 0}},
         {RightShin, {60, 0, 0}},
         {LeftUpperArm, {20, 0, 0}},
         {RightUpperArm, {20, 0, 0}}});
    HipsAt(*clip, 0.0f, 0.8f);
    Key(*clip, 0.2f,
        {{LeftThigh, {0, 0, 0}},
         {RightThigh, {0, 0, 0}},
         {LeftShin, {5, 0, 0}},
         {RightShin, {5, 0, 0}},
         {LeftUpperArm, {-70, 0, -10}},
         {RightUpperArm, {-70, 0, 10}}});
    HipsAt(*clip, 0.2f, 0.97f);
    Key(*clip, 0.5f,
        {{LeftThigh, {-40, 0, 0}},
         {RightThigh, {-25, 0, 0}},
         {LeftShin, {60, 0, 0}},
         {RightShin, {40, 0, 0}},
         {LeftUpperArm, {-20, 0, -40}},
         {RightUpperArm, {-20, 0, 40}}});
    return clip;
}

ClipPtr InAir() {
    ClipPtr clip = MakeClip("In Air", 1.0f, true);
    for (float time : {0.0f, 0.5f, 1.0f}) {
        // At mid-cycle the thighs pass each other, from -40 and -25 to -30 and -35, and the arms
        // spread from 45 to 55 degrees.
        float flail = time == 0.5f ? 10.0f : 0.0f;
        Key(*clip, time,
            {{LeftThigh, {-40 + flail, 0, 0}},
             {RightThigh, {-25 - flail, 0, 0}},
             {LeftShin, {60, 0, 0}},
             {RightShin, {40, 0, 0}},
             {LeftUpperArm, {-20, 0, -45 - flail}},
             {RightUpperArm, {-20, 0, 45 + flail}}});
    }
    return clip;
}

// Makes a still pose from one key at time 0 of a looping clip. Bones that keyArms does not touch
// stay out of the clip.
ClipPtr Held(const char* name, void (*keyArms)(AnimationClip&, float)) {
    ClipPtr clip = MakeClip(name, 1.0f, true);
    keyArms(*clip, 0.0f);
    return clip;
}

// Fits KeyAimArms to the two-argument function pointer Held takes; a default argument is not part
// of a function's type, so KeyAimArms cannot be passed directly.
void KeyAimOnly(AnimationClip& clip, float time) {
    KeyAimArms(clip, time);
}

// The kick peaks after 0.05 s and eases off over the remaining 0.2 s. First and last keys are
// equal, so the loop gives four smooth kicks a second.
ClipPtr Shoot() {
    ClipPtr clip = MakeClip("Shoot", 0.25f, true);
    KeyAimArms(*clip, 0.0f);
    KeyAimArms(*clip, 0.05f, 12.0f);
    KeyAimArms(*clip, 0.25f);
    return clip;
}

// The root stays put while the hips travel from the root to the seat, so whoever plays this has to
// stand the root at the vehicle's mount. The left leg leads through the door, and CarControl fires
// 0.1 s before the clip ends.
ClipPtr EnterCar() {
    ClipPtr clip = MakeClip("Entering Car (1)", 1.5f, false);
    KeyStanding(*clip, 0.0f);
    Key(*clip, 0.7f,
        {{LeftThigh, {-60, 0, 0}},
         {RightThigh, {-20, 0, 0}},
         {LeftShin, {50, 0, 0}},
         {RightShin, {30, 0, 0}},
         {Spine, {-15, 0, 0}}});
    HipsAt(*clip, 0.7f, HalfwayIn());
    KeySeated(*clip, 1.5f);
    clip->AddEvent(1.4f, "CarControl");  // seated
    return clip;
}

// The way back: it starts on the very pose EnterCar ends on, so the figure does not jump when one
// follows the other. The right leg leads out.
ClipPtr LeaveCar() {
    ClipPtr clip = MakeClip("Player Go", 1.2f, false);
    KeySeated(*clip, 0.0f);
    Key(*clip, 0.6f,
        {{LeftThigh, {-20, 0, 0}},
         {RightThigh, {-60, 0, 0}},
         {LeftShin, {30, 0, 0}},
         {RightShin, {50, 0, 0}},
         {Spine, {-15, 0, 0}}});
    HipsAt(*clip, 0.6f, HalfwayIn());
    KeyStanding(*clip, 1.2f);
    clip->AddEvent(1.1f, "CarUnControl");  // out of the vehicle
    return clip;
}

// Steps on the spot: the left foot lifts at 0.25 s and the right at 0.75 s, with the feet down in
// between. The hips yaw 12 degrees towards `side` at each lift and return. No root motion is
// keyed, so the clip alone does not turn the root.
ClipPtr Turn(const char* name, float side) {
    ClipPtr clip = MakeClip(name, 1.0f, true);
    for (int step = 0; step <= 4; ++step) {
        float time = step * 0.25f;
        float lift = step % 2 == 1 ? 20.0f : 0.0f;
        // On even steps lift is 0, so it does not matter that `left` is false there: both legs get
        // zero angles.
        bool left = step == 1;
        Key(*clip, time,
            {{Hips, {0, side * (step % 2 == 1 ? 12.0f : 0.0f), 0}},
             {LeftThigh, {left ? -lift : 0.0f, 0, 0}},
             {RightThigh, {left ? 0.0f : -lift, 0, 0}},
             {LeftShin, {left ? lift * 1.5f : 0.0f, 0, 0}},
             {RightShin, {left ? 0.0f : lift * 1.5f, 0, 0}}});
    }
    return clip;
}

// A quick jolt that peaks at 0.12 s and takes the remaining 0.48 s to settle. `spine` and `chest`
// are the peak angles and set the direction of the blow; hips and legs are left unkeyed.
ClipPtr Hit(const char* name, Vector3 spine, Vector3 chest) {
    ClipPtr clip = MakeClip(name, 0.6f, false);
    Key(*clip, 0.0f, {{Spine, {0, 0, 0}}, {Chest, {0, 0, 0}}, {Head, {0, 0, 0}}});
    Key(*clip, 0.12f,
        {{Spine, spine},
         {Chest, chest},
         {Head, {15, 0, 0}},
         {LeftUpperArm, {25, 0, -30}},
         {RightUpperArm, {25, 0, 30}}});
    Key(*clip, 0.6f,
        {{Spine, {0, 0, 0}},
         {Chest, {0, 0, 0}},
         {Head, {0, 0, 0}},
         {LeftUpperArm, {0, 0, -6}},
         {RightUpperArm, {0, 0, 6}}});
    return clip;
}

// The knees buckle, then the body ends flat on its back, in the pose where "Stand Up Face Up"
// begins. No transition leaves this state, so something must play another state to end it.
ClipPtr Death() {
    ClipPtr clip = MakeClip("Death", 1.2f, false);
    KeyStanding(*clip, 0.0f);
    Key(*clip, 0.5f,
        {{Hips, {-30, 0, 0}},
         {LeftThigh, {-30, 0, 0}},
         {RightThigh, {-10, 0, 0}},
         {LeftShin, {60, 0, 0}},
         {RightShin, {30, 0, 0}},
         {LeftUpperArm, {-40, 0, -40}},
         {RightUpperArm, {-40, 0, 40}}});
    HipsAt(*clip, 0.5f, 0.6f);
    KeyLying(*clip, 1.2f, true);
    return clip;
}

// Raises the arm until 0.3 s, strikes down until 0.55 s and recovers. The two events bracket the
// blow: Attacking fires at the top of the swing and MeleeHitFinished 0.15 s after the arm is down,
// so moving the keys means moving the events too.
ClipPtr MeleeAttack() {
    ClipPtr clip = MakeClip("Melee Attack", 1.0f, false);
    Key(*clip, 0.0f, {{Chest, {0, 0, 0}}, {RightUpperArm, {0, 0, 6}}, {RightForearm, {-10, 0, 0}}});
    Key(*clip, 0.3f,
        {{Chest, {0, -25, 0}}, {RightUpperArm, {-150, 0, 20}}, {RightForearm, {-40, 0, 0}}});
    Key(*clip, 0.55f,
        {{Chest, {0, 25, 0}}, {RightUpperArm, {-50, 0, -10}}, {RightForearm, {-5, 0, 0}}});
    Key(*clip, 1.0f, {{Chest, {0, 0, 0}}, {RightUpperArm, {0, 0, 6}}, {RightForearm, {-10, 0, 0}}});
    clip->AddEvent(0.3f, "Attacking");
    clip->AddEvent(0.7f, "MeleeHitFinished");
    return clip;
}

ClipPtr CoverCrouch() {
    ClipPtr clip = MakeClip("Cover Crouch Idle", 2.0f, true);
    for (float time : {0.0f, 1.0f, 2.0f}) {
        float breath = time == 1.0f ? 3.0f : 0.0f;
        Key(*clip, time,
            {{LeftThigh, {-105, 0, -10}},
             {RightThigh, {-80, 0, 10}},
             {LeftShin, {125, 0, 0}},
             {RightShin, {120, 0, 0}},
             {Spine, {-25 - breath, 0, 0}}});
        HipsAt(*clip, time, 0.5f);
    }
    // One key is enough for the arms, since only the spine moves with the breath.
    KeyGunHoldArms(*clip, 0.0f);
    return clip;
}

ClipPtr CoverStand() {
    ClipPtr clip = MakeClip("Cover Stand Idle", 2.0f, true);
    for (float time : {0.0f, 1.0f, 2.0f}) {
        float breath = time == 1.0f ? 2.0f : 0.0f;
        Key(*clip, time, {{Spine, {6 + breath, 0, 0}}, {Head, {0, 30, 0}}});
    }
    Key(*clip, 0.0f,
        {{RightUpperArm, {-10, 0, 10}},
         {RightForearm, {-110, 0, 0}},
         {LeftUpperArm, {-10, 0, -10}},
         {LeftForearm, {-100, 0, 0}}});
    return clip;
}

ClipPtr Search() {
    ClipPtr clip = MakeClip("Search", 3.0f, true);
    // Five keys 0.75 s apart fill the 3 s clip and start and end at 0, so it loops. The chest
    // follows at 0.4 of the head's yaw: 20 degrees when the head turns 50.
    float yaw[] = {0, 50, 0, -50, 0};
    for (int i = 0; i < 5; ++i) {
        Key(*clip, i * 0.75f, {{Head, {0, yaw[i], 0}}, {Chest, {0, yaw[i] * 0.4f, 0}}});
    }
    KeyGunHoldArms(*clip, 0.0f);
    return clip;
}

ClipPtr Surprised() {
    ClipPtr clip = MakeClip("Surprised", 0.8f, false);
    KeyStanding(*clip, 0.0f);
    Key(*clip, 0.2f,
        {{Spine, {10, 0, 0}},
         {LeftUpperArm, {-110, 0, -20}},
         {RightUpperArm, {-110, 0, 20}},
         {LeftForearm, {-40, 0, 0}},
         {RightForearm, {-40, 0, 0}}});
    HipsAt(*clip, 0.2f, 0.9f);
    KeyStanding(*clip, 0.8f);
    return clip;
}

// Stances, on layers above the base: only the bones they key are overridden.
ClipPtr Unarmed() {
    // Keys nothing but the hands, so although its layer starts at full weight, the base layer
    // still moves the rest of the body.
    ClipPtr clip = MakeClip("Unarmed", 1.0f, true);
    Key(*clip, 0.0f, {{LeftHand, {-10, 0, 0}}, {RightHand, {-10, 0, 0}}});
    return clip;
}

// Start and end of both punches. The chest is keyed at zero so that a punch's twist is undone.
void KeyGuard(AnimationClip& clip, float time) {
    Key(clip, time,
        {{LeftUpperArm, {-35, 0, -15}},
         {RightUpperArm, {-30, 0, 15}},
         {LeftForearm, {-120, 0, 0}},
         {RightForearm, {-125, 0, 0}},
         {Chest, {0, 0, 0}}});
}

ClipPtr Fight() {
    ClipPtr clip = MakeClip("Fight", 1.0f, true);
    KeyGuard(*clip, 0.0f);
    return clip;
}

// A jab of one arm; calls ControlIt as it ends.
ClipPtr Punch(const char* name, bool right) {
    ClipPtr clip = MakeClip(name, 0.5f, false);
    KeyGuard(*clip, 0.0f);
    Bone upper = right ? RightUpperArm : LeftUpperArm;
    Bone fore = right ? RightForearm : LeftForearm;
    // The chest turns so that the shoulder of the striking arm comes forward. The other arm has no
    // key at the strike and keeps its guard.
    float twist = right ? -25.0f : 25.0f;
    Key(*clip, 0.15f,
        {{upper, {-90, right ? -10.0f : 10.0f, 0}}, {fore, {0, 0, 0}}, {Chest, {0, twist, 0}}});
    KeyGuard(*clip, 0.45f);
    // Placed exactly at the clip's length, after the guard is restored at 0.45 s.
    clip->AddEvent(0.5f, "ControlIt");
    return clip;
}

// Builds every clip the controller plays and files it under a layer. It has to run before
// AddTransitions, which refers to these states and layers.
void AddStates(AnimatorController& controller) {
    // The hips drop as the legs spread, so the planted foot stays near the ground.
    Gait walk;
    walk.bob = 0.075f;
    walk.rootVelocity = {0, 0, kWalkSpeed};
    // Values in the order of Gait's fields: leg swing, knee, arm swing, elbow, lean, bob, forward,
    // direction, arms, root velocity.
    Gait run{45, 70, 40, 80, -10, 0.12f, true, 1.0f, true, {0, 0, kRunSpeed}};
    Gait alertWalk = walk;
    alertWalk.rootVelocity = {0, 0, 1.2f};
    Gait alertRun = run;
    alertRun.rootVelocity = {0, 0, 3.5f};
    // Direction -1 makes the raised leg travel towards -x, the way the root moves; strafeRight
    // flips both. An arm swing of 0 leaves the arms hanging still.
    Gait strafeLeft{15, 20, 0, 15, 0, 0.03f, false, -1.0f, true, {-1.2f, 0, 0}};
    Gait strafeRight = strafeLeft;
    strafeRight.direction = 1.0f;
    strafeRight.rootVelocity = {1.2f, 0, 0};
    Gait backwards = walk;
    backwards.direction = -1.0f;
    backwards.rootVelocity = {0, 0, -1.0f};

    // State name and clip, both under the same text. A state added here also appears in
    // BaseStateNames, which reads the finished controller.
    const std::pair<const char*, ClipPtr> base[] = {
        {"Idle", Idle()},
        {"Walk", Locomotion("Walk", 1.0f, walk)},
        {"Run", Locomotion("Run", 0.7f, run)},
        {"Jump", Jump()},
        {"In Air", InAir()},
        {"Aim", Held("Aim", KeyAimOnly)},
        {"Gun Hold", Held("Gun Hold", KeyGunHoldArms)},
        {"Entering Car (1)", EnterCar()},
        {"Player Go", LeaveCar()},
        {"Standing Up", StandUp("Standing Up", true)},
        {"Turn Left", Turn("Turn Left", -1.0f)},
        {"Turn Right", Turn("Turn Right", 1.0f)},
        {"Alert Walk", AlertLocomotion("Alert Walk", 1.0f, alertWalk)},
        {"Alert Run", AlertLocomotion("Alert Run", 0.7f, alertRun)},
        {"Strafe Left", Locomotion("Strafe Left", 1.0f, strafeLeft)},
        {"Strafe Right", Locomotion("Strafe Right", 1.0f, strafeRight)},
        {"Walk Backwards", Locomotion("Walk Backwards", 1.0f, backwards)},
        {"Hit Front", Hit("Hit Front", {18, 0, 0}, {12, 0, 0})},
        {"Hit Side", Hit("Hit Side", {5, 25, 10}, {0, 15, 12})},
        {"Death", Death()},
        {"Stand Up Face Up", StandUp("Stand Up Face Up", true)},
        {"Stand Up Face Down", StandUp("Stand Up Face Down", false)},
        {"Melee Attack", MeleeAttack()},
        {"Shoot", Shoot()},
        {"Cover Crouch Idle", CoverCrouch()},
        {"Cover Stand Idle", CoverStand()},
        {"Search", Search()},
        {"Surprised", Surprised()},
    };
    // Layers must be added in the order of the Layer enum, because AddTransitions and
    // BaseStateNames address them by those constants and not by the index returned here.
    int layer = controller.AddLayer("Base");
    for (const auto& [name, clip] : base) {
        controller.AddState(layer, name, clip);
    }
    controller.AddState(controller.AddLayer("Unarmed", 1.0f), "Unarmed", Unarmed());
    controller.AddState(controller.AddLayer("GunHold", 0.0f), "GunHold",
                        Held("GunHold", KeyGunHoldArms));
    controller.AddState(controller.AddLayer("Aim", 0.0f), "Aim", Held("Aim Stance", KeyAimOnly));
    int fight = controller.AddLayer("Fight", 0.0f);
    controller.AddState(fight, "Fight", Fight());
    controller.AddState(fight, "punch", Punch("punch", true));
    controller.AddState(fight, "CrossPunch", Punch("CrossPunch", false));
}

void When(AnimatorTransition& transition, const char* parameter, bool value = true) {
    transition.conditions.push_back(
        {parameter, value ? ConditionMode::If : ConditionMode::IfNot, 0.0f});
}

// Every bool starts off, so with default parameters no transition leaves a grounded state and
// a state played by name stays; a locomotion driver sets exactly one of idle / walk / run.
void AddTransitions(AnimatorController& controller) {
    for (const char* name : {"idle", "walk", "run", "jump", "inair", "punch", "CrossPunch"}) {
        controller.AddBool(name);
    }
    controller.AddFloat("Blend", 1.0f);

    // The arrays run in parallel: movement[i] is the bool that leads into grounded[i]. That gives
    // six crossings, two out of each state, and none from a state to itself.
    const char* grounded[] = {"Idle", "Walk", "Run"};
    const char* movement[] = {"idle", "walk", "run"};
    for (const char* from : grounded) {
        for (int i = 0; i < 3; ++i) {
            if (std::string(from) != grounded[i]) {
                When(controller.AddTransition(BaseLayer, from, grounded[i], 0.2f), movement[i]);
            }
        }
        When(controller.AddTransition(BaseLayer, from, "Jump", 0.1f), "jump");
        When(controller.AddTransition(BaseLayer, from, "In Air", 0.2f), "inair");
    }
    // No condition, only an exit time: Jump always passes into In Air. If "inair" is off by then,
    // the next transition takes the figure straight on to Idle.
    controller.AddTransition(BaseLayer, "Jump", "In Air", 0.1f).exitTime = 0.9f;
    // Landing goes through Idle even for a running figure; its "run" bool then carries it on from
    // there.
    When(controller.AddTransition(BaseLayer, "In Air", "Idle", 0.15f), "inair", false);
    // These two return to Idle by themselves. Other one-shot states, such as Death, Hit Front and
    // Melee Attack, have no way out here and last until another state is played.
    controller.AddTransition(BaseLayer, "Player Go", "Idle", 0.2f).exitTime = 1.0f;
    controller.AddTransition(BaseLayer, "Standing Up", "Idle", 0.2f).exitTime = 1.0f;

    // A punch is left when its bool goes off, not when its clip ends, so a bool that stays on
    // keeps the layer in the punch.
    for (const char* punch : {"punch", "CrossPunch"}) {
        When(controller.AddTransition(FightLayer, "Fight", punch, 0.05f), punch);
        When(controller.AddTransition(FightLayer, punch, "Fight", 0.1f), punch, false);
    }
}

}  // namespace

std::shared_ptr<AnimationClip> AimPose() {
    // Built and registered on the first call; later calls return the same clip. Until then the
    // library has no "Aim Pose".
    static const ClipPtr pose = [] {
        ClipPtr clip = MakeClip("Aim Pose", 1.0f, false);
        KeyAimArms(*clip, 0.0f);
        return clip;
    }();
    return pose;
}

// The first call builds the clips and states, then the transitions, and registers the controller
// once it is complete. Later calls return the same object, so a change made through it reaches
// every figure that uses it.
std::shared_ptr<AnimatorController> Controller() {
    static const std::shared_ptr<AnimatorController> controller = [] {
        auto built = std::make_shared<AnimatorController>("Humanoid");
        AddStates(*built);
        AddTransitions(*built);
        AssetLibrary<AnimatorController>::Add("Humanoid", built);
        return built;
    }();
    return controller;
}

const std::vector<std::string>& BaseStateNames() {
    // Collected once, on the first call, which also builds the controller if need be. States added
    // to it afterwards would not show up.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> built;
        for (const AnimatorState& state : Controller()->layers()[BaseLayer].states) {
            built.push_back(state.name);
        }
        return built;
    }();
    return names;
}

Animator& BuildAnimated(Scene& scene, std::string name, Transform* parent) {
    GameObject& root = Build(scene, std::move(name), parent);
    Animator& animator = root.AddComponent<Animator>();
    animator.controller = Controller();
    animator.avatar = AvatarAsset();
    return animator;
}

}  // namespace content::HumanoidAnimation
