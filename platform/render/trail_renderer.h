#pragma once
#include <vector>

#include "platform/render/dynamic_renderer.h"

namespace engine {

// A ribbon left behind the moving object (skid marks, tracers): while emitting, the object's
// position is recorded each frame once it has moved minVertexDistance from the last point;
// points older than `time` seconds fade out and are dropped. With alignFlat the ribbon lies
// face up on the ground, otherwise it faces the camera. Widths in metres, >= 0.
class TrailRenderer : public DynamicRenderer {
    SANDBOX_COMPONENT(TrailRenderer, DynamicRenderer)

  public:
    static void Describe(TypeBuilder<TrailRenderer>& t);

    float time = 5.0f;               // seconds, > 0
    float minVertexDistance = 0.1f;  // metres, >= 0
    float startWidth = 0.2f;         // at the newest point
    float endWidth = 0.2f;           // at the oldest point
    Color startColor = Color::white();
    Color endColor = Color(1, 1, 1, 0);
    bool emitting = true;
    bool alignFlat = false;

    int pointCount() const { return static_cast<int>(points_.size()); }
    void Clear() { points_.clear(); }

    void OnLateUpdate() override;
    void OnRendererDisable() override { Clear(); }
    void BuildGeometry(const Vector3& eye, const Vector3& right, const Vector3& up,
                       DynamicGeometry& out) override;

  private:
    struct Point {
        Vector3 position;
        double born;
    };
    std::vector<Point> points_;
};

}  // namespace engine
