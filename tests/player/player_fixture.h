/*
 * Gives player tests a scene in which the player scripts are already wired to each other and can
 * be driven frame by frame. The constructor resets the process-wide state, registers the
 * components, then builds the ground, the player and the control panel, in that order because the
 * panel takes pointers made by the player step. A test sets input through Stick or the static
 * input fields, advances time with Frames or Seconds, and reads results through the raw pointers
 * kept as members. The two free functions make the animator controllers that the scripts look
 * states and parameters up in.
 */
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/animation.h"
#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/ui/text_label.h"
#include "player/input_system.h"
#include "player/input_system_manager.h"
#include "player/player_camera.h"
#include "player/player_controller.h"
#include "player/register_player_components.h"
#include "player/target_rotate.h"

namespace player_test {

using namespace engine;
using Input = Dravik::InputSystem::InputSystem;
using Dravik::INPUTSystemManger::InputSystemManager;
using Dravik::PlayerCamera::PlayerCamera;
using Dravik::PlayerContoller::PlayerController;

constexpr float kFrame = 1.0f / 60.0f;
// The ground check mask holds this layer alone. The player sits on a different layer, so its own
// collider is not part of what the mask selects.
constexpr int kGroundLayer = 8;
constexpr int kPlayerLayer = 9;

// The player's animator controller: the base layer with the states the door handlers play,
// four stance layers and every parameter the player scripts write.
inline std::shared_ptr<AnimatorController> PlayerAnimatorController() {
    // Each call makes a new controller object, so the character and the ragdoll do not share one.
    auto controller = std::make_shared<AnimatorController>("player");
    const int base = controller->AddLayer("Base");
    for (const char* state : {"Idle", "Entering Car (1)", "Player Go", "Standing Up"}) {
        controller->AddState(base, state, nullptr);
    }
    // Each stance layer holds one state with the layer's own name. The layers follow the base
    // layer in this order, so code that addresses layers by index depends on the list staying as
    // it is.
    for (const char* stance : {"Unarmed", "GunHold", "Aim", "Punch"}) {
        const int layer = controller->AddLayer(stance, 0.0f);
        controller->AddState(layer, stance, nullptr);
    }
    // Parameter names are matched by spelling and case, so "CrossPunch" and "inair" must stay
    // exactly as the scripts write them.
    for (const char* flag : {"idle", "walk", "run", "jump", "inair", "punch", "CrossPunch"}) {
        controller->AddBool(flag);
    }
    controller->AddFloat("Blend", 1.0f);
    return controller;
}

// A vehicle animator with the door states.
inline std::shared_ptr<AnimatorController> DoorAnimatorController() {
    auto controller = std::make_shared<AnimatorController>("door");
    const int base = controller->AddLayer("Base");
    for (const char* state : {"Closed", "Door Open", "Exiting Car"}) {
        controller->AddState(base, state, nullptr);
    }
    return controller;
}

// A scene with physics, animation and input, a ground slab whose top is at y = 0 and the
// player's hierarchy as the scene builds it: the control panel, the player root with its
// controller, the character (mesh at child 0, hips at child 1), the ragdoll, the camera rig
// and the button panels. Fixed 1/60 s frames, seeded generator.
class PlayerSceneTest : public ::testing::Test {
  protected:
    // The scene and its systems are member initializers, so they exist before this body runs. The
    // static input and the manager instance outlive a test, which is why they are reset before
    // anything is built. Registration comes before the first object that carries a player
    // component.
    PlayerSceneTest() {
        TimeState::Get().Reset();
        Random::Seed(7);
        Log::SetStderrEnabled(false);
        Input::ResetToInitialValues();
        InputSystemManager::Instance.Reset();
        RegisterPlayerComponents();
        BuildGround();
        BuildPlayer();
        BuildControlPanel();
    }
    // The body runs before the members are destroyed, so the static instance is cleared while the
    // scene still exists and the next test starts without a link to this one.
    ~PlayerSceneTest() override {
        InputSystemManager::Instance.Reset();
        Input::ResetToInitialValues();
        Log::SetStderrEnabled(true);
    }

    // Callers keep the address of the returned object, so those pointers are usable only while the
    // scene holds it. The position is relative to the parent, or to the world when parent is null.
    GameObject& Object(const std::string& name, Transform* parent = nullptr,
                       const Vector3& localPosition = Vector3::zero()) {
        GameObject& object = scene.CreateObject(name, parent);
        object.transform().SetLocalPosition(localPosition);
        return object;
    }

    void BuildGround() {
        // The slab is 1 unit high and centred at y = -0.5, so its top is at -0.5 + 0.5 = 0.
        GameObject& ground = Object("Ground", nullptr, {0, -0.5f, 0});
        ground.SetLayer(kGroundLayer);
        ground.AddComponent<BoxCollider>().SetSize({200, 1, 200});
    }

    void BuildPlayer() {
        player = &Object("Player");
        player->SetTag("Player");
        player->SetLayer(kPlayerLayer);
        controller = &player->AddComponent<CharacterController>();
        controller->SetRadius(0.4f);
        // The centre is raised by 1 so that the capsule stands above the root's origin instead of
        // around it.
        controller->SetCenter({0, 1, 0});
        // A standing controller snaps back to the ground over drops up to its step offset,
        // which swallows a jump's first upward moves; no step offset keeps jumps possible.
        controller->SetStepOffset(0.0f);
        character = &Object("Charcter", &player->transform());
        // The mesh must be created before the hips, because creation order decides the child
        // index: mesh 0, hips 1. The ragdoll below follows the same order.
        characterMesh =
            &Object("Mesh", &character->transform()).AddComponent<SkinnedMeshRenderer>();
        // The offset is non-zero on x and z, unlike the ragdoll's hips at {0, 1, 0}, so the two
        // hips have different local positions.
        Object("Hips", &character->transform(), {0.1f, 1.0f, 0.2f});
        playerAnimator = &character->AddComponent<Animator>();
        playerAnimator->controller = PlayerAnimatorController();
        ragdoll = &Object("RagDoll", &player->transform());
        ragdoll->AddComponent<Animator>().controller = PlayerAnimatorController();
        ragdollMesh = &Object("RagMesh", &ragdoll->transform()).AddComponent<SkinnedMeshRenderer>();
        Object("RagHips", &ragdoll->transform(), {0, 1, 0});
        checkSphere = &Object("CheckSphere", &player->transform());
        // The script goes on the root, next to the CharacterController it moves, while the
        // animator it drives sits on the child character.
        walker = &player->AddComponent<PlayerController>();
        walker->PlayerControllerr = controller;
        walker->PlayerAnimator = playerAnimator;
        walker->Character = character;
        walker->CheckSphere = checkSphere;
        walker->GroundMask = LayerMask::Of(kGroundLayer);
        walker->WalkSpeed = 2.0f;
        walker->RunSpeed = 5.0f;
        walker->LayerSpeed = 10.0f;
        walker->g = 9.81f;
        walker->JumpForce = 4.0f;
    }

    void BuildControlPanel() {
        GameObject& joystick = Object("Joystick");
        thumb = &Object("Thumb", &joystick.transform());
        // One rig object is shared by three components: the camera script, the touch look script
        // and the panel all take it as their Target, so a turn made by one is seen by the others.
        cameraRig = &Object("CameraFollow");
        camera = &Object("Camera", &cameraRig->transform(), {0, 1.21f, -3.7f});
        camera->SetTag("MainCamera");
        view = &camera->AddComponent<engine::Camera>();
        // The rig lives on the character but is handed to the camera script. It starts at weight
        // 0, so a rise in weight during a test comes from the code under test.
        rig = &character->AddComponent<Rig>();
        rig->SetWeight(0.0f);
        crossHair = &Object("CrossHair");
        playerCamera = &camera->AddComponent<PlayerCamera>();
        playerCamera->Player = player;
        playerCamera->Target = cameraRig;
        playerCamera->CrossHair = crossHair;
        playerCamera->PlayerRig = rig;
        playerCamera->FollowSpeed = 6.0f;
        playerCamera->RigWeightSpeed = 12.0f;
        playerCamera->AimxPosition = 0.6f;
        playerCamera->AimyPosition = 1.5f;
        playerCamera->Aimfov = 40.0f;
        touchPanel = &Object("TouchPanel");
        look = &touchPanel->AddComponent<TargetRotate>();
        look->Target = cameraRig;
        look->TouchSenstivity = 30.0f;
        GameObject& panelObject = Object("ControlPanel");
        panel = &panelObject.AddComponent<InputSystemManager>();
        panel->JoyStickThumb = thumb;
        panel->PlayerAnimator = playerAnimator;
        panel->Player = player;
        panel->Charcter = character;
        panel->RagDoll = ragdoll;
        panel->Target = cameraRig;
        panel->TouchPanel = touchPanel;
        panel->Camera = camera;
        panel->Speedometer = &Object("Speedometer").AddComponent<TextLabel>();
        // Each pair joins a pointer to a handle member with an object name, and the loop creates a
        // root object and stores it in that member. A new panel field of this kind needs one more
        // pair here.
        for (auto [field, name] :
             std::vector<std::pair<Handle<GameObject> InputSystemManager::*, const char*>>{
                 {&InputSystemManager::PlayerUI, "PlayerUI"},
                 {&InputSystemManager::DoorUI, "DoorUI"},
                 {&InputSystemManager::DoorCloseUI, "DoorCloseUI"},
                 {&InputSystemManager::BikeDoorCloseUI, "BikeDoorCloseUI"},
                 {&InputSystemManager::BikePlayer, "BikePlayer"},
                 {&InputSystemManager::CarUI, "CarUI"},
                 {&InputSystemManager::shootUI, "shootUI"},
                 {&InputSystemManager::Camera1, "Camera1"},
                 {&InputSystemManager::Camera2, "Camera2"},
                 {&InputSystemManager::Camera3, "Camera3"}}) {
            panel->*field = &Object(name);
        }
        // The list is evaluated left to right, so index 0 is the pistol and index 1 the rifle.
        panel->Guns = {&Object("Pistol"), &Object("Rifle")};
    }

    // Sets the virtual joystick for the next frames (raw and smoothed alike).
    void Stick(float horizontal, float vertical) {
        input.SetVirtualAxis("Horizontal", horizontal, horizontal);
        input.SetVirtualAxis("Vertical", vertical, vertical);
    }
    void Frames(int count) { scene.Run(count, kFrame); }
    // Adding 0.5 before the cast rounds to the nearest frame instead of cutting off: 0.125 s is
    // 7.5 frames and runs 8. This holds for non-negative times.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // Must stay declared before the three systems, since members are initialized in declaration
    // order and each system is added to this scene.
    Scene scene;
    PhysicsWorld& physics = scene.AddSystem<PhysicsWorld>();
    AnimationSystem& animation = scene.AddSystem<AnimationSystem>();
    engine::InputDevices& input = scene.AddSystem<engine::InputDevices>();

    GameObject* player = nullptr;
    CharacterController* controller = nullptr;
    GameObject* character = nullptr;
    Animator* playerAnimator = nullptr;
    GameObject* ragdoll = nullptr;
    SkinnedMeshRenderer* characterMesh = nullptr;
    SkinnedMeshRenderer* ragdollMesh = nullptr;
    GameObject* checkSphere = nullptr;
    PlayerController* walker = nullptr;
    GameObject* thumb = nullptr;
    GameObject* cameraRig = nullptr;
    GameObject* camera = nullptr;
    GameObject* touchPanel = nullptr;
    engine::Camera* view = nullptr;
    Rig* rig = nullptr;
    GameObject* crossHair = nullptr;
    PlayerCamera* playerCamera = nullptr;
    TargetRotate* look = nullptr;
    InputSystemManager* panel = nullptr;
};

}  // namespace player_test
