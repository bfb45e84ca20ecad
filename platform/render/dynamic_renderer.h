#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/math.h"
#include "platform/render/material.h"

namespace engine {

class Camera;

// Triangles built on the CPU for one frame, in world space (metres). Normals and colours may
// be left empty (up and white); uvs too (zero).
struct DynamicGeometry {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> triangles;

    void Clear();
    // A quad from its corners bottom-left a, top-left b, top-right c, bottom-right d (texture
    // corners (0,0) (0,1) (1,1) (1,0)); it faces the side cross(b - a, d - a) points to, the
    // side from which a, b, c, d run clockwise.
    void AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                 const Color& color);
    // A quad at `centre` facing the camera.
    void AddBillboard(const Vector3& centre, float size, const Vector3& cameraRight,
                      const Vector3& cameraUp, const Color& color);
};

// Base of renderers whose triangles change every frame (lines, trails, particles, decals):
// the renderer asks each live one for its geometry once per camera and draws it with `material` (a
// white unlit one when none is set).
class DynamicRenderer : public Component {
    SANDBOX_COMPONENT(DynamicRenderer, Component)

  public:
    static void Describe(TypeBuilder<DynamicRenderer>& t);

    // Register with the render system; kinds that act on enable or disable override the
    // renderer hooks below instead.
    void OnEnable() final;
    void OnDisable() final;
    std::shared_ptr<Material> material;
    // The renderer's own copy of its material, made on first call.
    Material* materialInstance();

    // Appends this frame's triangles, seen from a camera at `eye` with the given right and
    // up directions (world space).
    virtual void BuildGeometry(const Vector3& eye, const Vector3& right, const Vector3& up,
                               DynamicGeometry& out) = 0;

  protected:
    virtual void OnRendererEnable() {}
    virtual void OnRendererDisable() {}

  private:
    const Material* instance_ = nullptr;
};

}  // namespace engine
