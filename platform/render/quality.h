#pragma once
#include <limits>
#include <string>
#include <vector>

namespace engine {

// One engine quality level: multisample anti-aliasing (0, 2, 4 or 8 samples), whether the
// brightest directional light casts shadows (from renderers with castShadows), and the 3D
// picture's resolution as a fraction of the screen (0.25..1). The shadows come from a depth
// map of `shadowMapSize` texels a side (256..4096) covering `shadowDistance` metres in front
// of each camera (10..200), and only casters whose bounding sphere's radius is at most
// `shadowCasterRadius` metres (> 0; +inf: every caster) draw into it: a small radius keeps
// figures, vehicles and loose props and leaves out the merged buildings and ground.
struct QualityLevel {
    std::string name;
    int antiAliasing = 0;
    bool shadows = false;
    float resolutionScale = 1.0f;
    int shadowMapSize = 2048;
    float shadowDistance = 60.0f;
    float shadowCasterRadius = std::numeric_limits<float>::infinity();
};

// The process-wide quality list (three levels by default: "Low" without shadows, "Medium" with
// a 1024 map over 35 m of figures and vehicles only, "High" with a 2048 map over 60 m of every
// caster) and the
// level in force (default 1). Renderers read it every frame, so a change applies from the
// next rendered frame on.
namespace QualitySettings {
const std::vector<QualityLevel>& levels();
void SetLevels(std::vector<QualityLevel> levels);
int GetQualityLevel();
const QualityLevel& current();
// Indices outside the list are refused (logged). applyExpensiveChanges is accepted for the
// callers that pass it; every change applies in full.
void SetQualityLevel(int index, bool applyExpensiveChanges = true);
}  // namespace QualitySettings

}  // namespace engine
