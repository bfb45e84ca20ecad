#pragma once
#include <memory>

#include "ai/behaviours/cover_shooter_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"

namespace TarvixAIDemo {

// The shot line of a cover shooter: bound to the shooter's shot event, it draws a thin line
// from the gun to the shot's hit point for 0.2 s and plays the gunshot.
class Shoot : public engine::Component {
    SANDBOX_COMPONENT(Shoot, engine::Component)

  public:
    static constexpr float kLineWidth = 0.05f;  // metres
    static constexpr float kLineTime = 0.2f;    // seconds the line stays

    engine::Handle<engine::LineRenderer> lr;
    engine::Handle<TarvixAI> tarvix;
    engine::Handle<TarvixAISpace::CoverShooterBehaviour> coverShooter;
    engine::Handle<engine::Transform> gun;
    std::shared_ptr<engine::Material> shootMaterial;
    engine::Handle<engine::AudioSource> gunShot;

    static void Describe(engine::TypeBuilder<Shoot>& t);

    void OnStart() override;
    void ShootTarget();

  private:
    engine::Routine HideLineLater();
};

}  // namespace TarvixAIDemo
