/*
 * Hands the world's component types to the engine one by one, then lets the advert components and
 * the world's materials register through functions of their own. A type added to this list also
 * needs its header included above, since registration is a template instantiated on the type.
 */
#include "world/register_world_components.h"

#include "platform/ads/house_advert_card.h"
#include "world/ad_manager.h"
#include "world/camera_freeflight.h"
#include "world/camera_look.h"
#include "world/cycle_cars_alternative.h"
#include "world/dial_pad.h"
#include "world/fly_camera.h"
#include "world/gr_cam_rotate.h"
#include "world/graphics_set.h"
#include "world/light_flashing.h"
#include "world/move_camera.h"
#include "world/npc_path.h"
#include "world/npc_spawn.h"
#include "world/orbit_camera.h"
#include "world/pause_menu.h"
#include "world/pedestrian.h"
#include "world/phone_toggle.h"
#include "world/settings.h"
#include "world/settings_menu.h"
#include "world/text_flash.h"
#include "world/tiled_texture_animation.h"
#include "world/world_assets.h"

void RegisterWorldComponents() {
    engine::RegisterComponent<DialPad>();
    engine::RegisterComponent<PauseMenu>();
    engine::RegisterComponent<PhoneToggle>();
    engine::RegisterComponent<CycleCarsAlternative>();
    engine::RegisterComponent<NPCSpawn>();
    engine::RegisterComponent<NPCPath>();
    engine::RegisterComponent<Pedestrian>();
    engine::RegisterComponent<Settings>();
    engine::RegisterComponent<SettingsMenu>();
    engine::RegisterComponent<GraphicsSet>();
    // No include above carries this type's name; it arrives through one of the other headers, so
    // removing an include that seems unused can break this line.
    engine::RegisterComponent<QualitySetting>();
    engine::RegisterComponent<AdManager>();
    engine::RegisterComponent<LightFlashing>();
    engine::RegisterComponent<TextFlash>();
    engine::RegisterComponent<Tiled_Texture_Animation>();
    engine::RegisterComponent<CameraFreeflight>();
    engine::RegisterComponent<FlyCamera>();
    engine::RegisterComponent<MoveCamera>();
    engine::RegisterComponent<OrbitCamera>();
    engine::RegisterComponent<CameraLook>();
    engine::RegisterComponent<GRCamRotate>();
    // The advert component types stay behind the platform module's own function, so this list does
    // not name them.
    engine::ads::RegisterAdvertComponents();
    RegisterWorldAssets();
}
