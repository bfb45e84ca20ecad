/*
 * Builds a small test floor in code: a player-tagged target, three melee agents, a cover shooter,
 * a clickable radio, a hidden cube and the labels. The helpers each make one group and return what
 * the build function must wire up later. Agents and blocks come first, because the labels, the
 * keyboard samples and the key sets hold pointers to components on them. An agent whose template
 * fails is left out and the rest of the scene is still built.
 */
#include <string>
#include <vector>

#include "ai/behaviours/attack_state_behaviour.h"
#include "ai/behaviours/cover_shooter_behaviour.h"
#include "ai/core/tarvix_ai_distraction.h"
#include "ai/samples/click_to_distract.h"
#include "ai/samples/flag_attack.h"
#include "ai/samples/health.h"
#include "ai/samples/keyboard_shortcuts.h"
#include "ai/samples/move_character.h"
#include "ai/samples/set_way_point_to_position.h"
#include "ai/samples/shoot.h"
#include "ai/samples/turn_invisible.h"
#include "content/sounds.h"
#include "game/arena/arena_parts.h"
#include "game/arena/arena_scene.h"
#include "game/arena/sample_key_sets.h"
#include "game/debug/ai_debugger.h"
#include "platform/audio/audio_source.h"
#include "platform/core/mesh.h"
#include "platform/core/scene.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text_label.h"

namespace game {
namespace {

using engine::Color;
using engine::Vector3;
using namespace arena;

// The target walks at this height (its sample forces it), so the floor's top lies there.
constexpr float kFloorTop = TarvixAIDemo::MoveCharacter::kHeight;
constexpr float kMeleeHitSeconds = 0.6f;  // how long an attack's blow can hit
// Object names from the agent's root down to the gun. If one of them changes in the hierarchy, the
// lookup in AddShooter gives null and the shooter gets no shot effects.
constexpr const char* kGunPath = "Hips/Spine/Chest/RightUpperArm/RightForearm/RightHand/Gun";
const Color kShotLineColor(1.0f, 0.9f, 0.3f);

// Positions in this scene are given relative to the floor's top, so an added offset is a height
// above the floor.
Vector3 OnFloor(float x, float z) {
    return {x, kFloorTop, z};
}

void AddViewAndLight(engine::Scene& scene) {
    engine::GameObject& camera = scene.CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<engine::Camera>();
    camera.transform().SetPosition({17, 7, 0});
    camera.transform().LookAt(OnFloor(-3, 0));
    engine::GameObject& sun = scene.CreateObject("Sun");
    sun.AddComponent<engine::Light>();
    sun.transform().SetRotation(engine::Quaternion::Euler(50, -30, 0));
}

// The target stands on the agents' own layer, which SpawnAgent adds to the layers where agents
// look for hostiles. The controller's centre is half its height, 0.9 of 1.8 m, so its lower end is
// at the object's origin and the origin can be placed straight on the floor. The visible capsule
// is a child raised by the same 0.9 m; change these numbers together.
engine::GameObject& AddTarget(engine::Scene& scene) {
    engine::GameObject& target = scene.CreateObject("Target");
    target.SetTag("Player");
    target.SetLayer(kAgentLayer);
    target.transform().SetPosition(OnFloor(8, 0));
    auto& controller = target.AddComponent<engine::CharacterController>();
    controller.center = {0, 0.9f, 0};
    controller.height = 1.8f;
    controller.radius = 0.35f;
    // The on-screen debugger toggle needs the pointer, so the cursor stays free here.
    target.AddComponent<TarvixAIDemo::MoveCharacter>().lockCursor = false;
    engine::GameObject& body = scene.CreateObject("Body", &target.transform());
    body.transform().SetLocalPosition({0, 0.9f, 0});
    body.AddComponent<engine::MeshFilter>().sharedMesh = engine::Mesh::Capsule(0.35f, 1.8f);
    body.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
        engine::Material::Create(Color(0.2f, 0.45f, 0.9f)));
    auto& invisible = target.AddComponent<TarvixAIDemo::TurnInvisible>();
    invisible.body = &body;
    invisible.invisibleMat = engine::Material::Create(Color(0.7f, 0.8f, 1.0f, 0.25f));
    return target;
}

// The blow of a melee agent's attack: the flag is up for kMeleeHitSeconds after the attack
// starts, and the fist's trigger plays the hit sound on the target meanwhile.
void AddFist(engine::Scene& scene, TarvixAI& agent) {
    // The search runs through all children without stopping, so with several objects of this name
    // the last one is used.
    engine::GameObject* hand = nullptr;
    for (engine::Transform* t : agent.gameObject().GetComponentsInChildren<engine::Transform>()) {
        if (t->gameObject().name() == "RightHand") {
            hand = &t->gameObject();
        }
    }
    auto* attack =
        dynamic_cast<TarvixAISpace::AttackStateBehaviour*>(agent.attackStateBehaviour.get());
    // This check comes before the first component is added, so an agent without a hand or with
    // another kind of attack behaviour is left as it was.
    if (!hand || !attack) {
        return;
    }
    auto& fist = hand->AddComponent<engine::SphereCollider>();
    fist.SetRadius(0.35f);
    fist.SetTrigger(true);
    auto& flag = hand->AddComponent<TarvixAIDemo::FlagAttack>();
    auto& sound = hand->AddComponent<engine::AudioSource>();
    sound.clip = content::Sounds::Punch();
    auto& hit = hand->AddComponent<TarvixAIDemo::PlayHitSound>();
    hit.hitSound = &sound;
    hit.flagAttack = &flag;
    // The attack event does two things: the binding calls Attacking on the flag by name, and the
    // listener below schedules MeleeHitFinished 0.6 seconds later. Without the second the blow
    // would have no end.
    attack->attackEvent.AddBinding(&flag, "Attacking");
    // The listener holds a handle and tests it before use, because the hand could be destroyed
    // while the behaviour that owns the event lives on.
    engine::Handle<TarvixAIDemo::FlagAttack> flagHandle(&flag);
    attack->attackEvent.AddListener([flagHandle] {
        if (flagHandle) {
            flagHandle->Invoke("MeleeHitFinished", kMeleeHitSeconds);
        }
    });
}

std::vector<TarvixAI*> AddAgents(engine::Scene& scene) {
    std::vector<TarvixAI*> agents;
    // The agents stand in a row at x = -6 with z = -5, 0 and 5, turned 90 degrees to face along +x
    // toward the target at x = 8.
    for (int i = 0; i < 3; ++i) {
        TarvixAI* agent =
            SpawnAgent(scene, "templates/agent_melee.json", "Agent " + std::to_string(i),
                       OnFloor(-6, -5.0f + 5.0f * i), 90, content::Outfit::Melee);
        if (!agent) {
            continue;
        }
        SetPatrolRadius(*agent, 4.0f);
        agent->gameObject().AddComponent<TarvixAIDemo::Health>();
        AddFist(scene, *agent);
        agents.push_back(agent);
    }
    // A failed spawn shortens the list and shifts the indices, so index 2 is sure to be "Agent 2"
    // just when all three exist. SetRoute comes after SetPatrolRadius in the loop above and
    // replaces its random patrol with a walk between two points.
    if (agents.size() == 3) {
        SetRoute(*agents[2], {OnFloor(-6, 5), OnFloor(-10, 8)});
        agents[2]->gameObject().AddComponent<TarvixAISpace::SetWayPointToPosition>();
    }
    return agents;
}

// A cover shooter behind a low wall whose every shot draws the shot line and sounds.
TarvixAI* AddShooter(engine::Scene& scene) {
    // The wall is 1 m high and centred 0.5 m up, so it rests on the floor. It covers x from 3.8 to
    // 6.2 at z = -4, and the straight line from the shooter at (4, -8) to the target at (8, 0)
    // crosses it at x = 6. That line is about 8.9 m long.
    AddBlock(scene, "Low Wall", OnFloor(5, -4) + Vector3(0, 0.5f, 0), {2.4f, 1.0f, 0.8f},
             Color(0.45f, 0.36f, 0.25f), kCoverLayer);
    // Facing the target's start, within the 10 m of its calm sight.
    TarvixAI* agent = SpawnAgent(scene, "templates/agent_cover.json", "Shooter", OnFloor(4, -8), 30,
                                 content::Outfit::Cover);
    auto* cover = agent ? agent->GetComponent<TarvixAISpace::CoverShooterBehaviour>() : nullptr;
    engine::Transform* gun = agent ? agent->transform().Find(kGunPath) : nullptr;
    // The result may be null here, or an agent that lacks the cover behaviour or the gun. Such an
    // agent still joins the scene, but without a shot line, a sound or a Health component.
    if (!cover || !gun) {
        return agent;
    }
    SetPatrolRadius(*agent, 2.0f);
    engine::GameObject& object = agent->gameObject();
    object.AddComponent<engine::LineRenderer>();
    auto& shoot = object.AddComponent<TarvixAIDemo::Shoot>();
    shoot.gun = gun;
    shoot.shootMaterial = engine::Material::Create(kShotLineColor, engine::ShadingModel::Unlit);
    auto& sound = gun->gameObject().AddComponent<engine::AudioSource>();
    sound.clip = content::Sounds::Gunshot();
    shoot.gunShot = &sound;
    // The behaviour's shoot event calls ShootTarget by name, so renaming that method would need a
    // change here too.
    cover->shootEvent.AddBinding(&shoot, "ShootTarget");
    object.AddComponent<TarvixAIDemo::Health>();
    return agent;
}

// The radius of 20 m takes in the melee agents even on patrol: the far end of Agent 2's route,
// (-10, 8), is about 18.9 m from the radio at (0, -8).
engine::GameObject& AddRadio(engine::Scene& scene) {
    engine::GameObject& radio = AddBlock(scene, "Radio", OnFloor(0, -8) + Vector3(0, 0.3f, 0),
                                         {0.6f, 0.6f, 0.4f}, Color(0.15f, 0.15f, 0.15f));
    auto& emitter = radio.AddComponent<TarvixAIDistraction>();
    emitter.distractionRadius = 20.0f;
    emitter.agentLayers = engine::LayerMask::Of(kAgentLayer);
    auto& noise = radio.AddComponent<engine::AudioSource>();
    noise.clip = content::Sounds::PistolShot();
    radio.AddComponent<TarvixAIDemo::ClickToDistract>().distractionAudio = &noise;
    return radio;
}

// Equal minimum and maximum anchors pin the label to one point of the canvas. The pivot takes the
// anchor's height, so a label anchored at the top hangs down from its position and one at the
// bottom grows upward. That is why callers pass a negative y for the top and a positive y for the
// bottom.
engine::TextLabel& AddLabel(engine::Scene& scene, engine::GameObject& canvas,
                            const std::string& name, const engine::Vector2& anchor, float y) {
    engine::GameObject& object = scene.CreateObject(name, &canvas.transform());
    auto& label = object.AddComponent<engine::TextLabel>();
    label.anchorMin = label.anchorMax = anchor;
    label.pivot = {0, anchor.y};
    label.sizeDelta = {1400, 60};
    label.fontSize = 40;
    label.alignment = engine::TextAlignment::Left;
    object.transform().SetLocalPosition({30, y, 0});
    return label;
}

}  // namespace

bool BuildAiSamplesScene(engine::Scene& scene) {
    AddViewAndLight(scene);
    // The floor block is 1 m thick, so its centre lies half a metre below the surface that
    // everything else is measured from.
    AddBlock(scene, "Floor", {0, kFloorTop - 0.5f, 0}, {30, 1, 30}, Color(0.4f, 0.5f, 0.35f),
             kGroundLayer);
    AddBlock(scene, "Pillar", OnFloor(0, 3) + Vector3(0, 1.2f, 0), {1, 2.4f, 1},
             Color(0.6f, 0.58f, 0.52f));
    // The volume is 6 m high and centred 1 m above the floor, so it reaches from 2 m below the
    // surface to 4 m above it.
    AddNavVolume(scene, {0, kFloorTop + 1, 0}, {30, 6, 30});
    engine::GameObject& target = AddTarget(scene);
    std::vector<TarvixAI*> agents = AddAgents(scene);
    // The shooter is appended last so that the first entry stays a melee agent whenever one was
    // spawned. If none was, the first entry is the shooter.
    if (TarvixAI* shooter = AddShooter(scene)) {
        agents.push_back(shooter);
    }
    AddRadio(scene);

    engine::GameObject& cube = AddBlock(scene, "Cube", OnFloor(4, 4) + Vector3(0, 4, 0),
                                        {0.6f, 0.6f, 0.6f}, Color(0.9f, 0.3f, 0.2f));
    cube.AddComponent<engine::Rigidbody>();
    // Inactive from the start, the cube does not fall under its rigid body before the dropper
    // below is used.
    cube.SetActive(false);

    engine::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::TextLabel& health = AddLabel(scene, canvas, "HealthLabel", {0, 1}, -30);
    // The labels are 60 units tall. This one fills 30 to 90 above the bottom edge and the help
    // line starts at 90, so the two stack without overlapping.
    engine::TextLabel& keys = AddLabel(scene, canvas, "KeysLabel", {0, 0}, 30);
    AddLabel(scene, canvas, "HelpLabel", {0, 0}, 90).text =
        "W A S D or the arrows move the target, a click sets off the radio, F2 the AI debugger";

    engine::GameObject& shortcuts = scene.CreateObject("Shortcuts");
    auto& demo = shortcuts.AddComponent<DeathDemoScript>();
    auto& dropper = shortcuts.AddComponent<DropCube>();
    dropper.cube = &cube;
    auto& sets = shortcuts.AddComponent<SampleKeySets>();
    sets.label = &keys;
    // Both sets use E, R and Space for different actions, so their samples must be kept apart in
    // two groups. The text of a set is written by hand and has to follow the keys its samples
    // listen to.
    SampleKeySets::KeySet fight{"E hit all, R revive all, Space invisible", {&demo}};
    fight.samples.push_back(target.GetComponent<TarvixAIDemo::TurnInvisible>());
    SampleKeySets::KeySet states{"E normal, R alert (Agent 0), Space drop the cube", {&dropper}};
    for (TarvixAI* agent : agents) {
        demo.tarvixAI.push_back(agent);
    }
    // The state keys and the health label follow the first agent in the list. Its Health component
    // is looked up and can be null when that agent is a shooter that AddShooter left without its
    // extras.
    if (!agents.empty()) {
        states.samples.push_back(&agents[0]->gameObject().AddComponent<ChangeState>());
        auto& ui = health.gameObject().AddComponent<HealthUI>();
        ui.healthText = &health;
        ui.tarvixHealth = agents[0]->GetComponent<TarvixAIDemo::Health>();
    }
    // The local sets are copied here, so samples must be added to them before this line; a later
    // push would change just the local copy.
    sets.sets = {fight, states};
    AddAiDebugger(scene, &canvas);
    return true;
}

}  // namespace game
