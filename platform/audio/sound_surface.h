#pragma once
#include <array>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/field_names.h"
#include "platform/core/reflection.h"

namespace engine {

class GameObject;

// What a surface sounds like when a foot lands on it or something strikes it.
enum class SoundSurfaceKind { Concrete, Asphalt, Grass, Metal, Body };

template <>
struct EnumNames<SoundSurfaceKind> {
    static constexpr std::array<std::string_view, 5> names{"concrete", "asphalt", "grass", "metal",
                                                           "body"};
};

// Marks the colliders of its object and of every object below it as sounding like `kind`
// (the nearest mark up the hierarchy wins). Unmarked colliders sound like concrete.
class SoundSurface : public Component {
    SANDBOX_COMPONENT(SoundSurface, Component)

  public:
    SoundSurfaceKind kind = SoundSurfaceKind::Concrete;

    static void Describe(TypeBuilder<SoundSurface>& t);
};

// The kind of the nearest SoundSurface on `object` or above it; concrete when none (or when a
// scene file set a number outside the kinds).
SoundSurfaceKind SurfaceOf(const GameObject& object);

}  // namespace engine
