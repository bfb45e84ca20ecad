/*
 * Pins down the humanoid rig: seventeen bones found by slash-separated paths below the root, one
 * shared avatar asset, and the head and left foot at fixed standing heights.
 */
#include "animation_fixture.h"

namespace engine::testing {
namespace {

TEST_F(AnimationTest, TheSkeletonHasSeventeenBonesFoundByPath) {
    GameObject& person = Humanoid::Build(scene, "Person");
    auto world = [&](int bone) {
        return person.transform().Find(Humanoid::BonePath(bone))->position();
    };
    EXPECT_EQ(Humanoid::kBoneCount, 17);
    EXPECT_EQ(Humanoid::BonePath(Humanoid::RightHand),
              "Hips/Spine/Chest/RightUpperArm/RightForearm/RightHand");
    RegisterAnimationComponents();
    std::shared_ptr<Avatar> avatar = AssetLibrary<Avatar>::Find("Humanoid");
    ASSERT_EQ(avatar, Humanoid::AvatarAsset());
    EXPECT_EQ(avatar->bonePaths.size(), 17u);
    EXPECT_TRUE(avatar->isHuman);
    // The bone index is streamed into the message, so a failure tells which path no longer
    // resolves.
    for (int bone = 0; bone < Humanoid::kBoneCount; ++bone) {
        EXPECT_NE(person.transform().Find(Humanoid::BonePath(bone)), nullptr) << bone;
    }
    EXPECT_NEAR(world(Humanoid::LeftFoot).y, 0.06f, 1e-4f);
    EXPECT_NEAR(world(Humanoid::Head).y, 1.57f, 1e-4f);
}

}  // namespace
}  // namespace engine::testing
