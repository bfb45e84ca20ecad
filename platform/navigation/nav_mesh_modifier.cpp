/*
 * Binds the names of the modifier's settings to its fields for reflection; no bake logic runs
 * here.
 */
#include "platform/navigation/nav_mesh_modifier.h"

#include "platform/core/field_codecs.h"

namespace engine {

void NavMeshModifier::Describe(TypeBuilder<NavMeshModifier>& t) {
    t.Field("ignoreFromBuild", &NavMeshModifier::ignoreFromBuild)
        .Field("overrideArea", &NavMeshModifier::overrideArea)
        .Field("area", &NavMeshModifier::area);
}

}  // namespace engine
