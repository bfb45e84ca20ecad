#pragma once
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

// Changes how the static colliders of its object and of the objects under it are baked
// (the nearest enabled modifier up the hierarchy applies): left out of the bake, or baked
// with a navigation area other than 0.
class NavMeshModifier : public Component {
    SANDBOX_COMPONENT(NavMeshModifier, Component)

  public:
    bool ignoreFromBuild = false;
    bool overrideArea = false;
    int area = 0;  // 0..15 when overrideArea is set; other values bake as not walkable

    static void Describe(TypeBuilder<NavMeshModifier>& t);
};

}  // namespace engine
