#pragma once
#include "platform/render/dynamic_renderer.h"

namespace engine {

// A flat mark on a surface (a bullet hole): a rectangle of `size` metres centred on the
// object, in the plane at right angles to its +z, lifted `offset` metres along +z so it does
// not flicker against the surface. Place the object at the hit point with +z along the
// surface normal. Drawn with its material's texture and colour times `color`.
class Decal : public DynamicRenderer {
    SANDBOX_COMPONENT(Decal, DynamicRenderer)

  public:
    static void Describe(TypeBuilder<Decal>& t);

    Vector2 size{0.1f, 0.1f};  // metres, >= 0
    float offset = 0.005f;     // metres
    Color color = Color::white();

    void BuildGeometry(const Vector3& eye, const Vector3& right, const Vector3& up,
                       DynamicGeometry& out) override;
};

}  // namespace engine
