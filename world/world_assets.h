#pragma once

// Registers what the dial pad's car templates and the pedestrian template name, keeping any
// asset registered first: paints and light materials ("World Paint Silver", ...,
// "World Light Red", "World Light Blue", "World Sign White"), the body meshes
// "World <Kind> Body" at each kind's full size (so dents land where the impacts are), and the
// pedestrian's materials ("World Pedestrian Shirt", "World Pedestrian Trousers",
// "World Pedestrian Skin").
void RegisterWorldAssets();
