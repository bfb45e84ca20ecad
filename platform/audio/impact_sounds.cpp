/*
 * Plays a clip at a world point on a temporary object, and picks the clip by what was struck.
 * OnCollisionBegin filters its own object's contacts and hands them to Play, which chooses a list
 * by surface; PlayVariantAtPoint picks one clip from that list and PlayClipAtPoint builds the
 * object that sounds it. A nullptr from either of these two comes back to Play's caller.
 */
#include "platform/audio/impact_sounds.h"

#include <cmath>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/sound_surface.h"
#include "platform/core/field_codecs.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collision.h"

namespace engine {

AudioSource* PlayClipAtPoint(Scene& scene, std::shared_ptr<AudioClip> clip, const Vector3& point,
                             const PointSound& how) {
    if (!clip || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
        return nullptr;
    }
    GameObject& holder = scene.CreateObject("One Shot");
    holder.transform().SetPosition(point);
    auto& source = holder.AddComponent<AudioSource>();
    source.playOnStart = false;
    source.SetSpatialBlend(1.0f);
    source.SetVolume(how.volume);
    source.minDistance = how.minDistance;
    source.maxDistance = how.maxDistance;
    // Read before the move below, which leaves `clip` empty.
    const float seconds = clip->length();
    source.SetClip(std::move(clip));
    source.Play();
    // Callers must not keep the returned pointer beyond this delay, since the source goes with its
    // object.
    source.Destroy(holder, seconds);
    return &source;
}

AudioSource* PlayVariantAtPoint(Scene& scene,
                                const std::vector<std::shared_ptr<AudioClip>>& variants,
                                const Vector3& point, const PointSound& how) {
    // front() below needs at least one element.
    if (variants.empty()) {
        return nullptr;
    }
    AudioMixer* mixer = scene.GetSystem<AudioMixer>();
    const int count = static_cast<int>(variants.size());
    const int variant = mixer ? mixer->DrawVariant(count, variants.front().get()) : 0;
    return PlayClipAtPoint(scene, variants[variant], point, how);
}

void ImpactSounds::Describe(TypeBuilder<ImpactSounds>& t) {
    t.Field("clips", &ImpactSounds::clips)
        .Field("bodyClips", &ImpactSounds::bodyClips)
        .Field("metalClips", &ImpactSounds::metalClips)
        .Field("volume", &ImpactSounds::volume)
        .Field("minDistance", &ImpactSounds::minDistance)
        .Field("maxDistance", &ImpactSounds::maxDistance)
        .Field("contactStrikes", &ImpactSounds::contactStrikes)
        .Field("minContactSpeed", &ImpactSounds::minContactSpeed);
}

void ImpactSounds::OnCollisionBegin(const Collision& collision) {
    // contactsSounded_ is never reset, so contactStrikes 2 covers the first two qualifying hits in
    // the component's life. The negated >= also turns away a NaN speed, which a plain < would let
    // through.
    if (contactsSounded_ >= contactStrikes || !collision.gameObject ||
        !(collision.relativeVelocity.magnitude() >= minContactSpeed)) {
        return;
    }
    // The hit is counted even if Play then finds no clip for it.
    ++contactsSounded_;
    Play(*collision.gameObject,
         collision.contacts.empty() ? transform().position() : collision.contacts.front().point);
}

AudioSource* ImpactSounds::Play(const GameObject& struck, const Vector3& point) {
    const std::vector<std::shared_ptr<AudioClip>>* variants = &clips;
    switch (SurfaceOf(struck)) {
        case SoundSurfaceKind::Body:
            variants = &bodyClips;
            break;
        case SoundSurfaceKind::Metal:
            variants = &metalClips;
            break;
        default:
            break;
    }
    if (variants->empty()) {
        variants = &clips;
    }
    return PlayVariantAtPoint(scene(), *variants, point, {volume, minDistance, maxDistance});
}

}  // namespace engine
