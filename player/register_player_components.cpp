#include "player/register_player_components.h"

#include "platform/core/reflection.h"
#include "player/input_system_manager.h"
#include "player/player_controller.h"

void RegisterPlayerComponents() {
    engine::RegisterComponent<Dravik::INPUTSystemManger::InputSystemManager>();
    engine::RegisterComponent<Dravik::PlayerContoller::PlayerController>();
}
