#pragma once
#include "platform/core/core.h"
#include "player/vehicle_rig.h"

// A looping three-shot view of the driven vehicle, run after the frame's updates while
// enabled: shot 1 (0-2 s) glued to mount 1; shot 2 (2-7 s) from a camera frozen where it was
// cut in until 5 s and turning towards the vehicle from 2.6 s; shot 3 (7-9.1 s) glued to
// mount 3. The loop time is kept while disabled. The cinematic button switches it.
class CinematicView : public Dravik::VehicleCinematicView {
    SANDBOX_COMPONENT(CinematicView, Dravik::VehicleCinematicView)

  public:
    // Scene-set fields (all required).
    engine::Handle<engine::GameObject> Camera1;
    engine::Handle<engine::GameObject> Camera2;
    engine::Handle<engine::GameObject> Camera3;
    engine::Handle<engine::GameObject> Car;  // the vehicle shot 2 looks at
    engine::Handle<engine::GameObject> CameraPosition1;
    engine::Handle<engine::GameObject> CameraPosition2;
    engine::Handle<engine::GameObject> CameraPosition3;

    static void Describe(engine::TypeBuilder<CinematicView>& t);

    // Shows the current shot's camera at once, so that the frame the view turns on (whose
    // late update has not run yet) still has a live camera after the rig is switched off.
    void OnEnable() override;
    void OnLateUpdate() override;

    // Run-time state.
    engine::Vector3 CameraOldPosition;  // world metres where camera 2 was cut in
    float t = 0.0f;                     // seconds into the loop, [0, 9.1 + one frame]

  private:
    int ShotAt(float seconds) const;
    void ShowOnly(int camera);
    void GlueToMount(engine::GameObject& camera, engine::GameObject& mount);
};
