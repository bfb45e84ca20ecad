/*
 * Checks the ragdoll first as data and then in motion. The first test walks the part list and
 * requires a root at index 0, parents ahead of their children and a total mass near 60. The second
 * builds a simulated person, pins the trunk, kicks two knees and two elbows once, and tracks how
 * far the joints turn over 40 frames.
 */
#include <algorithm>
#include <cmath>
#include <iterator>

#include "ragdoll_fixture.h"

namespace engine::testing {
namespace {

TEST_F(RagdollTest, TheDescriptionCoversTheBodyWithSaneLimits) {
    const auto& parts = Humanoid::RagdollParts();
    EXPECT_EQ(parts.size(), 11u);
    float mass = 0.0f;
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& part = parts[i];
        mass += part.mass;
        EXPECT_GT(part.radius, 0.0f);
        EXPECT_LE(part.lowTwist, 0.0f);
        EXPECT_GE(part.highTwist, 0.0f);
        if (i == 0) {
            EXPECT_EQ(part.parentBone, -1);
            continue;
        }
        // A parent has to sit at a smaller index, so one pass in list order meets it before its
        // children.
        bool parentFirst = false;
        for (size_t j = 0; j < i; ++j) {
            parentFirst |= parts[j].bone == part.parentBone;
        }
        EXPECT_TRUE(parentFirst) << Humanoid::Bones()[part.bone].name;
    }
    EXPECT_NEAR(mass, 60.0f, 2.0f);
}

// Knees bend only backwards and elbows only forwards: a kick the other way meets the joint
// limit, a kick the right way bends the joint without passing its range.
TEST_F(RagdollTest, KneesAndElbowsBendOneWayWithinTheirLimits) {
    struct Case {
        Humanoid::Bone bone;
        float kick;  // impulse along z, newton seconds
        float low;   // degrees the joint may reach about x, child relative to parent
        float high;
        bool bends;
    };
    const Case cases[] = {
        {Humanoid::LeftShin, -8.0f, 0.0f, 90.0f, true},
        {Humanoid::RightShin, 8.0f, 0.0f, 90.0f, false},
        {Humanoid::LeftForearm, 4.0f, -90.0f, 0.0f, true},
        {Humanoid::RightForearm, -4.0f, -90.0f, 0.0f, false},
    };
    GameObject& person = Humanoid::Build(scene, "Person");
    person.transform().SetPosition({0, 2, 0});
    Humanoid::AddRagdoll(person, Humanoid::RagdollMode::Simulated);
    // Hips and chest become kinematic so that the body hangs in the air and the limbs swing from
    // anchors that the kicks cannot move.
    Bone(person, Humanoid::Hips).GetComponent<Rigidbody>()->SetKinematic(true);
    Bone(person, Humanoid::Chest).GetComponent<Rigidbody>()->SetKinematic(true);
    scene.Step(kFrame);
    for (const Case& c : cases) {
        Bone(person, c.bone)
            .GetComponent<Rigidbody>()
            ->AddForce({0, 0, c.kick}, ForceMode::Impulse);
    }
    // Measures the child's down axis in the parent's frame, so movement of the whole limb cancels
    // out. A straight joint gives 0 degrees; knees bend to positive angles and elbows to negative
    // ones.
    auto bend = [&](int bone) {
        Transform& parent = Bone(person, Humanoid::Bones()[bone].parent);
        Quaternion local = Quaternion::Inverse(parent.rotation()) * Bone(person, bone).rotation();
        return Vector3::SignedAngle(Vector3::down(), local * Vector3::down(), Vector3::right());
    };
    // Peaks are kept as magnitudes because the two kinds of joint bend with opposite signs.
    std::vector<float> most(std::size(cases), 0.0f);
    for (int frame = 0; frame < 40; ++frame) {
        scene.Step(kFrame);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            float angle = bend(c.bone);
            // Five degrees of slack on both ends: a shin may read from -5 to 95, a forearm from
            // -95 to 5.
            EXPECT_GE(angle, c.low - 5.0f) << Humanoid::Bones()[c.bone].name << " frame " << frame;
            EXPECT_LE(angle, c.high + 5.0f) << Humanoid::Bones()[c.bone].name << " frame " << frame;
            most[i] = std::max(most[i], std::fabs(angle));
        }
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const char* name = Humanoid::Bones()[cases[i].bone].name;
        if (cases[i].bends) {
            EXPECT_GT(most[i], 15.0f) << name;
        } else {
            EXPECT_LT(most[i], 5.0f) << name;
        }
    }
}

}  // namespace
}  // namespace engine::testing
