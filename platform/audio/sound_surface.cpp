/*
 * Finds how an object sounds from the nearest mark on it or above it, with concrete as the
 * fallback.
 */
#include "platform/audio/sound_surface.h"

#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"

namespace engine {

void SoundSurface::Describe(TypeBuilder<SoundSurface>& t) {
    t.Field("kind", &SoundSurface::kind);
}

SoundSurfaceKind SurfaceOf(const GameObject& object) {
    const auto* mark = object.GetComponentInParent<SoundSurface>();
    if (!mark) {
        return SoundSurfaceKind::Concrete;
    }
    // A negative kind wraps to a huge size_t, so one comparison rejects both -1 and 5.
    const auto index = static_cast<size_t>(mark->kind);
    return index < EnumNames<SoundSurfaceKind>::names.size() ? mark->kind
                                                             : SoundSurfaceKind::Concrete;
}

}  // namespace engine
