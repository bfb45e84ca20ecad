/*
 * Makes the player module known to the engine: first its named plain-colour materials, then its
 * component types, and last the gun rig's controller. Scene files rely on these registrations, so
 * RegisterPlayerComponents has to run before a scene that uses them is loaded.
 */
#include "player/register_player_components.h"

#include "platform/core/assets.h"
#include "platform/core/reflection.h"
#include "platform/render/material.h"
#include "player/break_object.h"
#include "player/bullet_detection.h"
#include "player/desktop_controls.h"
#include "player/gun_animation.h"
#include "player/gun_position.h"
#include "player/gun_select.h"
#include "player/gun_shells.h"
#include "player/input_system_manager.h"
#include "player/lifetime.h"
#include "player/player_camera.h"
#include "player/player_controller.h"
#include "player/shooting.h"
#include "player/take_damage.h"
#include "player/target_rotate.h"
#include "player/weapon_wheel.h"

namespace {

// Each material is registered under its name string, so whatever asks for one must spell it
// exactly the same, prefix and spaces included. Colours are red, green and blue shares from 0 to
// 1.
void RegisterPlaygroundMaterials() {
    engine::Material::Register("Playground Ground", engine::Color(0.33f, 0.42f, 0.30f));
    engine::Material::Register("Playground Concrete", engine::Color(0.62f, 0.60f, 0.57f));
    engine::Material::Register("Playground Enemy", engine::Color(0.75f, 0.15f, 0.12f));
    engine::Material::Register("Playground Crate", engine::Color(0.55f, 0.38f, 0.20f));
    engine::Material::Register("Playground Skin", engine::Color(0.86f, 0.68f, 0.55f));
    engine::Material::Register("Playground Shirt", engine::Color(0.20f, 0.35f, 0.65f));
    engine::Material::Register("Playground Trousers", engine::Color(0.20f, 0.20f, 0.25f));
    engine::Material::Register("Playground Gun", engine::Color(0.12f, 0.12f, 0.13f));
    engine::Material::Register("Playground Brass", engine::Color(0.78f, 0.60f, 0.22f));
    // Unlit, so a hole reads as a dark mark in light and shade alike.
    engine::Material::Register("Playground Bullet Hole", engine::Color(0.03f, 0.03f, 0.03f),
                               engine::ShadingModel::Unlit);
    // Additive blending adds the flash to what lies behind it, so it brightens the picture and
    // never darkens it; unlit keeps it equally bright in shadow.
    engine::Material::Register("Playground Muzzle Flash", engine::Color(1.0f, 0.8f, 0.3f),
                               engine::ShadingModel::Unlit, engine::BlendMode::Additive);
}

}  // namespace

void RegisterPlayerComponents() {
    RegisterPlaygroundMaterials();
    // A new player component needs its header included above and its own line in this list. The
    // types come from several namespaces and some from the global one, so each is written with its
    // full name.
    engine::RegisterComponent<Dravik::INPUTSystemManger::InputSystemManager>();
    engine::RegisterComponent<Dravik::PlayerContoller::PlayerController>();
    engine::RegisterComponent<Dravik::PlayerCamera::PlayerCamera>();
    engine::RegisterComponent<TargetRotate>();
    engine::RegisterComponent<Dravik::Shooting::Shooting>();
    engine::RegisterComponent<Dravik::WeaponWheel::WeaponWheel>();
    engine::RegisterComponent<Dravik::GunSelect::GunSelect>();
    engine::RegisterComponent<Dravik::GunPosition::GunPosition>();
    engine::RegisterComponent<GunShells>();
    engine::RegisterComponent<BulletDetection>();
    engine::RegisterComponent<Dravik::TakeDamage::TakeDamage>();
    engine::RegisterComponent<BreakObject>();
    engine::RegisterComponent<DesktopControls>();
    engine::RegisterComponent<Lifetime>();
    // Scene files name the gun rig's controller, so it exists before any scene loads.
    Dravik::Shooting::GunController();
}
