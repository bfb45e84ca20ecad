/*
 * Makes the module's agent, modifier and bake volume components known by type.
 */
#include "platform/navigation/navigation.h"

namespace engine {

void RegisterNavigationComponents() {
    RegisterComponent<NavMeshAgent>();
    RegisterComponent<NavMeshModifier>();
    RegisterComponent<NavMeshBakeVolume>();
}

}  // namespace engine
