/*
 * Draws lines, trails, particles and decals into a small picture and checks single pixels and live
 * counts. Each test sets up one effect, advances the scene by frames of 1/60 s or draws it once,
 * then reads the picture back. Pixel offsets rest on the camera's view: five metres away, a metre
 * covers about 11 pixels.
 */
#include "platform/render/decal.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/trail_renderer.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

TEST_F(RenderTest, LineRendererDrawsARibbonOfItsWidthFacingTheCamera) {
    GameObject& object = scene->CreateObject("Shot line");
    LineRenderer& line = object.AddComponent<LineRenderer>();
    line.SetPositions({{-3, 0, 0}, {3, 0, 0}});
    line.startWidth = line.endWidth = 0.4f;
    line.startColor = line.endColor = Color::red();
    const auto picture = Draw();
    EXPECT_THAT(Centre(*picture), NearColor(Color::red()));
    // Half the ribbon's width is 0.2 m, some 2 pixels, so 8 pixels up is well outside it.
    EXPECT_THAT(picture->GetPixel(kSize / 2, kSize / 2 + 8), NearColor(Color::black()));
    line.SetEnabled(false);
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::black()));
}

TEST_F(RenderTest, TrailFollowsTheObjectAndForgetsOldPoints) {
    GameObject& wheel = scene->CreateObject("Wheel");
    TrailRenderer& trail = wheel.AddComponent<TrailRenderer>();
    trail.time = 0.5f;
    trail.minVertexDistance = 0;
    trail.alignFlat = true;
    trail.startWidth = trail.endWidth = 1;
    trail.startColor = trail.endColor = Color::yellow();
    camera->transform().SetPosition({0, 10, 0});
    camera->transform().SetRotation(Quaternion::Euler(90, 0, 0));
    // The oldest point is 29 frames or 0.48 s old at the end, just inside the trail's time. The
    // path runs from x = -1 to 0.93 and so crosses the centre.
    for (int i = 0; i < 30; ++i) {  // 4 m/s to the right for 0.5 s
        wheel.transform().SetPosition({-1.0f + i * (4.0f / 60), 0, 0});
        scene->Step(1.0f / 60.0f);
    }
    EXPECT_THAT(Centre(*renderer->ReadPixels()), NearColor(Color::yellow()));
    EXPECT_GE(trail.pointCount(), 28);
    scene->Run(40);  // standing still: the old points expire
    EXPECT_LE(trail.pointCount(), 1);
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::black()));
}

TEST_F(RenderTest, ParticlesBurstFlyFadeAndRepeatWithTheSeed) {
    GameObject& smoke = scene->CreateObject("Smoke");
    // Activation fires the burst, so the object stays inactive until the fields are set.
    smoke.SetActive(false);
    ParticleEffect& effect = smoke.AddComponent<ParticleEffect>();
    effect.looping = false;
    effect.duration = 0.25f;
    effect.burst = 20;
    effect.emissionRate = 0;
    effect.lifetime = 0.5f;
    effect.startSpeed = 0;
    effect.startSize = effect.endSize = 1;
    effect.startColor = effect.endColor = Color::white();
    smoke.SetActive(true);
    EXPECT_EQ(effect.particleCount(), 20);
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::white()));
    // 30 frames last 0.5 s, the whole lifetime.
    scene->Run(30);
    EXPECT_EQ(effect.particleCount(), 0);
    EXPECT_FALSE(effect.isPlaying());

    // Seeds the shared random generator, plays for six frames and returns the quads' corners.
    // Clearing at the end keeps one run's particles out of the next.
    auto positions = [&](uint64_t seed) {
        Random::Seed(seed);
        effect.startSpeed = 3;
        effect.spread = 180;
        effect.Play();
        scene->Run(6);
        DynamicGeometry geometry;
        effect.BuildGeometry({}, Vector3::right(), Vector3::up(), geometry);
        effect.Clear();
        return geometry.positions;
    };
    EXPECT_EQ(positions(7), positions(7));
    EXPECT_NE(positions(7), positions(8));
    effect.Play();
    smoke.SetActive(false);
    EXPECT_EQ(effect.particleCount(), 0);
}

TEST_F(RenderTest, LoopingEffectKeepsEmittingAtItsRateWithinTheCap) {
    GameObject& flash = scene->CreateObject("Flash");
    ParticleEffect& effect = flash.AddComponent<ParticleEffect>();
    effect.emissionRate = 60;
    // Longer than the whole 1.5 s run, so no particle dies: 30 frames give 30, and 90 would give
    // 90 without the cap.
    effect.lifetime = 10;
    effect.maxParticles = 45;
    scene->Run(30);
    EXPECT_EQ(effect.particleCount(), 30);
    scene->Run(60);
    EXPECT_EQ(effect.particleCount(), 45);
    EXPECT_TRUE(effect.isPlaying());
}

TEST_F(RenderTest, DecalLiesOnTheSurfaceFacingOut) {
    AddCube({0, 0, 1}, Color::white(), Mesh::Cube(2));  // its front face at z = 0
    GameObject& hole = scene->CreateObject("Hole");
    hole.transform().SetPosition({0, 0, 0});
    // The decal's forward axis points out of the surface, towards the camera.
    hole.transform().SetRotation(Quaternion::LookRotation(Vector3::back()));
    Decal& decal = hole.AddComponent<Decal>();
    decal.size = Vector2(0.5f, 0.5f);
    decal.color = Color::black();
    const auto picture = Draw();
    EXPECT_THAT(Centre(*picture), NearColor(Color::black()));
    // 6 pixels are about 0.54 m: past the decal's half width of 0.25 but still on the cube.
    EXPECT_THAT(picture->GetPixel(kSize / 2 + 6, kSize / 2), NearColor(Color::white()));
}

}  // namespace
}  // namespace engine::testing
