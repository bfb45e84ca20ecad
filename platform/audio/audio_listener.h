#pragma once
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

// The ears of the scene (usually on the camera): sources are panned and attenuated relative
// to the first enabled listener's position and right axis.
class AudioListener : public Component {
    SANDBOX_COMPONENT(AudioListener, Component)
};

}  // namespace engine
