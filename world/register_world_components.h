#pragma once

// Registers the world's component types (dial pad, spawners, settings, adverts, effects and
// camera tools), the advert card and the assets the world's templates name.
void RegisterWorldComponents();
