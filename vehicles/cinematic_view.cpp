/*
 * Plays three camera shots in a loop driven by one clock, `t`, which advances only in the late
 * update. Each late update runs the steps whose time window contains `t`, in order, and some
 * windows overlap, so a camera can be placed or turned while another is on screen. Enabling only
 * picks the camera for the kept time; it moves nothing.
 */
#include "vehicles/cinematic_view.h"

#include "platform/core/field_codecs.h"

using engine::Quaternion;

void CinematicView::Describe(engine::TypeBuilder<CinematicView>& t) {
    t.Field("Camera1", &CinematicView::Camera1)
        .Field("Camera2", &CinematicView::Camera2)
        .Field("Camera3", &CinematicView::Camera3)
        .Field("Car", &CinematicView::Car)
        .Field("CameraPosition1", &CinematicView::CameraPosition1)
        .Field("CameraPosition2", &CinematicView::CameraPosition2)
        .Field("CameraPosition3", &CinematicView::CameraPosition3);
}

void CinematicView::ShowOnly(int camera) {
    Camera1->SetActive(camera == 1);
    Camera2->SetActive(camera == 2);
    Camera3->SetActive(camera == 3);
}

// The shot that is on screen at `seconds` into the loop.
int CinematicView::ShotAt(float seconds) const {
    if (seconds < 2.0f) {
        return 1;
    }
    return seconds < 7.0f ? 2 : 3;
}

void CinematicView::OnEnable() {
    // Fields may still be unset while the view is being built; the late update reports them.
    if (Camera1 && Camera2 && Camera3) {
        ShowOnly(ShotAt(t));
    }
}

void CinematicView::GlueToMount(engine::GameObject& camera, engine::GameObject& mount) {
    camera.transform().SetPositionAndRotation(mount.transform().position(),
                                              mount.transform().rotation());
}

void CinematicView::OnLateUpdate() {
    const float dt = engine::Time::deltaTime();
    t += dt;
    if (t >= 0.0f && t < 2.0f) {
        ShowOnly(1);
        GlueToMount(*Camera1, *CameraPosition1);
    }
    if (t >= 2.0f && t < 2.1f) {
        ShowOnly(2);
        engine::Transform& camera = Camera2->transform();
        camera.SetPosition(CameraPosition2->transform().position());
        // World position, written back each frame from 2.1 s to 5 s, so that camera 2 stays put
        // even if a parent carries it along.
        CameraOldPosition = camera.position();
        camera.SetRotation(CameraPosition2->transform().rotation());
    }
    if (t >= 2.1f && t < 5.0f) {
        Camera2->transform().SetPosition(CameraOldPosition);
    }
    if (t > 2.6f) {
        engine::Transform& camera = Camera2->transform();
        const Quaternion look =
            Quaternion::LookRotation(Car->transform().position() - camera.position());
        // Closes a share of the remaining turn: at 60 frames a second about 5/60, or 8 percent,
        // per frame, so it starts fast and eases out.
        camera.SetRotation(Quaternion::Lerp(camera.rotation(), look, dt * 5.0f));
    }
    if (t >= 7.0f && t < 7.1f) {
        ShowOnly(3);
        Camera3->transform().SetPosition(CameraPosition3->transform().position());
    }
    // Starts before the cut at 7 s, so camera 3 is already on its mount when it comes on screen.
    if (t >= 5.1f) {
        GlueToMount(*Camera3, *CameraPosition3);
    }
    if (t > 9.1f) {
        t = 0.0f;
    }
}
