#pragma once

// Registers what the dial pad's car templates and the pedestrian template name, keeping any
// asset registered first: the light materials ("World Light Red", "World Light Blue",
// "World Sign White"), the menu floor and the pedestrian's materials
// ("World Pedestrian Shirt", "World Pedestrian Trousers", "World Pedestrian Skin").
void RegisterWorldAssets();
