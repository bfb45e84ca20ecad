#include "platform/render/decal.h"

#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/core/transform.h"

namespace engine {

void Decal::Describe(TypeBuilder<Decal>& t) {
    t.Field("size", &Decal::size).Field("offset", &Decal::offset).Field("color", &Decal::color);
}

void Decal::BuildGeometry(const Vector3&, const Vector3&, const Vector3&, DynamicGeometry& out) {
    const Transform& t = transform();
    const float lift = std::isfinite(offset) ? offset : 0.0f;
    const Vector3 centre = t.position() + t.forward() * lift;
    const Vector3 r = t.right() * (std::isfinite(size.x) ? std::abs(size.x) * 0.5f : 0.0f);
    const Vector3 u = t.up() * (std::isfinite(size.y) ? std::abs(size.y) * 0.5f : 0.0f);
    // Seen from +z the object's +x is on the viewer's left: these corners run clockwise there.
    out.AddQuad(centre + r - u, centre + r + u, centre - r + u, centre - r - u, color);
}

}  // namespace engine
