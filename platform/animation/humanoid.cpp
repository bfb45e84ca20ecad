/*
 * Defines the humanoid skeleton as one table and derives from it the bone paths, the shared avatar
 * and the scene objects. Bone names serve both as path segments and as object names, so the paths
 * match the hierarchy Build creates. Paths and avatar are made on first use and then kept.
 */
#include "platform/animation/humanoid.h"

#include "platform/core/assets.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"

namespace engine::Humanoid {

// Rows follow the order of the Bone enum, and a parent must precede its children because BonePath
// and Build read its entry while filling their arrays. Offsets add up along the chain: a foot
// stands at 0.95 - 0.05 - 0.42 - 0.42 = 0.06 m.
const std::array<BoneDescription, kBoneCount>& Bones() {
    static const std::array<BoneDescription, kBoneCount> bones{{
        {"Hips", -1, {0, 0.95f, 0}},
        {"Spine", Hips, {0, 0.10f, 0}},
        {"Chest", Spine, {0, 0.20f, 0}},
        {"Neck", Chest, {0, 0.22f, 0}},
        {"Head", Neck, {0, 0.10f, 0}},
        {"LeftUpperArm", Chest, {-0.19f, 0.18f, 0}},
        {"LeftForearm", LeftUpperArm, {0, -0.28f, 0}},
        {"LeftHand", LeftForearm, {0, -0.25f, 0}},
        {"RightUpperArm", Chest, {0.19f, 0.18f, 0}},
        {"RightForearm", RightUpperArm, {0, -0.28f, 0}},
        {"RightHand", RightForearm, {0, -0.25f, 0}},
        {"LeftThigh", Hips, {-0.1f, -0.05f, 0}},
        {"LeftShin", LeftThigh, {0, -0.42f, 0}},
        {"LeftFoot", LeftShin, {0, -0.42f, 0}},
        {"RightThigh", Hips, {0.1f, -0.05f, 0}},
        {"RightShin", RightThigh, {0, -0.42f, 0}},
        {"RightFoot", RightShin, {0, -0.42f, 0}},
    }};
    return bones;
}

const std::string& BonePath(int bone) {
    static const std::array<std::string, kBoneCount> paths = [] {
        std::array<std::string, kBoneCount> built;
        for (int i = 0; i < kBoneCount; ++i) {
            int parent = Bones()[i].parent;
            // LeftShin extends its parent's finished Hips/LeftThigh to Hips/LeftThigh/LeftShin.
            built[i] = parent < 0 ? Bones()[i].name : built[parent] + "/" + Bones()[i].name;
        }
        return built;
    }();
    return paths.at(bone);
}

std::shared_ptr<Avatar> AvatarAsset() {
    static const std::shared_ptr<Avatar> avatar = [] {
        auto built = std::make_shared<Avatar>();
        built->name = "Humanoid";
        built->isHuman = true;
        for (int i = 0; i < kBoneCount; ++i) {
            built->bonePaths.push_back(BonePath(i));
        }
        // Runs only on the first call, so later calls return the registered object.
        AssetLibrary<Avatar>::Add("Humanoid", built);
        return built;
    }();
    return avatar;
}

GameObject& Build(Scene& scene, std::string name, Transform* parent) {
    GameObject& root = scene.CreateObject(std::move(name), parent);
    // Transforms made so far, by bone index. The pointers are used after further CreateObject
    // calls, which must therefore leave existing transforms in place.
    std::array<Transform*, kBoneCount> made{};
    for (int i = 0; i < kBoneCount; ++i) {
        const BoneDescription& bone = Bones()[i];
        Transform* under = bone.parent < 0 ? &root.transform() : made[bone.parent];
        GameObject& object = scene.CreateObject(bone.name, under);
        object.transform().SetLocalPosition(bone.restPosition);
        made[i] = &object.transform();
    }
    return root;
}

}  // namespace engine::Humanoid
