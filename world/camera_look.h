#pragma once
#include "platform/core/core.h"

// Keeps its object turned towards the object tagged "Player", about the vertical axis only.
class CameraLook : public engine::Component {
    SANDBOX_COMPONENT(CameraLook, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<CameraLook>& t);

    engine::Handle<engine::Transform> target;  // found at start

    void OnStart() override;
    void OnUpdate() override;
};
