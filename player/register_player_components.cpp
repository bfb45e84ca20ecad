#include "player/register_player_components.h"

#include "platform/core/reflection.h"
#include "player/break_object.h"
#include "player/bullet_detection.h"
#include "player/desktop_controls.h"
#include "player/gun_animation.h"
#include "player/gun_position.h"
#include "player/gun_select.h"
#include "player/gun_shells.h"
#include "player/input_system_manager.h"
#include "player/player_camera.h"
#include "player/player_controller.h"
#include "player/shooting.h"
#include "player/take_damage.h"
#include "player/target_rotate.h"
#include "player/weapon_wheel.h"

void RegisterPlayerComponents() {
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
    // Scene files name the gun rig's controller, so it exists before any scene loads.
    Dravik::Shooting::GunController();
}
