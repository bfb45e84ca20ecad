/*
 * Simulates particles on the CPU and hands them over as billboards. OnUpdate moves the living
 * ones, drops the expired and then emits new ones, so a new particle first moves in the next
 * update; BuildGeometry only reads the result. Particles keep their own position and velocity and
 * no longer follow the object once emitted. Numeric settings are checked where they are used, not
 * where they are set.
 */
#include "platform/render/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace engine {
namespace {

// Zero, negative, infinite and NaN values all give the fallback, so a lifetime passed through here
// can be divided by.
float Positive(float value, float fallback) {
    return std::isfinite(value) && value > 0.0f ? value : fallback;
}

float NonNegative(float value) {
    return std::isfinite(value) ? std::max(value, 0.0f) : 0.0f;
}

}  // namespace

void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& t) {
    t.Field("duration", &ParticleEffect::duration)
        .Field("looping", &ParticleEffect::looping)
        .Field("playOnEnable", &ParticleEffect::playOnEnable)
        .Field("burst", &ParticleEffect::burst)
        .Field("emissionRate", &ParticleEffect::emissionRate)
        .Field("lifetime", &ParticleEffect::lifetime)
        .Field("startSpeed", &ParticleEffect::startSpeed)
        .Field("spread", &ParticleEffect::spread)
        .Field("gravityModifier", &ParticleEffect::gravityModifier)
        .Field("startSize", &ParticleEffect::startSize)
        .Field("endSize", &ParticleEffect::endSize)
        .Field("startColor", &ParticleEffect::startColor)
        .Field("endColor", &ParticleEffect::endColor)
        .Field("maxParticles", &ParticleEffect::maxParticles);
}

// Restarts the cycle even when already playing; living particles stay and count against
// maxParticles.
void ParticleEffect::Play() {
    playing_ = true;
    cycleTime_ = 0.0f;
    emitDebt_ = 0.0f;
    Emit(burst);
}

void ParticleEffect::Emit(int count) {
    const Transform& t = transform();
    const float cone = std::clamp(std::isfinite(spread) ? spread : 0.0f, 0.0f, 180.0f);
    const float speed = std::isfinite(startSpeed) ? startSpeed : 0.0f;
    // With 490 of 500 alive, a count of 20 emits 10. Room is negative when maxParticles was
    // lowered below the living number, and the loop then does not run.
    const int room = std::max(maxParticles, 0) - particleCount();
    for (int i = 0; i < std::min(count, room); ++i) {
        // A direction within the cone about +z: pitch away from the axis, then roll about it.
        const float away = Random::Range(0.0f, cone);
        // Separate statements fix the order of the two random draws, which seeded runs depend on.
        const float roll = Random::Range(0.0f, 360.0f);
        const Vector3 local = Quaternion::AngleAxis(roll, Vector3::forward()) *
                              (Quaternion::AngleAxis(away, Vector3::right()) * Vector3::forward());
        particles_.push_back({t.position(), t.TransformDirection(local) * speed, 0.0f});
    }
}

void ParticleEffect::OnRendererEnable() {
    if (playOnEnable) {
        Play();
    }
}

void ParticleEffect::OnRendererDisable() {
    playing_ = false;
    Clear();
}

void ParticleEffect::OnUpdate() {
    const float dt = Time::deltaTime();
    const float life = Positive(lifetime, 1.0f);
    const Vector3 gravity(0, -9.81f * (std::isfinite(gravityModifier) ? gravityModifier : 0), 0);
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so the new speed already counts in this step; swapping
        // the lines alters every path.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [life](const Particle& p) { return p.age >= life; }),
                     particles_.end());
    // After Stop the particles above still move and age until they expire; only emission ends.
    if (!playing_) {
        return;
    }
    cycleTime_ += dt;
    // Carries fractions of a particle between frames: at 10 per second and 0.016 s a frame adds
    // 0.16, so the seventh reaches 1.12, emits one and keeps 0.12. Particles that find no room are
    // dropped, not owed.
    emitDebt_ += NonNegative(emissionRate) * dt;
    const int due = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(due);
    Emit(due);
    if (cycleTime_ >= Positive(duration, 1.0f)) {
        if (looping) {
            // Time past the end is not carried over: with a duration of 1 s and steps of 0.3 s the
            // cycle ends at 1.2 s and the next starts from 0.
            cycleTime_ = 0.0f;
            Emit(burst);
        } else {
            playing_ = false;
        }
    }
}

void ParticleEffect::BuildGeometry(const Vector3&, const Vector3& right, const Vector3& up,
                                   DynamicGeometry& out) {
    const float life = Positive(lifetime, 1.0f);
    for (const Particle& p : particles_) {
        // The clamp matters when lifetime is shortened after the last update, as an age may then
        // exceed it.
        const float t = std::clamp(p.age / life, 0.0f, 1.0f);
        out.AddBillboard(p.position, NonNegative(Mathf::Lerp(startSize, endSize, t)), right, up,
                         Color::Lerp(startColor, endColor, t));
    }
}

}  // namespace engine
