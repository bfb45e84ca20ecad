/*
 * Registers the panel's two pointer events as named fields of its type.
 */
#include "platform/ui/panel.h"

#include "platform/core/field_codecs.h"

namespace engine {

void Panel::Describe(TypeBuilder<Panel>& t) {
    t.Field("onPointerDown", &Panel::onPointerDown).Field("onPointerUp", &Panel::onPointerUp);
}

}  // namespace engine
