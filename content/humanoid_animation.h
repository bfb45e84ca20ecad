#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/animation/humanoid.h"

// The game's clip library for the engine's humanoid skeleton and the animator controller that
// plays it, for the player and the agents alike. Clips fire the animation events the game
// scripts answer: "ControlIt" as a punch ends, "CarControl" once seated, "CarUnControl" once
// out of the vehicle, "Attacking" and "MeleeHitFinished" during the melee attack, and
// "Footstep" (argument: loudness in [0.4, 1], by the gait's speed) as each foot lands in the
// walking, running, strafing and backing clips.
namespace content::HumanoidAnimation {

// Layers of the controller: 0 base, then the four stances.
enum Layer { BaseLayer, UnarmedLayer, GunHoldLayer, AimLayer, FightLayer, kLayerCount };

// The controller shared by every humanoid (registered in AssetLibrary as "Humanoid").
// Parameters: bools "idle", "walk", "run", "jump", "inair", "punch", "CrossPunch" (all off
// by default, so a state played by name stays until a bool moves the machine on), float
// "Blend" (default 1). Idle, Walk and Run cross to whichever of them has its bool on; "jump"
// and "inair" lead to Jump and In Air, and In Air returns to Idle once "inair" is off. Base-layer
// states: the names in BaseStateNames; layers 1 to 4 hold "Unarmed", "GunHold", "Aim", and "Fight"
// with "punch" and "CrossPunch".
std::shared_ptr<engine::AnimatorController> Controller();
const std::vector<std::string>& BaseStateNames();
// The arms raised along +z, for the aiming rig (also registered as clip "Aim Pose").
std::shared_ptr<engine::AnimationClip> AimPose();

// engine::Humanoid::Build plus an animator with the humanoid controller and avatar.
engine::Animator& BuildAnimated(engine::Scene& scene, std::string name,
                                engine::Transform* parent = nullptr);

// Where "Entering Car (1)" leaves the hips and "Player Go" takes them from: metres from the
// player root standing at the vehicle's seat mount (its child 0, beside the right door at the
// ground), in the mount's axes. A vehicle puts its mount this far from its driver's seat.
constexpr engine::Vector3 kSeatedHips{-0.95f, 0.63f, 0.0f};

// Walking and running speeds of the root motion of the base-layer clips, metres per second.
constexpr float kWalkSpeed = 1.5f;
constexpr float kRunSpeed = 4.5f;

}  // namespace content::HumanoidAnimation
