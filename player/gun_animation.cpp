/*
 * Builds the gun's controller on the first call and hands the same shared one to later callers.
 * The bool "shoot" alone moves it between the two states, in both directions.
 */
#include "player/gun_animation.h"

#include "platform/core/assets.h"

namespace Dravik::Shooting {

namespace {
constexpr float kRecoilCycle = 0.12f;      // seconds
constexpr float kRecoilBack = 0.04f;       // metres along -z
constexpr float kRecoilCrossFade = 0.05f;  // seconds
}  // namespace

std::shared_ptr<engine::AnimatorController> GunController() {
    static const std::shared_ptr<engine::AnimatorController> controller = [] {
        auto built = std::make_shared<engine::AnimatorController>("Gun");
        built->AddBool("shoot");
        const int base = built->AddLayer("Base");
        auto idle = std::make_shared<engine::AnimationClip>("Gun Idle", 1.0f, true);
        // A single key holds the rest position, so fading back to Idle also brings home a recoil
        // cut short.
        idle->AddPositionKey("", 0.0f, engine::Vector3::zero());
        auto recoil = std::make_shared<engine::AnimationClip>("Gun Fire", kRecoilCycle, true);
        recoil->AddPositionKey("", 0.0f, engine::Vector3::zero());
        // Halfway through, the pivot is 0.04 m back and a quarter of that, 0.01 m, up.
        recoil->AddPositionKey("", kRecoilCycle * 0.5f,
                               engine::Vector3(0.0f, kRecoilBack * 0.25f, -kRecoilBack));
        // Ends where it began, so the loop has no jump.
        recoil->AddPositionKey("", kRecoilCycle, engine::Vector3::zero());
        built->AddState(base, "Idle", idle);
        built->AddState(base, "Fire", recoil);
        built->AddTransition(base, "Idle", "Fire", kRecoilCrossFade)
            .conditions.push_back({"shoot", engine::ConditionMode::If, 0.0f});
        built->AddTransition(base, "Fire", "Idle", kRecoilCrossFade)
            .conditions.push_back({"shoot", engine::ConditionMode::IfNot, 0.0f});
        // Inside the static's initialiser, so registration happens once.
        engine::AssetLibrary<engine::AnimatorController>::Add("Gun", built);
        return built;
    }();
    return controller;
}

}  // namespace Dravik::Shooting
