#pragma once
#include <memory>
#include <vector>

#include "platform/core/bounds.h"
#include "platform/core/component.h"
#include "platform/render/material.h"

namespace engine {

// Draws the mesh of the MeshFilter on its object with its first material, while enabled on
// an active object. Renderers that share a mesh and a material are drawn together in one
// instanced draw call. material() gives the renderer its own copy of the shared material on
// first call; sharedMaterials stay shared.
class MeshRenderer : public Component {
    SANDBOX_COMPONENT(MeshRenderer, Component)

  public:
    static void Describe(TypeBuilder<MeshRenderer>& t);

    void OnEnable() override;
    void OnDisable() override;

    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;

    // The renderer's own material instance (created from the first shared material, or a
    // white lit material when there is none).
    Material* material();
    Material* sharedMaterial() const {
        return sharedMaterials.empty() ? nullptr : sharedMaterials.front().get();
    }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // The mesh's bounds in world space (a zero box at the position without a mesh).
    Bounds bounds() const;

  private:
    const Material* instance_ = nullptr;
};

}  // namespace engine
