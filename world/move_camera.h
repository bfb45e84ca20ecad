#pragma once
#include "platform/core/core.h"

// A mouse camera: dragging with the left button rotates, the right pans and the middle zooms.
// The drag is measured from where it began (in viewport units), so holding the mouse away
// from that point keeps moving the camera.
class MoveCamera : public engine::Component {
    SANDBOX_COMPONENT(MoveCamera, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<MoveCamera>& t);

    float turnSpeed = 4.0f;       // degrees per viewport unit per frame
    float panSpeed = 4.0f;        // metres per viewport unit per frame
    float zoomSpeed = 4.0f;       // metres per viewport unit per frame
    engine::Vector3 mouseOrigin;  // pixels, where the drag began
    bool isPanning = false;
    bool isRotating = false;
    bool isZooming = false;

    void OnUpdate() override;

  private:
    void TrackButtons();
    engine::Vector2 Drag() const;
};
