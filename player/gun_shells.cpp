#include "player/gun_shells.h"

#include "platform/core/game_object.h"

// Asked every frame; the first request wins, so the shell lives 2 s from its first frame.
void GunShells::OnUpdate() {
    Destroy(gameObject(), kLifetime);
}
