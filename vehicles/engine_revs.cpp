/*
 * Ties an engine sound's pitch to speed, looking for the body in the parents again each frame
 * until one is found.
 */
#include "vehicles/engine_revs.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codecs.h"

void EngineRevs::Describe(engine::TypeBuilder<EngineRevs>& t) {
    t.Field("body", &EngineRevs::body)
        .Field("idlePitch", &EngineRevs::idlePitch)
        .Field("topPitch", &EngineRevs::topPitch)
        .Field("topSpeed", &EngineRevs::topSpeed);
}

void EngineRevs::OnUpdate() {
    if (!body) {
        body = gameObject().GetComponentInParent<engine::Rigidbody>();
    }
    engine::AudioSource* source = GetComponent<engine::AudioSource>();
    if (!body || !source || !(topSpeed > 0.0f)) {
        return;
    }
    // With the defaults, 12.5 m/s gives a share of 0.5 and a pitch of 1.4.
    const float share = std::clamp(body->velocity().magnitude() / topSpeed, 0.0f, 1.0f);
    source->SetPitch(idlePitch + (topPitch - idlePitch) * share);
}
