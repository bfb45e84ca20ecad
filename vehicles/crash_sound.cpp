/*
 * Turns collision begins into one-shot crash sounds. A contact has to pass the speed and interval
 * tests and find a clip before it is counted and restarts the interval.
 */
#include "vehicles/crash_sound.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codecs.h"

void CrashSound::Describe(engine::TypeBuilder<CrashSound>& t) {
    t.Field("source", &CrashSound::source)
        .Field("lightClip", &CrashSound::lightClip)
        .Field("heavyClip", &CrashSound::heavyClip)
        .Field("minSpeed", &CrashSound::minSpeed)
        .Field("heavySpeed", &CrashSound::heavySpeed)
        .Field("fullVolumeSpeed", &CrashSound::fullVolumeSpeed)
        .Field("minInterval", &CrashSound::minInterval);
}

void CrashSound::OnCollisionBegin(const engine::Collision& collision) {
    if (collision.contacts.empty() || !source) {
        return;
    }
    // Only the speed into the surface counts: scraping along a wall at 15 m/s while closing at 2
    // stays silent with the default `minSpeed` of 3.
    const float closing = std::fabs(
        engine::Vector3::Dot(collision.relativeVelocity, collision.contacts.front().normal));
    const double now = engine::TimeState::Get().time;
    if (!std::isfinite(closing) || !(closing >= minSpeed) || now - lastCrashAt_ < minInterval) {
        return;
    }
    const std::shared_ptr<engine::AudioClip>& clip = closing > heavySpeed ? heavyClip : lightClip;
    if (!clip) {
        return;
    }
    lastCrashAt_ = now;
    ++crashCount_;
    // At the default 20, closing at 10 plays at 0.5; closing at 3 gives 0.15, raised to 0.2.
    const float loudness = fullVolumeSpeed > 0.0f ? closing / fullVolumeSpeed : 1.0f;
    source->PlayOneShot(clip, std::clamp(loudness, 0.2f, 1.0f));
}
