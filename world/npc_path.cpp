/*
 * Spawns one object per elapsed period: OnUpdate gathers frame time in t and, once past kPeriod,
 * checks the index and template and instantiates at the waypoint.
 */
#include "world/npc_path.h"

#include "platform/core/field_codecs.h"

void NPCPath::Describe(engine::TypeBuilder<NPCPath>& type) {
    type.Field("t", &NPCPath::t)
        .Field("Waypoints", &NPCPath::Waypoints)
        .Field("i", &NPCPath::i)
        .Field("NPC", &NPCPath::NPC)
        .Field("NewNPC", &NPCPath::NewNPC);
}

void NPCPath::OnUpdate() {
    if (t <= kPeriod) {
        t += engine::Time::deltaTime();
        return;
    }
    if (i < 0 || i >= static_cast<int>(Waypoints.size()) || !NPC) {
        throw engine::MissingReference("no spawn point or pedestrian template");
    }
    const engine::Vector3 at =
        engine::Require(Waypoints[static_cast<size_t>(i)]).transform().position();
    NewNPC = NPC->Instantiate(scene(), at, engine::Quaternion::identity());
    // Reached only if nothing above threw, so a failed check leaves the period elapsed.
    t = 0.0f;
}
