#pragma once

namespace content {

// Adds the animation assets scene files name to the asset libraries: the controllers
// "Humanoid", "Car Door" and "Bike Rider" and the clip "Aim Pose" (with every clip of the
// humanoid's library), and the FigureOutfit component that dresses a humanoid template.
// Repeated calls are harmless.
void RegisterAnimationAssets();

// Everything the game's scenes name from its content: the animation assets and the sounds.
void RegisterContent();

}  // namespace content
