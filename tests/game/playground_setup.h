#pragma once
#include "content/register_content.h"
#include "game/game_scenes.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_file.h"
#include "platform/physics/physics.h"
#include "platform/render/render_system.h"
#include "platform/ui/ui_system.h"
#include "player/register_player_components.h"
#include "vehicles/register_vehicle_components.h"
#include "world/register_world_components.h"

// Registers every component type and asset the playground scene names (the built-in meshes
// come with the render components) and points scene files at the game's data folder. Shared
// by the playground tests and benchmark.
inline void RegisterPlaygroundTypes() {
    engine::RegisterPhysicsComponents();
    engine::RegisterAnimationComponents();
    engine::RegisterAudioComponents();
    content::RegisterContent();
    engine::RegisterRenderComponents();
    engine::RegisterUiComponents();
    RegisterVehicleComponents();
    RegisterPlayerComponents();
    RegisterWorldComponents();
    game::RegisterGameComponents();
    engine::SceneFile::SetDataRoot(PLAYGROUND_DATA_DIR);
}
