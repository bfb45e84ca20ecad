/*
 * Switches spawn points by their angle to the camera's view. OnUpdate makes three passes over the
 * same indices, measuring into Angle, comparing into insight and applying with SetActive, so no
 * point is switched before the used ones are measured.
 */
#include "world/npc_spawn.h"

#include "platform/core/field_codecs.h"

#include <algorithm>

void NPCSpawn::Describe(engine::TypeBuilder<NPCSpawn>& t) {
    t.Field("Camera", &NPCSpawn::Camera)
        .Field("WayPoints", &NPCSpawn::WayPoints)
        .Field("Angle", &NPCSpawn::Angle);
}

void NPCSpawn::OnUpdate() {
    // Fewer than four points, or short result arrays, would index past their ends.
    const size_t points = std::min<size_t>(kPoints, WayPoints.size());
    // Only grows the array; extra entries set in the scene stay.
    Angle.resize(std::max<size_t>(Angle.size(), kPoints));
    insight.resize(std::max<size_t>(insight.size(), kPoints));
    const engine::Vector3 view = engine::Require(Camera).transform().forward();
    const engine::Vector3 origin = transform().position();
    for (size_t k = 0; k < points; ++k) {
        const engine::Vector3 toPoint =
            engine::Require(WayPoints[k]).transform().position() - origin;
        Angle[k] = engine::Vector3::Angle(toPoint, view);
    }
    for (size_t k = 0; k < points; ++k) {
        // Despite the name, true means out of view: 75 degrees activates the point, 30 does not.
        insight[k] = Angle[k] >= kHiddenAngle;
    }
    for (size_t k = 0; k < points; ++k) {
        WayPoints[k]->SetActive(insight[k]);
    }
}
