#pragma once
#include <string>
#include <vector>

namespace engine {

// One engine quality level: multisample anti-aliasing (0, 2, 4 or 8 samples), whether the
// brightest directional light casts shadows (from mesh renderers with castShadows, within 60 m
// in front of each camera), and the 3D picture's resolution as a fraction of the screen
// (0.25..1).
struct QualityLevel {
    std::string name;
    int antiAliasing = 0;
    bool shadows = false;
    float resolutionScale = 1.0f;
};

// The process-wide quality list (three levels by default: "Low", "Medium", "High") and the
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
