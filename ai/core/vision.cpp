/*
 * Registers the sight settings with the engine's type builder and answers the tag questions that
 * the vision pulse asks of them. Alert tags are looked up by index, so the caller can go back to
 * the matching entry, while hostile tags give a plain yes or no. Where a tag is in both lists,
 * hostile wins: the alert entry is emptied but keeps its place, and the lookup passes over empty
 * entries.
 */
#include "ai/core/vision.h"

#include "platform/core/field_codecs.h"

#include <algorithm>

namespace TarvixAISpace {

void normalVision::Describe(engine::TypeBuilder<normalVision>& t) {
    t.Field("coneAngle", &normalVision::coneAngle).Field("sightRange", &normalVision::sightRange);
}

void alertVision::Describe(engine::TypeBuilder<alertVision>& t) {
    t.Field("coneAngle", &alertVision::coneAngle).Field("sightRange", &alertVision::sightRange);
}

void attackVision::Describe(engine::TypeBuilder<attackVision>& t) {
    t.Field("coneAngle", &attackVision::coneAngle)
        .Field("sightRange", &attackVision::sightRange)
        .Field("alwaysApply", &attackVision::alwaysApply);
}

void AlertTags::Describe(engine::TypeBuilder<AlertTags>& t) {
    t.Field("alertTag", &AlertTags::alertTag)
        .Field("behaviourScript", &AlertTags::behaviourScript)
        .Field("fallBackTag", &AlertTags::fallBackTag);
}

void Vision::Describe(engine::TypeBuilder<Vision>& t) {
    t.Field("layersToDetect", &Vision::layersToDetect)
        .Field("hostileAndAlertLayers", &Vision::hostileAndAlertLayers)
        .Field("hostileTags", &Vision::hostileTags)
        .Field("alertTags", &Vision::alertTags)
        .Field("visionDuringNormalState", &Vision::visionDuringNormalState)
        .Field("visionDuringAlertState", &Vision::visionDuringAlertState)
        .Field("visionDuringAttackState", &Vision::visionDuringAttackState)
        .Field("useMinLevel", &Vision::useMinLevel)
        .Field("sightLevel", &Vision::sightLevel)
        .Field("maxSightLevel", &Vision::maxSightLevel)
        .Field("head", &Vision::head)
        .Field("pulseRate", &Vision::pulseRate)
        .Field("multiRayVision", &Vision::multiRayVision)
        .Field("showNormalVision", &Vision::showNormalVision)
        .Field("showAlertVision", &Vision::showAlertVision)
        .Field("showAttackVision", &Vision::showAttackVision)
        .Field("showMaxSightLevel", &Vision::showMaxSightLevel);
}

int Vision::GetAlertTagIndex(std::string_view alertTag) const {
    for (size_t i = 0; i < alertTags.size(); ++i) {
        // Without the empty check, a cleared entry would match an object whose tag is empty. When
        // two entries share a tag, the first one wins.
        if (!alertTags[i].alertTag.empty() && alertTags[i].alertTag == alertTag) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// An exact, case-sensitive comparison.
bool Vision::IsHostileTag(std::string_view tag) const {
    return std::find(hostileTags.begin(), hostileTags.end(), tag) != hostileTags.end();
}

void Vision::DisableAllAlertBehaviours() {
    for (AlertTags& entry : alertTags) {
        // Entries may have no behaviour, so the handle is checked before use.
        if (engine::Component* behaviour = entry.behaviourScript.get()) {
            behaviour->SetEnabled(false);
        }
    }
}

void Vision::CheckHostileAndAlertItemEqual(bool) {
    for (AlertTags& entry : alertTags) {
        for (const std::string& hostile : hostileTags) {
            if (!hostile.empty() && entry.alertTag == hostile) {
                // Clearing instead of erasing keeps the other indices valid: with hostile "Enemy",
                // the alert tags "Enemy" and "Noise" become "" and "Noise", and "Noise" stays at
                // index 1.
                entry.alertTag.clear();
            }
        }
    }
}

}  // namespace TarvixAISpace
