#pragma once
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/math/math.h"

namespace engine {

class GameObject;
class Scene;

// Where a one-shot plays from: fully 3D, at `volume` ([0, 1]), full within `minDistance` and
// silent beyond `maxDistance` metres.
struct PointSound {
    float volume = 0.8f;
    float minDistance = 2.0f;
    float maxDistance = 50.0f;
};

// Plays `clip` once at a world point on a new object ("One Shot") of its own, removed when the
// clip has played. Returns its source, or nullptr without a clip or with a non-finite point.
AudioSource* PlayClipAtPoint(Scene& scene, std::shared_ptr<AudioClip> clip, const Vector3& point,
                             const PointSound& how = {});

// Plays one of `variants` at a world point as PlayClipAtPoint does, the variant drawn from the
// scene's mixer (the first without one). Returns nullptr for an empty list.
AudioSource* PlayVariantAtPoint(Scene& scene,
                                const std::vector<std::shared_ptr<AudioClip>>& variants,
                                const Vector3& point, const PointSound& how = {});

// What its object sounds like when it strikes something: Play picks the list of the struck
// object's SoundSurface (`bodyClips` for bodies, `metalClips` for metal, `clips` for anything
// else and for a surface with an empty list) and plays one variant at the point of impact.
// Variants are drawn from the mixer's own seeded sequence, never the global random one. With
// `contactStrikes` set it also sounds its own object's first collisions (a casing landing and
// bouncing), each arriving at `minContactSpeed` or faster.
class ImpactSounds : public Component {
    SANDBOX_COMPONENT(ImpactSounds, Component)

  public:
    std::vector<std::shared_ptr<AudioClip>> clips;
    std::vector<std::shared_ptr<AudioClip>> bodyClips;
    std::vector<std::shared_ptr<AudioClip>> metalClips;
    float volume = 0.8f;           // [0, 1]
    float minDistance = 2.0f;      // metres, > 0
    float maxDistance = 50.0f;     // metres, >= minDistance
    int contactStrikes = 0;        // own collisions sounded, >= 0 (0: only when Play is called)
    float minContactSpeed = 0.5f;  // metres per second, >= 0

    static void Describe(TypeBuilder<ImpactSounds>& t);
    void OnCollisionBegin(const Collision& collision) override;

    // Sounds a strike on `struck` at the world point; returns the playing source, or nullptr
    // when there is nothing to play.
    AudioSource* Play(const GameObject& struck, const Vector3& point);

  private:
    int contactsSounded_ = 0;
};

}  // namespace engine
