/*
 * Turns a list of points into a ribbon of quads that faces the viewer. BuildGeometry works out a
 * world position, width and colour per point, and BuildRibbon turns each pair of neighbours into
 * one quad. The setters reject non-finite points, while BuildRibbon itself handles bad widths and
 * very short segments.
 */
#include "platform/render/line_renderer.h"

#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"

namespace engine {
namespace {

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void LineRenderer::Describe(TypeBuilder<LineRenderer>& t) {
    t.Field("positions", &LineRenderer::positions)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace);
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= positionCount() || !Finite(position)) {
        Log::Warning("line renderer: ignored position " + std::to_string(index));
        return;
    }
    positions[static_cast<size_t>(index)] = position;
}

void LineRenderer::SetPositions(const std::vector<Vector3>& points) {
    // Checked in full before assigning, so one bad point leaves the old positions untouched.
    for (const Vector3& point : points) {
        if (!Finite(point)) {
            Log::Warning("line renderer: ignored positions with a non-finite point");
            return;
        }
    }
    positions = points;
}

void LineRenderer::BuildGeometry(const Vector3& eye, const Vector3&, const Vector3&,
                                 DynamicGeometry& out) {
    const size_t count = positions.size();
    // A single point makes no segment and would make the division below 0 / 0.
    if (count < 2) {
        return;
    }
    std::vector<Vector3> world(count);
    std::vector<float> widths(count);
    std::vector<Color> colors(count);
    for (size_t i = 0; i < count; ++i) {
        // Goes by index, not by distance: of 5 points the second is at 0.25 however far apart they
        // lie.
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        world[i] = useWorldSpace ? positions[i] : transform().TransformPoint(positions[i]);
        widths[i] = Mathf::Lerp(startWidth, endWidth, t);
        colors[i] = Color::Lerp(startColor, endColor, t);
    }
    BuildRibbon(world, widths, colors, eye, false, out);
}

// `widths` and `colors` must have an entry for each point.
void BuildRibbon(const std::vector<Vector3>& points, const std::vector<float>& widths,
                 const std::vector<Color>& colors, const Vector3& eye, bool flat,
                 DynamicGeometry& out) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vector3 along = points[i + 1] - points[i];
        // Skips segments shorter than about 1e-6, which have no usable direction.
        if (along.sqrMagnitude() < 1e-12f) {
            continue;
        }
        const Vector3 facing = flat ? Vector3::up() : (eye - points[i]);
        Vector3 side = Vector3::Cross(along, facing).normalized();
        // The cross product is zero when the segment points straight at the eye.
        if (side == Vector3::zero()) {
            side = Vector3::Cross(along, Vector3::up()).normalized();
        }
        // Half the width goes to each side: 0.4 gives 0.2. Negative or non-finite widths become 0.
        const float w0 = std::isfinite(widths[i]) ? std::max(widths[i], 0.0f) * 0.5f : 0.0f;
        const float w1 = std::isfinite(widths[i + 1]) ? std::max(widths[i + 1], 0.0f) * 0.5f : 0.0f;
        const Color color = Color::Lerp(colors[i], colors[i + 1], 0.5f);
        out.AddQuad(points[i] - side * w0, points[i + 1] - side * w1, points[i + 1] + side * w1,
                    points[i] + side * w0, color);
    }
}

}  // namespace engine
