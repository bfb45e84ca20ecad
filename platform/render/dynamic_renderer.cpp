/*
 * Appends quads to parallel vertex arrays and gives each dynamic renderer its registration and its
 * private material. Derived renderers fill the arrays through AddQuad or AddBillboard, which adds
 * to what is there until Clear empties them. On enable and disable the render system is told
 * first, then the derived class's hook runs.
 */
#include "platform/render/dynamic_renderer.h"

#include "platform/core/field_codecs.h"
#include "platform/render/render_system.h"

namespace engine {

void DynamicRenderer::Describe(TypeBuilder<DynamicRenderer>& t) {
    t.Field("material", &DynamicRenderer::material);
}

void DynamicRenderer::OnEnable() {
    RenderSystem::Register(*this);
    OnRendererEnable();
}

void DynamicRenderer::OnDisable() {
    RenderSystem::Unregister(*this);
    OnRendererDisable();
}

void DynamicGeometry::Clear() {
    positions.clear();
    normals.clear();
    uvs.clear();
    colors.clear();
    triangles.clear();
}

void DynamicGeometry::AddQuad(const Vector3& a, const Vector3& b, const Vector3& c,
                              const Vector3& d, const Color& color) {
    // Indices count from the vertices already present: with four there, the new triangles are 4,
    // 5, 6 and 4, 6, 7.
    const auto base = static_cast<uint32_t>(positions.size());
    const Vector3 normal = Vector3::Cross(b - a, d - a).normalized();
    const Vector3 corners[] = {a, b, c, d};
    const Vector2 uv[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Earlier vertices may have been added without these attributes; padding them with defaults
    // keeps every array lined up with positions.
    normals.resize(positions.size(), Vector3::up());
    uvs.resize(positions.size(), Vector2::zero());
    colors.resize(positions.size(), Color::white());
    for (int i = 0; i < 4; ++i) {
        positions.push_back(corners[i]);
        normals.push_back(normal);
        uvs.push_back(uv[i]);
        colors.push_back(color);
    }
    const uint32_t order[] = {0, 1, 2, 0, 2, 3};
    for (uint32_t index : order) {
        triangles.push_back(base + index);
    }
}

void DynamicGeometry::AddBillboard(const Vector3& centre, float size, const Vector3& cameraRight,
                                   const Vector3& cameraUp, const Color& color) {
    const Vector3 r = cameraRight * (size * 0.5f);
    const Vector3 u = cameraUp * (size * 0.5f);
    // Corners clockwise as seen from the camera, so the quad faces it.
    AddQuad(centre - r - u, centre - r + u, centre + r + u, centre + r - u, color);
}

Material* DynamicRenderer::materialInstance() {
    // Copies when the material is missing or is no longer the copy made here, so assigning a new
    // material leads to a fresh copy on the next call. Changes to the copy leave the shared
    // original alone.
    if (!material || material.get() != instance_) {
        material = material ? std::make_shared<Material>(*material)
                            : Material::Create(Color::white(), ShadingModel::Unlit);
        instance_ = material.get();
    }
    return material.get();
}

}  // namespace engine
