/*
 * Pulls bones that are already posed towards a fixed pose, curve by curve, touching only rotation
 * and position. The blend starts from each bone's current value, so ApplyOver should run once per
 * fresh animated pose: at weight 0.5, a second call would leave a position 0.75 of the way there.
 */
#include "platform/animation/rig.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/core/field_codecs.h"

namespace engine {

void Rig::Describe(TypeBuilder<Rig>& t) {
    t.Field("pose", &Rig::pose).Field("weight", &Rig::weight);
}

void Rig::SetWeight(float value) {
    if (std::isfinite(value)) {
        weight = std::clamp(value, 0.0f, 1.0f);
    }
}

void Rig::ApplyOver(Transform& animatedRoot) const {
    // The public field can be set without SetWeight, so it is checked again here; NaN counts as 0.
    float amount = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
    if (!pose || amount <= 0.0f) {
        return;
    }
    for (const BoneCurve& curve : pose->curves()) {
        Transform* bone = curve.path.empty() ? &animatedRoot : animatedRoot.Find(curve.path);
        if (!bone) {
            continue;
        }
        if (!curve.rotation.empty()) {
            Quaternion target = AnimationClip::SampleRotation(curve.rotation, 0.0f);
            bone->SetLocalRotation(Quaternion::Lerp(bone->localRotation(), target, amount));
        }
        if (!curve.position.empty()) {
            Vector3 target = AnimationClip::SamplePosition(curve.position, 0.0f);
            bone->SetLocalPosition(Vector3::Lerp(bone->localPosition(), target, amount));
        }
    }
}

}  // namespace engine
