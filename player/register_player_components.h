#pragma once

// Registers the player module's component types (control panel, on-foot controller, cameras,
// weapons and hits) for scene files.
void RegisterPlayerComponents();
