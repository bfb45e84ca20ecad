/*
 * Makes the traffic and driver components known to the engine, then registers the city's
 * materials.
 */
#include "world/city/register_city_components.h"

#include "world/city/city_builder.h"
#include "world/city/city_traffic.h"
#include "world/city/traffic_driver.h"

namespace city {

void RegisterCityComponents() {
    engine::RegisterComponent<CityTraffic>();
    engine::RegisterComponent<TrafficDriver>();
    RegisterCityMaterials();
}

}  // namespace city
