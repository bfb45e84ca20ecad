/*
 * Drives the small sample scripts through simulated key presses, mouse clicks and direct calls,
 * and checks their effect on agents, labels, sounds, lines and materials. The fixture adds the
 * input and audio systems to the scene before any sample runs, and it builds agents that have both
 * patrol behaviours and a death animation. Most tests attach a script, run a frame or two so that
 * it can start, feed it input and then compare the state it leaves behind. Settings that a script
 * reads when it starts therefore have to be assigned before the first frame.
 */
#include <memory>

#include "ai/core/tarvix_ai_distraction.h"
#include "ai/samples/click_to_distract.h"
#include "ai/samples/flag_attack.h"
#include "ai/samples/health.h"
#include "ai/samples/keyboard_shortcuts.h"
#include "ai/samples/move_character.h"
#include "ai/samples/set_way_point_to_position.h"
#include "ai/samples/shoot.h"
#include "ai/samples/turn_invisible.h"
#include "ai_fixture.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/text_label.h"

namespace ai_test {
namespace {

using engine::KeyCode;

// The sample scripts with a keyboard and mouse fed by the test; keys go down and up within
// one frame, as a press does.
class SamplesTest : public AiTest {
  protected:
    SamplesTest() {
        input = &scene.AddSystem<engine::InputDevices>();
        scene.AddSystem<engine::AudioMixer>();
        // Registers the state that PatrolAgent names as deathAnim.
        controller->AddState(0, "Death", nullptr);
    }

    // Takes two frames: one with the key down and one after its release, so the next Press of the
    // same key is a new press and not a held key.
    void Press(KeyCode key) {
        input->PressKey(key);
        Run(1);
        input->ReleaseKey(key);
        Run(1);
    }

    // The agent wakes in the normal state and keeps the default route, so a test that depends on
    // waypoints sets its own.
    TarvixAI& PatrolAgent(const Vector3& position, float yaw = 0.0f) {
        TarvixAI& agent = MakeAgent(position, yaw);
        AddPatrol<TarvixAISpace::NormalStateBehaviour>(agent);
        AddPatrol<TarvixAISpace::AlertStateBehaviour>(agent);
        agent.useNormalStateOnAwake = true;
        agent.deathAnim = "Death";
        agent.waypoints.randomize = false;
        return agent;
    }

    engine::InputDevices* input = nullptr;
};

TEST_F(SamplesTest, ChangeStateSendsItsAgentToNormalOnEAndAlertOnR) {
    TarvixAI& agent = PatrolAgent({-5, 0, 0});
    agent.gameObject().AddComponent<ChangeState>();
    Run(2);
    Press(KeyCode::R);
    EXPECT_EQ(agent.state, State::alert);
    Press(KeyCode::E);
    EXPECT_EQ(agent.state, State::normal);
    // The agent has to be dead before R is pressed again, so that the alert state below can only
    // come from a revival.
    agent.Death(false, nullptr, false);
    Press(KeyCode::R);
    EXPECT_EQ(agent.state, State::alert) << "R revives a dead agent";
}

TEST_F(SamplesTest, FivePressesKillTheFirstTwoByAnimationTheRestAsRagdollsAndRReviesAll) {
    DeathDemoScript& demo = scene.CreateObject("Demo").AddComponent<DeathDemoScript>();
    std::vector<TarvixAI*> agents;
    for (int i = 0; i < 3; ++i) {
        TarvixAI& agent = PatrolAgent({-15.0f + 4.0f * i, 0, -5});
        agent.gameObject().AddComponent<TarvixAIDemo::Health>();
        // The order of this list matters: the first two entries die by animation and the third as
        // a ragdoll.
        demo.tarvixAI.push_back(&agent);
        agents.push_back(&agent);
    }
    Run(2);
    // Each press costs 10 of the 50 health, so four leave 10 and the fifth kills.
    for (int press = 1; press <= 4; ++press) {
        Press(KeyCode::E);
    }
    for (TarvixAI* agent : agents) {
        EXPECT_EQ(agent->GetComponent<TarvixAIDemo::Health>()->currentHealth, 10.0f);
        EXPECT_NE(agent->state, State::death);
    }
    Press(KeyCode::E);
    for (TarvixAI* agent : agents) {
        EXPECT_EQ(agent->GetComponent<TarvixAIDemo::Health>()->currentHealth, 0.0f);
        EXPECT_EQ(agent->state, State::death);
    }
    // A pending DeathDollCall tells the two kinds of death apart, since the state is death for all
    // three agents.
    EXPECT_FALSE(agents[0]->IsInvoking("DeathDollCall"));
    EXPECT_FALSE(agents[1]->IsInvoking("DeathDollCall"));
    EXPECT_TRUE(agents[2]->IsInvoking("DeathDollCall")) << "the third dies as a ragdoll";

    Press(KeyCode::E);  // corpses are asked again and refuse
    // Health stays at 0 and does not drop to -10.
    EXPECT_EQ(agents[0]->GetComponent<TarvixAIDemo::Health>()->currentHealth, 0.0f);

    Press(KeyCode::R);
    for (TarvixAI* agent : agents) {
        EXPECT_EQ(agent->GetComponent<TarvixAIDemo::Health>()->currentHealth, 50.0f);
        EXPECT_EQ(agent->state, State::normal);
    }
}

TEST_F(SamplesTest, DeathDemoSkipsDestroyedAgentsAndAgentsWithoutHealth) {
    DeathDemoScript& demo = scene.CreateObject("Demo").AddComponent<DeathDemoScript>();
    TarvixAI& gone = PatrolAgent({-15, 0, -5});
    TarvixAI& noHealth = PatrolAgent({-10, 0, -5});
    // One entry of each awkward kind: an agent about to be destroyed, one without Health, and
    // null. Both keys must get through the whole list.
    demo.tarvixAI = {&gone, &noHealth, nullptr};
    Run(2);
    // Destroyed after the demo has started, so its list still holds the entry when E is pressed.
    scene.DestroyImmediate(gone.gameObject());
    Press(KeyCode::E);
    Press(KeyCode::R);
    EXPECT_EQ(noHealth.state, State::normal);
}

TEST_F(SamplesTest, HealthIsFullAtStartAndTheLabelShowsItInTheDefaultFormat) {
    GameObject& object = scene.CreateObject("Target");
    auto& health = object.AddComponent<TarvixAIDemo::Health>();
    // Set before the first frame, because the current health is filled from it at start.
    health.maxHealth = 42.5f;
    auto& label = object.AddComponent<engine::TextLabel>();
    auto& ui = object.AddComponent<HealthUI>();
    ui.healthText = &label;
    ui.tarvixHealth = &health;
    Run(1);
    EXPECT_EQ(label.text, "Health: 42.5");
    health.currentHealth = 30.0f;
    Run(1);
    // A whole number is shown without decimals, while 42.5 keeps its fraction.
    EXPECT_EQ(label.text, "Health: 30");
    EXPECT_EQ(HealthUI::HealthText(-10.0f), "Health: -10");
}

TEST_F(SamplesTest, DropCubeActivatesTheCubeOnSpace) {
    GameObject& cube = Box("Cube", {5, 5, 5}, {1, 1, 1});
    // Hidden before the dropper's first frame; the check after that frame shows that starting the
    // script does not reveal the cube.
    cube.SetActive(false);
    scene.CreateObject("Dropper").AddComponent<DropCube>().cube = &cube;
    Run(1);
    EXPECT_FALSE(cube.activeSelf());
    Press(KeyCode::Space);
    EXPECT_TRUE(cube.activeSelf());
}

TEST_F(SamplesTest, AShotShowsTheLineFromAboveTheGunToTheHitPointForAFifthOfASecond) {
    TarvixAI& agent = PatrolAgent({0, 0, 0});
    auto& shooter = agent.gameObject().AddComponent<TarvixAISpace::CoverShooterBehaviour>();
    auto& line = agent.gameObject().AddComponent<engine::LineRenderer>();
    auto& shoot = agent.gameObject().AddComponent<TarvixAIDemo::Shoot>();
    GameObject& gun = scene.CreateObject("Gun");
    gun.transform().SetPosition({0.3f, 1.4f, 0.2f});
    shoot.gun = &gun.transform();
    shoot.shootMaterial = std::make_shared<engine::Material>();
    // The first frame lets Shoot set the line up: hidden and 0.05 wide at both ends.
    Run(1);
    EXPECT_FALSE(line.enabled());
    EXPECT_FLOAT_EQ(line.startWidth, 0.05f);
    EXPECT_FLOAT_EQ(line.endWidth, 0.05f);

    // The shot takes its end point from the shooter behaviour, so hitPoint has to be set before
    // ShootTarget.
    shooter.hitPoint = {4.0f, 1.0f, 6.0f};
    shoot.ShootTarget();
    EXPECT_TRUE(line.enabled());
    EXPECT_EQ(line.material, shoot.shootMaterial);
    ASSERT_EQ(line.positionCount(), 2);
    // The line starts 0.2 above the gun: 1.4 + 0.2 = 1.6.
    EXPECT_EQ(line.positions[0], Vector3(0.3f, 1.6f, 0.2f));
    EXPECT_EQ(line.positions[1], Vector3(4.0f, 1.0f, 6.0f));
    Run(10);  // 0.17 s
    EXPECT_TRUE(line.enabled());
    // Frame 14 is at 0.23 s, past the 0.2 s for which the line is shown; frame 10 was still before
    // it.
    Run(4);
    EXPECT_FALSE(line.enabled());
}

TEST_F(SamplesTest, SetWayPointToPositionMovesTheFirstPointAndLeavesAnEmptyRouteAlone) {
    TarvixAI& agent = PatrolAgent({-5, 0, 0});
    agent.waypoints.waypoints = {{-5, 0, 5}, {-5, 0, -5}};
    auto& follower = agent.gameObject().AddComponent<TarvixAISpace::SetWayPointToPosition>();
    Run(2);
    // The first waypoint is moved to the agent's own position, while the second keeps its value.
    EXPECT_LT(Flat(agent.waypoints.waypoints[0], agent.transform().position()), 1e-4f);
    EXPECT_EQ(agent.waypoints.waypoints[1], Vector3(-5, 0, -5));
    // With no first point to move, the script must neither add one nor index into the empty list.
    agent.waypoints.waypoints.clear();
    Run(2);
    EXPECT_TRUE(agent.waypoints.waypoints.empty());
    EXPECT_TRUE(follower.enabled());
}

TEST_F(SamplesTest, AClickPlaysTheSoundAndDistractsTheAgentsInRange) {
    TarvixAI& agent = PatrolAgent({-6, 0, 0});
    // Without a behaviour for the distracted state, the check below depends on the state change
    // alone.
    agent.distractedStateBehaviour = {};
    GameObject& emitter = scene.CreateObject("Emitter");
    emitter.transform().SetPosition({-3, 1, 0});
    auto& distraction = emitter.AddComponent<TarvixAIDistraction>();
    // The agent is about 3.2 from the emitter, well inside the radius of 10.
    distraction.distractionRadius = 10.0f;
    distraction.agentLayers = engine::LayerMask::Of(kAgentLayer);
    auto& audio = emitter.AddComponent<engine::AudioSource>();
    audio.clip = engine::AudioClip::FromSamples("noise", std::vector<float>(8000, 0.1f), 8000);
    auto& click = emitter.AddComponent<TarvixAIDemo::ClickToDistract>();
    click.distractionAudio = &audio;
    Run(2);
    // The test never assigns distractionScript; the component finds the one on its own object.
    ASSERT_EQ(click.distractionScript.get(), &distraction);
    input->PressMouseButton(engine::MouseButton::Left);
    // The button is held for this frame, and the 1 s clip is still playing when it is checked.
    Run(1);
    EXPECT_TRUE(audio.isPlaying());
    EXPECT_EQ(agent.state, State::distracted);
    input->ReleaseMouseButton(engine::MouseButton::Left);
    Run(1);
}

TEST_F(SamplesTest, TheHitSoundPlaysOnlyForThePlayerDuringAnAttack) {
    GameObject& weapon = Box("Fist", {-5, 1, 0}, {0.4f, 0.4f, 0.4f});
    // The weapon is a kinematic trigger, so other bodies pass into it without being pushed away.
    weapon.GetComponent<engine::BoxCollider>()->SetTrigger(true);
    weapon.AddComponent<engine::Rigidbody>().SetKinematic(true);
    auto& flag = weapon.AddComponent<TarvixAIDemo::FlagAttack>();
    auto& sound = weapon.AddComponent<engine::AudioSource>();
    sound.clip = engine::AudioClip::FromSamples("punch", std::vector<float>(8000, 0.1f), 8000);
    auto& hit = weapon.AddComponent<TarvixAIDemo::PlayHitSound>();
    hit.hitSound = &sound;
    hit.flagAttack = &flag;
    GameObject& player = MakeTarget({-5, 0, 8});
    GameObject& other = Box("Crate", {5, 1, 8}, {0.5f, 0.5f, 0.5f});
    other.AddComponent<engine::Rigidbody>().SetKinematic(true);
    Run(2);
    player.transform().SetPosition({-5, 0.2f, 0});  // enters while not attacking
    Run(3);
    EXPECT_FALSE(sound.isPlaying());
    // The player leaves first, because the sound depends on entering the trigger and the next move
    // in must count as a new entry.
    player.transform().SetPosition({-5, 0, 8});
    Run(3);
    // The flag is switched by operation name, and CallOperation returns whether the name was
    // accepted.
    ASSERT_TRUE(flag.CallOperation("Attacking"));
    // The crate enters during the attack, so only its not being the player keeps the sound silent.
    other.transform().SetPosition({-5, 1, 0});  // not the player
    Run(3);
    EXPECT_FALSE(sound.isPlaying());
    player.transform().SetPosition({-5, 0.2f, 0});
    Run(3);
    EXPECT_TRUE(sound.isPlaying());
    ASSERT_TRUE(flag.CallOperation("MeleeHitFinished"));
    EXPECT_FALSE(flag.attacking);
}

TEST_F(SamplesTest, MoveCharacterMovesByMinusVerticalAndHorizontalAtAFixedHeightFacingTheLastKey) {
    GameObject& target = scene.CreateObject("Target");
    target.transform().SetPosition({0, 3, -10});
    target.AddComponent<engine::CharacterController>();
    auto& animator = target.AddComponent<engine::Animator>();
    animator.controller = controller;
    controller->AddBool("Running");
    auto& mover = target.AddComponent<TarvixAIDemo::MoveCharacter>();
    Run(1);
    EXPECT_TRUE(input->cursorLocked());
    // The script replaces the starting height of 3 with its own fixed one.
    EXPECT_NEAR(target.transform().position().y, -1.75f, 1e-4f);
    // 270 is the same yaw as -90, the direction W also gives.
    EXPECT_NEAR(target.transform().eulerAngles().y, 270.0f, 0.1f);
    EXPECT_FALSE(animator.GetBool("Running"));
    const Vector3 before = target.transform().position();
    input->PressKey(KeyCode::W);  // Vertical +1: moves towards -x and faces (0, -90, 0)
    input->PressKey(KeyCode::D);  // Horizontal +1: moves towards +z; W is tested after D
    // After one second at speed 5, more than 2 units along each axis shows that both keys
    // contribute.
    Run(60);
    const Vector3 moved = target.transform().position() - before;
    EXPECT_LT(moved.x, -2.0f);
    EXPECT_GT(moved.z, 2.0f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
    EXPECT_NEAR(target.transform().eulerAngles().y, 270.0f, 0.1f);
    EXPECT_TRUE(animator.GetBool("Running"));
    input->ReleaseKey(KeyCode::W);
    Run(1);
    // With W released, D alone decides the facing: yaw 0, towards +z.
    EXPECT_NEAR(target.transform().eulerAngles().y, 0.0f, 0.1f);
    input->ReleaseKey(KeyCode::D);
    input->PressKey(KeyCode::S);
    input->PressKey(KeyCode::A);
    Run(1);
    EXPECT_NEAR(target.transform().eulerAngles().y, 90.0f, 0.1f) << "S is tested after A";
    EXPECT_EQ(mover.playerSpeed, 5.0f);
}

TEST_F(SamplesTest, AnAgentLosesAnInvisibleTargetAtItsNextPulseAndSeesItAgainOnAppear) {
    // A yaw of 90 turns the agent towards +x, where the target stands 5 away.
    TarvixAI& agent = PatrolAgent({-10, 0, 0}, 90.0f);
    agent.attackStateBehaviour = &agent.gameObject().AddComponent<ProbeBehaviour>();
    GameObject& target = MakeTarget({-5, 0, 0});
    GameObject& body = Box("Body", {-5, 1, 0}, {0.1f, 0.1f, 0.1f});
    body.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
        engine::Material::Create(engine::Color(1, 0, 0)));
    auto glass = engine::Material::Create(engine::Color(1, 1, 1, 0.2f));
    auto& invisible = target.AddComponent<TarvixAIDemo::TurnInvisible>();
    invisible.body = &body;
    invisible.invisibleMat = glass;
    // Gives the agent time for a sight pulse, so the target is already its enemy before it
    // disappears.
    Run(30);
    ASSERT_EQ(agent.enemyToAttack.get(), &target);
    // Taken before the swap, so the last check can show that the same material object comes back.
    const auto red = body.GetComponent<engine::MeshRenderer>()->sharedMaterials.front();
    Press(KeyCode::Space);
    EXPECT_TRUE(invisible.state);
    EXPECT_EQ(target.tag(), "Untagged");
    EXPECT_EQ(invisible.defaultTag, "Player");
    EXPECT_EQ(body.GetComponent<engine::MeshRenderer>()->sharedMaterials.front(), glass);
    // The enemy is dropped at a sight pulse and not on the key press, so the test waits long
    // enough for one.
    RunSeconds(0.5f);
    EXPECT_EQ(agent.enemyToAttack.get(), nullptr);
    Press(KeyCode::Space);
    EXPECT_FALSE(invisible.state);
    EXPECT_EQ(target.tag(), "Player");
    EXPECT_EQ(body.GetComponent<engine::MeshRenderer>()->sharedMaterials.front(), red);
}

}  // namespace
}  // namespace ai_test
