/*
 * Plays the arena, and for some checks the city and the AI samples, without a window and checks
 * the outcome of fights, damage, alerts, HUD layout and shots. Most steps follow one pattern: load
 * a scene, let some frames pass, cause an event directly through a component or wait for it frame
 * by frame, then read the state it left. The fixture's seed and fixed frame length make the waits
 * repeatable. The last test goes through the game's headless runner and reads its text summary
 * instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ai/behaviours/alert_tag_behaviour.h"
#include "ai/behaviours/cover_shooter_behaviour.h"
#include "ai/core/hit_state_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "game/arena/arena_watch.h"
#include "game/combat/agent_damage.h"
#include "game/combat/player_health.h"
#include "game/combat/player_health_bar.h"
#include "game/combat/player_punch.h"
#include "game/game_scenes.h"
#include "game/headless_runner.h"
#include "platform/core/core.h"
#include "platform/core/scene_file.h"
#include "platform/core/template.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/dial.h"
#include "platform/ui/minimap.h"
#include "platform/ui/text_label.h"
#include "platform/ui/virtual_joystick.h"
#include "player/input_system_manager.h"
#include "tests/game/one_shots.h"
#include "world/build_settings.h"

namespace game {
namespace {

using engine::Vector3;
using State = TarvixAI::State;
// Build indices passed to LoadSceneNow and SceneName; they must agree with the order in the build
// settings, and two of the tests check the name behind the index.
constexpr int kArena = 4;
constexpr int kCityScene = 1;
constexpr int kAiSamples = 5;

// The arena as the game loads it, headless, seeded, at fixed 1/60 s frames.
class ArenaTest : public ::testing::Test {
  protected:
    // The scene member exists before this body runs, but it is empty: systems and the scene list
    // are put in here and a test then loads the scene it needs. The data root is set before the
    // build settings and the scenes are loaded.
    ArenaTest() {
        StartFreshRun(11);
        engine::Log::SetStderrEnabled(false);
        engine::SceneFile::SetDataRoot(PLAYGROUND_DATA_DIR);
        BuildSettings::Set(BuildSettings::Load());
        InstallSystems(scene, /*windowed=*/false);
        RegisterScenes();
    }
    // This body runs while the scene is still alive, since members are destroyed after it. It puts
    // the global input manager and log switch back for the next test.
    ~ArenaTest() override {
        Dravik::INPUTSystemManger::InputSystemManager::Instance.Reset();
        engine::Log::SetStderrEnabled(true);
    }
    // The 0.5 rounds to the nearest frame, so Seconds(1.0f / 60.0f) is one frame even when the
    // product comes out just under 1, where a plain cast would give none.
    void Seconds(float seconds) { scene.Run(static_cast<int>(seconds * 60.0f + 0.5f)); }
    TarvixAI& Agent(const std::string& name) {
        engine::GameObject* object = scene.Find(name);
        EXPECT_NE(object, nullptr) << name;
        return *object->GetComponent<TarvixAI>();
    }
    // Looked up on each call, so a test that loads another scene doesn't keep hold of the old
    // player.
    engine::GameObject& Player() { return *scene.Find("Player"); }
    PlayerHealth& Health() { return *Player().GetComponent<PlayerHealth>(); }
    // Puts the player `metres` in front of the agent, facing it.
    void StandBefore(TarvixAI& agent, float metres) {
        const engine::Transform& at = agent.transform();
        // The spot lies along the agent's forward direction, and the rotation looks from there
        // back to the agent. For an agent at the origin facing +z and 2 metres, the player stands
        // at z 2 looking towards -z.
        const Vector3 spot = at.position() + at.forward() * metres;
        auto* controller = Player().GetComponent<engine::CharacterController>();
        // The controller is off during the move, so the player is put down at the spot and does
        // not walk or collide its way there.
        controller->SetEnabled(false);
        Player().transform().SetPositionAndRotation(
            spot, engine::Quaternion::LookRotation(at.position() - spot));
        controller->SetEnabled(true);
    }

    engine::Scene scene;
};

TEST_F(ArenaTest, TheArenaHoldsEveryKindOfAgentAndThePlayerWithHealthOnTheHud) {
    ASSERT_TRUE(scene.LoadSceneNow(kArena));
    EXPECT_EQ(SceneName(kArena), "arena");
    for (const char* name :
         {"Guard West", "Guard East", "Melee 0", "Melee 1", "Melee 2", "Ranged 0", "Civilian 0",
          "Civilian 1", "Companion", "Cover 0", "Cover 1"}) {
        EXPECT_NE(scene.Find(name), nullptr) << name;
    }
    for (const char* name :
         {"Ramp", "EnemyDummy", "Crate", "Island", "Radio", "InnerWallWest", "Suspicious Crate"}) {
        // One loop checks both ways: Ramp, EnemyDummy and Crate must be missing and the other four
        // present. The lookup goes by the whole name, so Suspicious Crate does not count as Crate.
        EXPECT_EQ(scene.Find(name) != nullptr, std::string(name) != "Ramp" &&
                                                   std::string(name) != "EnemyDummy" &&
                                                   std::string(name) != "Crate")
            << name;
    }
    Seconds(0.5f);
    EXPECT_EQ(Health().health(), 100.0f);
    // Comparing addresses shows that the bar and the flash watch this very player's health and not
    // another component with the same value.
    EXPECT_EQ(scene.FindObjectOfType<PlayerHealthBar>()->health.get(), &Health());
    EXPECT_EQ(scene.FindObjectOfType<HitFlash>()->health.get(), &Health());
    // The island is on the mesh but joined to nothing.
    TarvixAI& guard = Agent("Guard West");
    // A pair of checks: the first shows that the point has mesh under it, so the second fails to
    // reach it for want of a connection and not for want of ground.
    EXPECT_TRUE(guard.IsPointOnNavMesh({14, 1.5f, 44}, 0.5f));
    EXPECT_FALSE(guard.IsPathReachable({14, 1.5f, 44}, false));
}

// The health runs 100, 80, 60, 40 over three punches of 20, then 15 and 0 over two bullets of 25.
// The last bullet would take it to -10, so the exact 0 also checks that health stops there. That
// makes the five hits counted further down.
TEST_F(ArenaTest, PunchesFlinchEveryThirdKnocksOutAndEnoughKillWithoutDestroying) {
    ASSERT_TRUE(scene.LoadSceneNow(kArena));
    Seconds(0.5f);
    TarvixAI& agent = Agent("Melee 0");
    auto& damage = *agent.GetComponent<AgentDamage>();
    auto& punch = *Player().GetComponent<PlayerPunch>();
    StandBefore(agent, 1.0f);
    Seconds(0.1f);
    ASSERT_EQ(punch.Land(), 1) << "the blow reaches the agent in front";
    const Vector3 chest = agent.transform().position() + Vector3(0, 1.2f, 0);
    // Read straight after the blow with no frame in between, while the sound is still there. Stems
    // are compared as a set, so the check is about which sounds play and not how many.
    EXPECT_EQ(game_sound_test::Stems(game_sound_test::OneShotsNear(scene, chest, 1.0f)),
              std::set<std::string>{"Punch"})
        << "the blow is heard where it lands";
    EXPECT_EQ(agent.state, State::hit);
    EXPECT_EQ(damage.health(), 80.0f);
    EXPECT_EQ(agent.hitEnemy.get(), &Player());
    const auto* hit = agent.hitStateBehaviour.As<TarvixAISpace::HitStateBehaviour>().get();
    ASSERT_NE(hit, nullptr);
    // The pause lets the flinch play out, yet it is short enough for the next punch to count as
    // one in a row.
    Seconds(1.5f);
    damage.TakePlayerHit(20.0f, Dravik::HitKind::Punch, &Player());
    Seconds(1.5f);
    damage.TakePlayerHit(20.0f, Dravik::HitKind::Punch, &Player());
    EXPECT_GT(agent.knockOutRegister, 0) << "the third punch in a row knocks out";
    // A long wait before the bullets, so they meet an agent that has had time to get over the
    // knockout.
    Seconds(8.0f);
    damage.TakePlayerHit(25.0f, Dravik::HitKind::Bullet, nullptr);
    EXPECT_NE(agent.state, State::death);
    damage.TakePlayerHit(25.0f, Dravik::HitKind::Bullet, nullptr);
    EXPECT_EQ(agent.state, State::death);
    EXPECT_EQ(damage.health(), 0.0f);
    // Gives a delayed removal six seconds to show itself before the corpse is looked for.
    Seconds(6.0f);
    EXPECT_FALSE(agent.gameObject().destroyed()) << "a corpse stays";
    damage.TakePlayerHit(25.0f, Dravik::HitKind::Bullet, nullptr);
    EXPECT_EQ(damage.hitsTaken(), 5) << "corpses take no more hits";
    // Leaving the death state is the revival; the healing is checked after a few frames have run.
    agent.ChangeState("normal");
    Seconds(0.1f);
    EXPECT_EQ(damage.health(), 100.0f) << "revived agents are healed";
}

TEST_F(ArenaTest, APlayerBulletHitsAnAgentWithoutAHoleAndCompanionsAreSpared) {
    ASSERT_TRUE(scene.LoadSceneNow(kArena));
    Seconds(0.5f);
    TarvixAI& agent = Agent("Ranged 0");
    const Vector3 chest = agent.transform().position() + Vector3(0, 1.0f, 0);
    // The bullet starts 1.5 behind the agent's back and flies the way it faces. At 80 a second it
    // covers about 1.33 per frame and so arrives within two frames; the six frames below are
    // ample.
    const Vector3 muzzle = chest - agent.transform().forward() * 1.5f;
    auto bullet = engine::Template::FromFile("templates/player_bullet.json");
    engine::GameObject* shot = bullet->Instantiate(scene, muzzle, engine::Quaternion::identity());
    shot->GetComponent<engine::Rigidbody>()->SetVelocity((chest - muzzle).normalized() * 80.0f);
    Seconds(0.1f);
    EXPECT_EQ(game_sound_test::Stems(game_sound_test::OneShotsNear(scene, chest, 1.0f)),
              std::set<std::string>{"Body Hit"});
    EXPECT_EQ(agent.GetComponent<AgentDamage>()->hitsTaken(), 1);
    EXPECT_EQ(agent.state, State::hit);
    // Holes belong to other surfaces, and here the bullet struck a body.
    EXPECT_EQ(scene.Find("BulletHole"), nullptr);

    // An ordinary melee agent is switched to companion mode, so the flag alone must account for
    // the 50 damage being ignored.
    TarvixAI& other = Agent("Melee 1");
    other.companionMode = true;
    other.GetComponent<AgentDamage>()->TakePlayerHit(50.0f, Dravik::HitKind::Bullet, nullptr);
    EXPECT_EQ(other.GetComponent<AgentDamage>()->health(), 100.0f);
}

TEST_F(ArenaTest, AMeleeAgentHurtsThePlayerWhoFallsAndRespawnsAtTheNearestSafePoint) {
    ASSERT_TRUE(scene.LoadSceneNow(kArena));
    Seconds(0.5f);
    TarvixAI& agent = Agent("Melee 2");
    StandBefore(agent, 2.0f);
    agent.SetEnemy(Player(), true, false);  // as a sighting would
    Seconds(0.5f);
    agent.Attack();  // its turn, as the enemy manager hands them out
    auto& blows = *agent.GetComponent<AgentAttackDamage>();
    // Waits at most 600 frames, ten seconds, one at a time. Stopping on the very frame of the
    // first blow matters, because the sound and the flash are read next and both fade.
    for (int i = 0; i < 600 && blows.blowsLanded() == 0; ++i) {
        Seconds(1.0f / 60.0f);
    }
    ASSERT_GT(blows.blowsLanded(), 0) << "the agent fights and lands a blow";
    const Vector3 chest = Player().transform().position() + Vector3(0, 1.2f, 0);
    EXPECT_EQ(game_sound_test::Stems(game_sound_test::OneShotsNear(scene, chest, 0.5f)),
              std::set<std::string>{"Punch"});
    EXPECT_LT(Health().health(), 100.0f);
    EXPECT_GT(Health().FlashAmount(), 0.0f);

    // Away from the fight, nearest to the safe point inside the way in.
    auto* controller = Player().GetComponent<engine::CharacterController>();
    controller->SetEnabled(false);
    // Moved away so that other blows don't interfere and the nearest safe point is known: the
    // respawn is expected at (2, 12).
    Player().transform().SetPosition({-10, 0.05f, 14});
    controller->SetEnabled(true);
    Seconds(0.2f);
    // Ten times full health, so one call is sure to kill.
    Health().TakeDamage(1000.0f);
    ASSERT_TRUE(Health().dead());
    EXPECT_EQ(Player().tag(), "Untagged") << "agents lose a fallen player";
    EXPECT_FALSE(controller->enabled());
    // A second hit on a dead player must not count as another death.
    Health().TakeDamage(10.0f);
    EXPECT_EQ(Health().deaths(), 1);
    Seconds(2.0f);
    // The hips are taken as the second child of RagDoll, so reordering that hierarchy breaks this
    // lookup. The body must stay within 1.5 of the place of death and end up low, which shows that
    // it fell.
    const engine::Transform& hips = *Player().transform().Find("RagDoll")->GetChild(1);
    EXPECT_LT(Vector3::Distance(hips.position(), {-10, 0.5f, 14}), 1.5f) << "it lies where it fell";
    EXPECT_LT(hips.position().y, 0.6f);
    // Two seconds of the delay have already passed; this runs the rest and 0.2 more as a margin.
    Seconds(Health().respawnDelay - 2.0f + 0.2f);
    EXPECT_FALSE(Health().dead());
    EXPECT_EQ(Health().health(), 100.0f);
    EXPECT_EQ(Player().tag(), "Player");
    const Vector3 respawn = Player().transform().position();
    EXPECT_NEAR(respawn.x, 2.0f, 0.05f);
    EXPECT_NEAR(respawn.z, 12.0f, 0.05f);
    EXPECT_TRUE(controller->enabled());
}

TEST_F(ArenaTest, TheWestGuardNoticesTheCrateOnItsShelfAndRunsTheAlertTagBehaviour) {
    ASSERT_TRUE(scene.LoadSceneNow(kArena));
    TarvixAI& guard = Agent("Guard West");
    // Steps frame by frame for up to ten seconds and stops as soon as the state appears, since the
    // behaviour moves on by itself. The assertion after the loop tells a sighting from a timeout.
    for (int frame = 0; frame < 10 * 60 && guard.state != State::sawAlertTag; ++frame) {
        Seconds(1.0f / 60.0f);
    }
    ASSERT_EQ(guard.state, State::sawAlertTag) << "seen on its first leg";
    EXPECT_EQ(guard.sawAlertTagName, "Suspicious");
    EXPECT_TRUE(guard.GetComponent<TarvixAISpace::AlertTagBehaviour>()->isActiveAndEnabled());
    // Up to twenty seconds for the behaviour to finish; the first state after it must be alert.
    for (int frame = 0; frame < 20 * 60 && guard.state == State::sawAlertTag; ++frame) {
        Seconds(1.0f / 60.0f);
    }
    EXPECT_EQ(guard.state, State::alert) << "the behaviour ends in the alert state";
}

// The HUD's controls in every mode, the debugger's toggle aside: the pause menu and the
// phone's dial pad open over the HUD and are left out.
std::vector<const engine::Widget*> HudControls(engine::Scene& scene) {
    // The pointers belong to the scene's objects, so the list holds good until the next scene is
    // loaded.
    std::vector<const engine::Widget*> controls;
    for (const auto& object : scene.objects()) {
        engine::Transform& t = object->transform();
        // A chain of lookups that keeps the first kind found and tries the next one just when
        // nothing has turned up yet, so an object enters the list once at most.
        const engine::Widget* widget = object->GetComponent<engine::Button>();
        widget = widget ? widget : object->GetComponent<engine::VirtualJoystick>();
        widget = widget ? widget : object->GetComponent<engine::Dial>();
        widget = widget ? widget : object->GetComponent<engine::Minimap>();
        widget = widget ? widget : object->GetComponent<PlayerHealthBar>();
        // A control counts as modal if its direct parent is DialPad or its topmost ancestor is
        // PauseCanvas. An object without a parent is never modal.
        const bool modal = t.parent() && (t.parent()->gameObject().name() == "DialPad" ||
                                          t.root().gameObject().name() == "PauseCanvas");
        // The toggle is left out because the caller compares it with this list, and it would
        // overlap itself.
        if (widget && !modal && object->name() != "AiDebuggerButton") {
            controls.push_back(widget);
        }
    }
    return controls;
}

// In the arena and in the city, each with its own HUD.
TEST_F(ArenaTest, TheDebuggerToggleIsRoundAndClearOfEveryHudControlOnEachScreenShape) {
    // Both scenes go through the same checks; the controls are gathered again after each load
    // because the old ones are gone.
    for (const int sceneIndex : {kArena, kCityScene}) {
        SCOPED_TRACE(SceneName(sceneIndex));
        ASSERT_TRUE(scene.LoadSceneNow(sceneIndex));
        Seconds(1.0f / 60.0f);
        const auto* toggle = scene.Find("Canvas/AiDebuggerButton")->GetComponent<engine::Button>();
        const auto* jump = scene.Find("Canvas/PlayerUI/JumpButton")->GetComponent<engine::Button>();
        EXPECT_EQ(toggle->texture, jump->texture) << "drawn as the HUD's round buttons";
        EXPECT_EQ(toggle->highlight, jump->highlight);
        const std::vector<const engine::Widget*> controls = HudControls(scene);
        // Guards the loops below, which would pass on an empty list without comparing anything.
        EXPECT_GT(controls.size(), 20u);
        // Three shapes: 16:9, a long phone screen of about 2.17:1, and 4:3.
        for (const auto& [width, height] : {std::pair{1280, 720}, {1170, 540}, {1024, 768}}) {
            const engine::Rect a = toggle->ScreenRect(width, height);
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= width && a.y + a.height <= height)
                << width << "x" << height;
            EXPECT_FLOAT_EQ(a.width, a.height);
            for (const engine::Widget* control : controls) {
                const engine::Rect b = control->ScreenRect(width, height);
                // One free side is enough to keep two rectangles apart, and touching edges are
                // allowed: a toggle from x 20 to 80 beside a button starting at 80 passes, as 80
                // <= 80.
                const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x ||
                                   a.y + a.height <= b.y || b.y + b.height <= a.y;
                EXPECT_TRUE(apart) << width << "x" << height << ": the toggle overlaps "
                                   << control->gameObject().name();
            }
        }
    }
}

// An agent narrower than the mesh's bake radius picks points and judges arrivals for a
// clearance the mesh does not keep; in every scene with agents the two agree.
TEST_F(ArenaTest, AgentsWalkWithTheRadiusTheirMeshIsBakedFor) {
    for (const int sceneIndex : {kArena, kCityScene, kAiSamples}) {
        SCOPED_TRACE(SceneName(sceneIndex));
        ASSERT_TRUE(scene.LoadSceneNow(sceneIndex));
        Seconds(1.0f / 60.0f);
        const auto& bakes = scene.GetSystem<engine::NavMeshWorld>()->agentTypes();
        const std::vector<TarvixAI*> agents = scene.FindObjectsOfType<TarvixAI>();
        ASSERT_FALSE(agents.empty());
        for (const TarvixAI* agent : agents) {
            const engine::NavMeshAgent& walker = *agent->navmeshAgent;
            // Agent and bake are matched by type id. The assertion after the search stops the test
            // before an end iterator could be read.
            const auto bake = std::find_if(bakes.begin(), bakes.end(), [&](const auto& type) {
                return type.agentTypeID == walker.agentTypeID;
            });
            ASSERT_NE(bake, bakes.end()) << agent->gameObject().name();
            EXPECT_FLOAT_EQ(walker.radius, bake->agentRadius) << agent->gameObject().name();
        }
    }
}

TEST_F(ArenaTest, TheSamplesSceneSwitchesItsKeySets) {
    ASSERT_TRUE(scene.LoadSceneNow(kAiSamples));
    EXPECT_EQ(SceneName(kAiSamples), "ai_samples");
    Seconds(0.2f);
    auto* keys = scene.Find("Canvas/KeysLabel")->GetComponent<engine::TextLabel>();
    EXPECT_NE(keys->text.find("Space invisible"), std::string::npos);
    EXPECT_EQ(scene.Find("Canvas/HealthLabel")->GetComponent<engine::TextLabel>()->text,
              "Health: 50");
    auto* input = scene.GetSystem<engine::InputDevices>();
    // Press, frame, release, frame: the key goes down for one frame, so the sets change once, and
    // it is up again before Space is tried.
    input->PressKey(engine::KeyCode::Tab);
    Seconds(1.0f / 60.0f);
    input->ReleaseKey(engine::KeyCode::Tab);
    Seconds(1.0f / 60.0f);
    EXPECT_NE(keys->text.find("drop the cube"), std::string::npos);
    input->PressKey(engine::KeyCode::Space);
    Seconds(1.0f / 60.0f);
    // Space means something different in each set. The cube appearing shows that the second set
    // acts on it, and the target's unchanged tag shows that the first no longer does.
    EXPECT_TRUE(scene.Find("Cube")->activeSelf());
    EXPECT_EQ(scene.Find("Target")->tag(), "Player") << "the invisibility set is off";
}

TEST_F(ArenaTest, TheSamplesSceneShooterDrawsItsShotLineToWhereTheShotHits) {
    ASSERT_TRUE(scene.LoadSceneNow(kAiSamples));
    TarvixAI& shooter = Agent("Shooter");
    auto* line = shooter.GetComponent<engine::LineRenderer>();
    ASSERT_NE(line, nullptr);
    Seconds(0.1f);
    EXPECT_FALSE(line->enabled());
    // Waits up to twenty seconds and stops on the first frame with the line on, so the line's end
    // is compared with the hit point of that same shot before another can replace it.
    for (int frame = 0; frame < 20 * 60 && !line->enabled(); ++frame) {
        Seconds(1.0f / 60.0f);
    }
    ASSERT_TRUE(line->enabled()) << "the shooter fires at the target";
    const auto& cover = *shooter.GetComponent<TarvixAISpace::CoverShooterBehaviour>();
    // Checked with an assertion because the next line reads the second position.
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->positions[1], cover.hitPoint);
    const Vector3 target = scene.Find("Target")->transform().position();
    // The aim is compared with a point 1 above the target's origin, with 1.5 of leeway for where
    // on the body the shot lands.
    EXPECT_LT(Vector3::Distance(cover.hitPoint, target + Vector3(0, 1, 0)), 1.5f)
        << "the shot goes at the target";
}

// Stands outside the fixture, since the runner sets up its own scene; the data root still has to
// be given first.
TEST(ArenaRun, AShortScriptedRunFightsWithoutStallsOrLostAgents) {
    engine::SceneFile::SetDataRoot(PLAYGROUND_DATA_DIR);
    RunOptions options;
    options.headless = true;
    options.scene = kArena;
    options.seconds = 20.0f;
    options.seed = 3;
    options.scriptedPlayer = true;
    const RunSummary summary = RunHeadless(options);
    ASSERT_TRUE(summary.sceneLoaded);
    // The summary is made before the checks so that it can be printed with a failure. The checks
    // search it for exact pieces of text, spaces included, so a change in its wording or column
    // widths breaks them. The 11 watched match the eleven agents named in the first arena test.
    const std::string text = FormatSummary(options, summary, false);
    EXPECT_EQ(summary.errors, 0) << text;
    EXPECT_NE(text.find("11 watched, 0 stalls, 0 non-finite poses, 0 frames off the mesh"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("states       "), std::string::npos) << text;
    EXPECT_NE(text.find("attack "), std::string::npos) << "agents fight the scripted player\n"
                                                       << text;
}

}  // namespace
}  // namespace game
