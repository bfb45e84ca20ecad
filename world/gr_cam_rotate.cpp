/*
 * Turns its object by a fixed local step per frame.
 */
#include "world/gr_cam_rotate.h"

void GRCamRotate::OnUpdate() {
    transform().Rotate(engine::Vector3::up(), kDegreesPerFrame, engine::Space::Self);
}
