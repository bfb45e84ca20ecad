#pragma once
#include <memory>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/render/material.h"

namespace TarvixAIDemo {

// Space toggles this target invisible to agents: the body takes `invisibleMat` and the object
// the tag "Untagged", so agents hunting its old tag lose it at their next vision pulse; Space
// again restores both.
class TurnInvisible : public engine::Component {
    SANDBOX_COMPONENT(TurnInvisible, engine::Component)

  public:
    static constexpr const char* kHiddenTag = "Untagged";

    engine::Handle<engine::GameObject> body;  // the object whose renderer changes material
    std::shared_ptr<engine::Material> invisibleMat;
    engine::Handle<engine::AudioSource> invisibleAudio;
    engine::Handle<engine::AudioSource> returnAudio;
    bool invisibleOnStart = false;
    bool state = false;      // true while invisible
    std::string defaultTag;  // the tag before the last Invisible()
    std::shared_ptr<engine::Material> defaultMat;

    static void Describe(engine::TypeBuilder<TurnInvisible>& t);

    void OnStart() override;
    void OnUpdate() override;

    void Invisible();
    void Appear();

  private:
    std::shared_ptr<engine::Material> BodyMaterial() const;
    void SetBodyMaterial(const std::shared_ptr<engine::Material>& material) const;
};

}  // namespace TarvixAIDemo
