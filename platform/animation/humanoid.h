#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/math/math.h"

namespace engine {

class Collider;
class GameObject;
class Scene;
class Transform;

// The one procedural humanoid skeleton: 17 bones as scene objects under a root (about 1.77 m
// tall, facing +z, feet at y = 0), its avatar and its ragdoll. Clips and controllers that
// animate it belong to the game's content.
namespace Humanoid {

enum Bone {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    LeftForearm,
    LeftHand,
    RightUpperArm,
    RightForearm,
    RightHand,
    LeftThigh,
    LeftShin,
    LeftFoot,
    RightThigh,
    RightShin,
    RightFoot,
    kBoneCount
};

// One bone: its object name, parent bone (-1: the root) and rest position in metres relative
// to the parent. Limbs hang along -y in the rest pose; rest rotations are the identity.
struct BoneDescription {
    const char* name;
    int parent;
    Vector3 restPosition;
};

const std::array<BoneDescription, kBoneCount>& Bones();
// '/'-separated path from the root, e.g. "Hips/Spine/Chest".
const std::string& BonePath(int bone);

// The shared avatar of every humanoid (registered in AssetLibrary as "Humanoid").
std::shared_ptr<Avatar> AvatarAsset();

// Creates the root object `name` with the bone objects under it in the rest pose.
GameObject& Build(Scene& scene, std::string name, Transform* parent = nullptr);

// One body of the ragdoll: a capsule on `bone` (in the bone's local space) with its mass, and
// the joint that ties it to the body of `parentBone` (-1 for the hips, which have none). The
// joint twists about the bone's local x (bending knees and elbows) within [lowTwist,
// highTwist] degrees and swings by up to `swing` degrees about its local z and y.
struct RagdollPart {
    Bone bone;
    int parentBone;
    Vector3 center;   // metres, local
    float radius;     // metres, > 0
    float height;     // metres, total length including the caps
    int direction;    // capsule axis: 0 = x, 1 = y, 2 = z
    float mass;       // kilograms, > 0
    float lowTwist;   // degrees, [-180, 0]
    float highTwist;  // degrees, [0, 180]
    float swing;      // degrees, [0, 180]
};

// The 11 bodies of the ragdoll (hips, chest, head, upper arms, forearms with hands, thighs,
// shins with feet), parents before children; about 60 kg in all.
const std::vector<RagdollPart>& RagdollParts();

// How the ragdoll's bodies start: driven by animation (kinematic bodies with trigger
// colliders that still answer queries) or simulated (solid, falling under gravity).
enum class RagdollMode { Animated, Simulated };

// Adds a capsule collider, a rigid body and (except on the hips) a character joint to each
// ragdoll bone under a humanoid root made by Build; the two bodies of a joint never collide
// with each other. The capsules have friction 1 so that a limp body stops on slopes of up to
// about 30 degrees of default-friction ground. Returns the colliders, in part order.
std::vector<Collider*> AddRagdoll(GameObject& root, RagdollMode mode);
// Switches an existing ragdoll between the two modes; simulated bodies keep their velocity
// and going back to animated zeroes it.
void SetRagdollMode(GameObject& root, RagdollMode mode);

}  // namespace Humanoid
}  // namespace engine
