#pragma once

namespace city {

// Registers the city's component types (the traffic and its drivers) and its materials.
void RegisterCityComponents();

}  // namespace city
