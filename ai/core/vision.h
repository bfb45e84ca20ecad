#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/field_names.h"
#include "platform/core/layers.h"
#include "platform/core/reflection.h"
#include "platform/core/transform.h"

namespace TarvixAISpace {

// The sight cone in the normal state: full opening in degrees and reach in metres.
struct normalVision {
    float coneAngle = 90.0f;   // degrees, full opening
    float sightRange = 10.0f;  // metres
    normalVision() = default;
    normalVision(float coneAngle, float sightRange)
        : coneAngle(coneAngle), sightRange(sightRange) {}
    static void Describe(engine::TypeBuilder<normalVision>& t);
};

// The sight cone in the alert, alert-tag and returning states.
struct alertVision {
    float coneAngle = 100.0f;
    float sightRange = 15.0f;
    alertVision() = default;
    alertVision(float coneAngle, float sightRange) : coneAngle(coneAngle), sightRange(sightRange) {}
    static void Describe(engine::TypeBuilder<alertVision>& t);
};

// The sight cone in attack, cover and surprise. Without `alwaysApply` it serves `attack`
// only while an enemy is known (the alert cone otherwise).
struct attackVision {
    float coneAngle = 360.0f;
    float sightRange = 20.0f;
    bool alwaysApply = true;
    attackVision() = default;
    attackVision(float coneAngle, float sightRange, bool forcedApply)
        : coneAngle(coneAngle), sightRange(sightRange), alwaysApply(forcedApply) {}
    static void Describe(engine::TypeBuilder<attackVision>& t);
};

// A tag that makes an agent react when it sees an object carrying it: the behaviour enabled
// for the reaction (may be none) and the tag given to the object once noticed ("Untagged"
// when empty). An empty `alertTag` never matches.
struct AlertTags {
    std::string alertTag;
    engine::Handle<engine::Component> behaviourScript;
    std::string fallBackTag;
    AlertTags() = default;
    AlertTags(std::string alertTag, engine::Handle<engine::Component> behaviourScript,
              std::string fallBackTag)
        : alertTag(std::move(alertTag)),
          behaviourScript(behaviourScript),
          fallBackTag(std::move(fallBackTag)) {}
    static void Describe(engine::TypeBuilder<AlertTags>& t);
};

// An agent's sight settings (held inline by TarvixAI): cones per state, the tags it treats
// as hostile or alerting, the layers searched and the layers that block sight.
struct Vision {
    // Scene-set fields.
    engine::LayerMask layersToDetect = engine::LayerMask::All();  // layers that block sight
    engine::LayerMask hostileAndAlertLayers;  // layers searched for hostiles and alert objects
    std::vector<std::string> hostileTags;
    std::vector<AlertTags> alertTags;
    normalVision visionDuringNormalState;
    alertVision visionDuringAlertState;
    attackVision visionDuringAttackState;
    bool useMinLevel = true;                 // ignore hostiles below the eye line outside attack
    float sightLevel = 1.0f;                 // metres above the eye line that can still be seen
    float maxSightLevel = 0.0f;              // further metres added to that ceiling
    engine::Handle<engine::Transform> head;  // looks along its forward axis; the agent if none
    int pulseRate = 10;                      // frames skipped between two vision pulses, >= 0
    bool multiRayVision = true;              // three rays per collider of a candidate
    bool showNormalVision = true;
    bool showAlertVision = false;
    bool showAttackVision = false;
    bool showMaxSightLevel = false;

    static void Describe(engine::TypeBuilder<Vision>& t);

    // Index of the first entry whose non-empty tag equals `alertTag`; -1 when none.
    int GetAlertTagIndex(std::string_view alertTag) const;
    bool IsHostileTag(std::string_view tag) const;
    // Disables every set alert-tag behaviour.
    void DisableAllAlertBehaviours();
    // Empties the tag of every alert entry that is also a hostile tag. `dialogue` is an
    // editor switch and has no effect.
    void CheckHostileAndAlertItemEqual(bool dialogue);
};

}  // namespace TarvixAISpace
