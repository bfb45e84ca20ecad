#pragma once
#include <memory>

#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"

// Sounds a vehicle's crashes. On each contact begin of the object's colliders the closing
// speed (the relative velocity along the contact normal) picks the sound: below `minSpeed`
// nothing (a scrape or a bump), up to `heavySpeed` `lightClip`, above it `heavyClip`, played
// as a one-shot on `source` at a volume rising with the speed to 1 at `fullVolumeSpeed`.
// Contacts within `minInterval` of the last crash (one impact touching several colliders)
// sound once.
class CrashSound : public engine::Component {
    SANDBOX_COMPONENT(CrashSound, engine::Component)

  public:
    engine::Handle<engine::AudioSource> source;
    std::shared_ptr<engine::AudioClip> lightClip;
    std::shared_ptr<engine::AudioClip> heavyClip;
    float minSpeed = 3.0f;          // metres per second, >= 0
    float heavySpeed = 12.0f;       // metres per second, >= minSpeed
    float fullVolumeSpeed = 20.0f;  // metres per second, > 0
    float minInterval = 0.4f;       // seconds, >= 0

    static void Describe(engine::TypeBuilder<CrashSound>& t);

    void OnCollisionBegin(const engine::Collision& collision) override;
    // Crashes sounded so far.
    int crashCount() const { return crashCount_; }

  private:
    double lastCrashAt_ = -1e9;
    int crashCount_ = 0;
};
