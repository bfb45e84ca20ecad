#pragma once
#include <deque>
#include <string>
#include <vector>

#include "ai/behaviours/cover_shooter_behaviour.h"
#include "ai/behaviours/going_to_cover_behaviour.h"
#include "ai/behaviours/tarvix_ai_cover_manager.h"
#include "ai/register/register_ai_components.h"
#include "attack_fixture.h"
#include "content/register_content.h"
#include "platform/audio/audio.h"
#include "platform/render/render_system.h"

namespace ai_test {

using TarvixAISpace::CoverShooterBehaviour;
using TarvixAISpace::GoingToCoverBehaviour;
using TarvixAISpace::TarvixAICoverManager;
using Decision = CoverShooterBehaviour::FirstSightDecision;
using BlownDecision = CoverShooterBehaviour::CoverBlownDecision;
using TarvixAISpace::PointFound;

constexpr int kCoverLayer = 14;

// The AI level with a cover layer west of the wall, both covers thin in z so their broad faces
// look along z:
// - "LowCover", 1 m tall (exactly the default minimum), 4 m wide, centred at (-14, 0, 2);
// - "HighCover", 3 m tall (exactly the default high-cover height), 4 m wide, at (-5, 0, 3).
// The covers block the mesh but are not walkable. Shooters are built in code: their fields are
// the defaults unless a test sets them, with the test animation names.
class CoverTest : public AttackTest {
  protected:
    CoverTest() {
        for (const char* name : {"Aim", "CoverLow", "CoverHigh"}) {
            controller->AddState(0, name, nullptr);
        }
        lowCover = &CoverBox("LowCover", {-14, 0.5f, 2}, {4, 1, 0.6f});
        highCover = &CoverBox("HighCover", {-5, 1.5f, 3}, {4, 3, 0.6f});
        nav->walkableLayers =
            ~(engine::LayerMask::Of(kObstacleLayer) | engine::LayerMask::Of(kCoverLayer));
        EXPECT_TRUE(nav->BakeFromScene(scene));
    }

    GameObject& CoverBox(const std::string& name, const Vector3& center, const Vector3& size) {
        return Box(name, center, size, kCoverLayer);
    }

    // An instance of the game's cover-shooter template (the component types and clips it
    // names registered first), or null with the load error reported.
    TarvixAI* TemplateShooter(const Vector3& position) {
        engine::RegisterPhysicsComponents();
        engine::RegisterNavigationComponents();
        engine::RegisterAnimationComponents();
        engine::RegisterAudioComponents();
        engine::RegisterRenderComponents();
        RegisterAiComponents();
        content::RegisterAnimationAssets();
        engine::SceneFile::SetDataRoot(AI_TEST_DATA_DIR);
        auto variant = engine::Template::FromFile("templates/agent_cover.json");
        engine::LogCapture log;
        GameObject* object =
            variant ? variant->Instantiate(scene, position, Quaternion::identity()) : nullptr;
        EXPECT_NE(object, nullptr) << (log.lines().empty() ? "" : log.lines().front().text);
        return object ? object->GetComponent<TarvixAI>() : nullptr;
    }

    // A cover shooter in `alert`, turning to `attack` on sight, with its cover behaviour.
    TarvixAI& Shooter(const Vector3& position, float yawDegrees = 0.0f, bool withCover = true) {
        TarvixAI& agent = MakeAgent(position, yawDegrees);
        HoldAlertAt(agent, position);
        agent.coverShooterMode = true;
        auto& shooter = agent.gameObject().AddComponent<CoverShooterBehaviour>();
        NameFighterAnims(shooter);
        shooter.shootingAnim = "Shoot";
        agent.coverShooterBehaviour = &shooter;
        if (withCover) {
            auto& cover = agent.gameObject().AddComponent<GoingToCoverBehaviour>();
            cover.coverLayers = engine::LayerMask::Of(kCoverLayer);
            cover.lowCoverAnim = "CoverLow";
            cover.highCoverAnim = "CoverHigh";
            agent.goingToCoverBehaviour = &cover;
        }
        return agent;
    }
    static CoverShooterBehaviour& ShooterOf(TarvixAI& agent) {
        return *agent.GetComponent<CoverShooterBehaviour>();
    }
    static GoingToCoverBehaviour& CoverOf(TarvixAI& agent) {
        return *agent.GetComponent<GoingToCoverBehaviour>();
    }
    // The agent that holds `cover`, or null.
    static const engine::Transform* Holder(GameObject& cover) {
        const auto* marker = cover.GetComponent<TarvixAICoverManager>();
        return marker ? marker->occupiedBy.get() : nullptr;
    }
    // Records the game time of every shot of the agent.
    std::vector<float>& CountShots(TarvixAI& agent) {
        shotLog.emplace_back();
        std::vector<float>* shots = &shotLog.back();
        ShooterOf(agent).shootEvent.AddListener(
            [shots] { shots->push_back(engine::Time::time()); });
        return *shots;
    }

    GameObject* lowCover = nullptr;
    GameObject* highCover = nullptr;
    std::deque<std::vector<float>> shotLog;  // stable addresses
};

}  // namespace ai_test
