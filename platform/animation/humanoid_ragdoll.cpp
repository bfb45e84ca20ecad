/*
 * Turns the humanoid skeleton into a ragdoll and switches it between following the animation and
 * falling freely. One table describes the body parts: AddRagdoll reads it to put a capsule, a
 * rigidbody and, where a part has a parent, a joint on the matching bone, and SetRagdollMode walks
 * it again to flip those components. Bones are found by path under the given root, and an absent
 * bone is skipped. AddRagdoll must come first, because SetRagdollMode creates nothing and passes
 * over bones without the components.
 */
#include "platform/animation/humanoid.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"

namespace engine::Humanoid {

// Friction multiplies: against ground of the default 0.6 this gives 0.6, enough for a limp
// body to stop on a 30 degree slope (tan 30 = 0.58) instead of sliding to its foot.
constexpr float kRagdollFriction = 1.0f;

// Keep a parent's row above its children's: AddRagdoll links each joint to the rigidbody already
// on the parent bone, which is there only if the parent came first.
const std::vector<RagdollPart>& RagdollParts() {
    // The hips capsule stands upright and stays narrower than the hanging arms: a forearm
    // overlapping the hips would be kicked away from them when the ragdoll is released.
    static const std::vector<RagdollPart> parts = {
        {Hips, -1, {0, 0.05f, 0}, 0.14f, 0.34f, 1, 12.0f, 0, 0, 0},
        {Chest, Hips, {0, 0.10f, 0}, 0.16f, 0.46f, 0, 14.0f, -20, 20, 10},
        {Head, Chest, {0, 0.10f, 0}, 0.11f, 0.22f, 1, 5.0f, -40, 25, 25},
        {LeftUpperArm, Chest, {0, -0.14f, 0}, 0.05f, 0.30f, 1, 2.0f, -70, 10, 50},
        {LeftForearm, LeftUpperArm, {0, -0.20f, 0}, 0.045f, 0.42f, 1, 1.5f, -90, 0, 0},
        {RightUpperArm, Chest, {0, -0.14f, 0}, 0.05f, 0.30f, 1, 2.0f, -70, 10, 50},
        {RightForearm, RightUpperArm, {0, -0.20f, 0}, 0.045f, 0.42f, 1, 1.5f, -90, 0, 0},
        {LeftThigh, Hips, {0, -0.21f, 0}, 0.07f, 0.48f, 1, 7.0f, -70, 20, 30},
        {LeftShin, LeftThigh, {0, -0.23f, 0}, 0.055f, 0.50f, 1, 4.0f, 0, 90, 0},
        {RightThigh, Hips, {0, -0.21f, 0}, 0.07f, 0.48f, 1, 7.0f, -70, 20, 30},
        {RightShin, RightThigh, {0, -0.23f, 0}, 0.055f, 0.50f, 1, 4.0f, 0, 90, 0},
    };
    return parts;
}

// Returns the capsules in table order with absent bones left out, so an index here need not match
// one in RagdollParts. Call it once per skeleton, since it adds components without looking for
// earlier ones.
std::vector<Collider*> AddRagdoll(GameObject& root, RagdollMode mode) {
    std::vector<Collider*> colliders;
    bool animated = mode == RagdollMode::Animated;
    for (const RagdollPart& part : RagdollParts()) {
        Transform* bone = root.transform().Find(BonePath(part.bone));
        if (!bone) {
            continue;
        }
        GameObject& object = bone->gameObject();
        auto& capsule = object.AddComponent<CapsuleCollider>();
        capsule.SetCenter(part.center);
        capsule.SetRadius(part.radius);
        capsule.SetHeight(part.height);
        capsule.SetDirection(part.direction);
        capsule.SetTrigger(animated);
        capsule.SetFriction(kRagdollFriction);
        auto& body = object.AddComponent<Rigidbody>();
        body.SetMass(part.mass);
        body.SetKinematic(animated);
        body.SetAngularDrag(1.0f);
        if (part.parentBone >= 0) {
            Transform* parent = root.transform().Find(BonePath(part.parentBone));
            auto& joint = object.AddComponent<CharacterJoint>();
            joint.connectedBody = parent ? parent->gameObject().GetComponent<Rigidbody>() : nullptr;
            // Twist turns about the bone's right axis. A forearm, with twist from -90 to 0 and
            // swing 0, is left as a hinge that bends one way.
            joint.axis = Vector3::right();
            joint.swingAxis = Vector3::forward();
            joint.lowTwistLimit = part.lowTwist;
            joint.highTwistLimit = part.highTwist;
            joint.swing1Limit = part.swing;
            joint.swing2Limit = part.swing;
            joint.enableCollision = false;
        }
        colliders.push_back(&capsule);
    }
    return colliders;
}

void SetRagdollMode(GameObject& root, RagdollMode mode) {
    bool animated = mode == RagdollMode::Animated;
    for (const RagdollPart& part : RagdollParts()) {
        Transform* bone = root.transform().Find(BonePath(part.bone));
        if (!bone) {
            continue;
        }
        if (auto* capsule = bone->gameObject().GetComponent<CapsuleCollider>()) {
            capsule->SetTrigger(animated);
        }
        if (auto* body = bone->gameObject().GetComponent<Rigidbody>()) {
            // Stops the body as it returns to the animation, so the speed of a fall is not kept
            // for the next release.
            if (animated) {
                body->SetVelocity(Vector3::zero());
                body->SetAngularVelocity(Vector3::zero());
            }
            body->SetKinematic(animated);
        }
    }
}

}  // namespace engine::Humanoid
