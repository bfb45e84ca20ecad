#pragma once

namespace content {

// Registers the icons of the on-screen controls as white texture assets named "Icon/<name>",
// drawn by our own code: Jump, Punch, Fire, Aim, Guns, Left, Right, Gas, Reverse, Brake,
// View, Enter, Leave, Phone, Pistol, Rifle, NoGun and Pause.
void RegisterHudIcons();

}  // namespace content
