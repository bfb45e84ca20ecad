#pragma once
#include <vector>

#include "platform/render/dynamic_renderer.h"

namespace engine {

// A simple particle effect (smoke, an explosion, a muzzle flash) that plays while active:
// on enable it starts (with playOnEnable), emits `burst` particles at once and then
// emissionRate per second for `duration` seconds (again and again when looping). Each
// particle leaves the object's position along a random direction within `spread` degrees of
// the object's +z at startSpeed, falls with gravityModifier x 9.81 m/s², grows from startSize
// to endSize and fades from startColor to endColor over its lifetime, drawn as a camera-facing
// square. Uses the global random generator, so seeded runs repeat exactly. At most
// maxParticles live at once; deactivating clears them.
class ParticleEffect : public DynamicRenderer {
    SANDBOX_COMPONENT(ParticleEffect, DynamicRenderer)

  public:
    static void Describe(TypeBuilder<ParticleEffect>& t);

    float duration = 1.0f;  // seconds, > 0
    bool looping = true;
    bool playOnEnable = true;
    int burst = 0;                 // particles at each start of the cycle, >= 0
    float emissionRate = 10.0f;    // particles per second, >= 0
    float lifetime = 1.0f;         // seconds, > 0
    float startSpeed = 1.0f;       // metres per second
    float spread = 25.0f;          // degrees from +z, 0..180
    float gravityModifier = 0.0f;  // multiples of 9.81 m/s² downwards
    float startSize = 0.3f;        // metres
    float endSize = 0.6f;          // metres
    Color startColor = Color::white();
    Color endColor = Color(1, 1, 1, 0);
    int maxParticles = 500;  // >= 0

    void Play();
    void Stop() { playing_ = false; }
    void Clear() { particles_.clear(); }
    bool isPlaying() const { return playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Emits `count` particles now (within maxParticles).
    void Emit(int count);

    void OnRendererEnable() override;
    void OnRendererDisable() override;
    void OnUpdate() override;
    void BuildGeometry(const Vector3& eye, const Vector3& right, const Vector3& up,
                       DynamicGeometry& out) override;

  private:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age;
    };
    std::vector<Particle> particles_;
    bool playing_ = false;
    float cycleTime_ = 0.0f;
    float emitDebt_ = 0.0f;
};

}  // namespace engine
