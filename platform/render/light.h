#pragma once
#include "platform/core/component.h"
#include "platform/math/math.h"

namespace engine {

// Directional lights shine along their object's +z everywhere; point lights shine from
// their position and fade to nothing at `range`. The renderer uses up to 4 directional and
// 8 point lights (the brightest first). Intensity multiplies the colour, >= 0.
enum class LightType { Directional, Point };

template <>
struct EnumNames<LightType> {
    static constexpr std::array<std::string_view, 2> names{"directional", "point"};
};

class Light : public Component {
    SANDBOX_COMPONENT(Light, Component)

  public:
    static void Describe(TypeBuilder<Light>& t);

    void OnEnable() override;
    void OnDisable() override;

    LightType lightType = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;  // >= 0
    float range = 10.0f;     // metres, point lights, > 0

    // Refuses negative or non-finite values (logged).
    void SetIntensity(float value);
};

}  // namespace engine
