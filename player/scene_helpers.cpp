/*
 * Small helpers that fetch a child transform or fail loudly, and format a position for the log.
 */
#include "player/scene_helpers.h"

#include <cstdio>
#include <string>

namespace Dravik {

engine::Transform& RequireChild(const engine::Transform& parent, int index) {
    engine::Transform* child = parent.GetChild(index);
    if (!child) {
        throw engine::MissingReference(parent.gameObject().name() + " has no child " +
                                       std::to_string(index));
    }
    return *child;
}

std::string FormatVector(const engine::Vector3& value) {
    char text[96];
    // snprintf stops at the buffer's size, so very large components shorten the text instead of
    // overrunning it.
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", value.x, value.y, value.z);
    return text;
}

}  // namespace Dravik
