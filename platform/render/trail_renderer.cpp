/*
 * Keeps a list of timed points along a moving object's path and turns it into a ribbon.
 * OnLateUpdate first drops expired points, then may append the current position, so points_ runs
 * from oldest to newest. BuildGeometry reads that list, works out each point's width and colour
 * from its age and hands the three parallel arrays to BuildRibbon.
 */
#include "platform/render/trail_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/line_renderer.h"

namespace engine {

void TrailRenderer::Describe(TypeBuilder<TrailRenderer>& t) {
    t.Field("time", &TrailRenderer::time)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Field("emitting", &TrailRenderer::emitting)
        .Field("alignFlat", &TrailRenderer::alignFlat);
}

void TrailRenderer::OnLateUpdate() {
    const double now = Time::time();
    // BuildGeometry repeats this 5 second fallback, so fading and expiry use the same lifetime.
    const float life = std::isfinite(time) && time > 0.0f ? time : 5.0f;
    // Expiry comes before the emitting test, so a trail that has stopped emitting still dies away.
    points_.erase(std::remove_if(points_.begin(), points_.end(),
                                 [&](const Point& p) { return now - p.born > life; }),
                  points_.end());
    if (!emitting) {
        return;
    }
    const Vector3 here = transform().position();
    const float spacing = std::isfinite(minVertexDistance) ? minVertexDistance : 0.1f;
    const float moved = points_.empty() ? 0.0f : Vector3::Distance(points_.back().position, here);
    // The moved > 0 test matters when spacing is zero: without it an object at rest would add a
    // duplicate point each frame.
    if (points_.empty() || (moved > 0.0f && moved >= spacing)) {
        points_.push_back({here, now});
    }
}

void TrailRenderer::BuildGeometry(const Vector3& eye, const Vector3&, const Vector3&,
                                  DynamicGeometry& out) {
    if (points_.size() < 2) {
        return;
    }
    const double now = Time::time();
    const float life = std::isfinite(time) && time > 0.0f ? time : 5.0f;
    std::vector<Vector3> positions;
    std::vector<float> widths;
    std::vector<Color> colors;
    for (const Point& point : points_) {
        // With time 5, a point born 2 seconds ago has age 0.4.
        const float age = std::clamp(static_cast<float>((now - point.born) / life), 0.0f, 1.0f);
        positions.push_back(point.position);
        widths.push_back(Mathf::Lerp(startWidth, endWidth, age));
        colors.push_back(Color::Lerp(startColor, endColor, age));
    }
    BuildRibbon(positions, widths, colors, eye, alignFlat, out);
}

}  // namespace engine
