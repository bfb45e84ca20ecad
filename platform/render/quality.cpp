/*
 * Keeps the process-wide quality levels and the index in force in one static that is created on
 * first use. Lists given to SetLevels pass through Sanitised, so readers of current() get numbers
 * within their ranges. SetLevels clamps the index, SetQualityLevel refuses one outside the list,
 * and an empty list is turned away, so current() has an element to return.
 */
#include "platform/render/quality.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace engine::QualitySettings {
namespace {

// Metres: the largest vehicle part's bounding radius, well under a merged block of the city.
constexpr float kSmallCaster = 4.0f;

struct State {
    std::vector<QualityLevel> levels{{"Low", 0, false, 0.75f},
                                     {"Medium", 2, true, 1.0f, 1024, 35.0f, kSmallCaster},
                                     {"High", 4, true, 1.0f}};
    int current = 1;
};

State& Get() {
    static State state;
    return state;
}

// Multisampling rounds down to a listed count: 6 becomes 4, and -1 becomes 0. A resolution scale
// outside its range or NaN becomes 1, not the nearest bound, so 0.1 gives full resolution.
QualityLevel Sanitised(QualityLevel level) {
    const int samples[] = {0, 2, 4, 8};
    int best = 0;
    for (int s : samples) {
        if (s <= level.antiAliasing) {
            best = s;
        }
    }
    level.antiAliasing = best;
    level.resolutionScale = level.resolutionScale >= 0.25f && level.resolutionScale <= 1.0f
                                ? level.resolutionScale
                                : 1.0f;
    level.shadowMapSize = std::clamp(level.shadowMapSize, 256, 4096);
    level.shadowDistance = std::isfinite(level.shadowDistance)
                               ? std::clamp(level.shadowDistance, 10.0f, 200.0f)
                               : 60.0f;
    // Written as a negation so that NaN, like zero and below, ends as "every caster".
    if (!(level.shadowCasterRadius > 0.0f)) {
        level.shadowCasterRadius = std::numeric_limits<float>::infinity();
    }
    return level;
}

}  // namespace

const std::vector<QualityLevel>& levels() {
    return Get().levels;
}

void SetLevels(std::vector<QualityLevel> levels) {
    if (levels.empty()) {
        Log::Warning("quality: ignored an empty level list");
        return;
    }
    std::transform(levels.begin(), levels.end(), levels.begin(), Sanitised);
    Get().levels = std::move(levels);
    // Keeps the index inside a shorter list: level 2 of three becomes 1 when two remain.
    Get().current = std::min(Get().current, static_cast<int>(Get().levels.size()) - 1);
}

int GetQualityLevel() {
    return Get().current;
}

const QualityLevel& current() {
    return Get().levels[static_cast<size_t>(Get().current)];
}

void SetQualityLevel(int index, bool) {
    if (index < 0 || index >= static_cast<int>(Get().levels.size())) {
        Log::Warning("quality: no level " + std::to_string(index));
        return;
    }
    Get().current = index;
}

}  // namespace engine::QualitySettings
