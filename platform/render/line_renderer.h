#pragma once
#include <vector>

#include "platform/render/dynamic_renderer.h"

namespace engine {

// A polyline drawn as a ribbon that faces the camera; the width and colour blend from the
// first point to the last. Positions are world points, or points in the object's space when
// useWorldSpace is off. Widths in metres, >= 0.
class LineRenderer : public DynamicRenderer {
    SANDBOX_COMPONENT(LineRenderer, DynamicRenderer)

  public:
    static void Describe(TypeBuilder<LineRenderer>& t);

    std::vector<Vector3> positions;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Indices outside the list and non-finite points are refused (logged).
    void SetPosition(int index, const Vector3& position);
    void SetPositions(const std::vector<Vector3>& points);

    void BuildGeometry(const Vector3& eye, const Vector3& right, const Vector3& up,
                       DynamicGeometry& out) override;
};

// Builds a ribbon through world points with per-point widths and colours. The ribbon turns
// about each segment to face `eye`, or lies flat with its face up when `flat` is set.
void BuildRibbon(const std::vector<Vector3>& points, const std::vector<float>& widths,
                 const std::vector<Color>& colors, const Vector3& eye, bool flat,
                 DynamicGeometry& out);

}  // namespace engine
