/*
 * Passes quality choices from menu buttons through one checked function. GraphicsSet supplies
 * fixed indices and QualitySetting forwards its argument; SelectQualityLevel alone compares them
 * with the engine's list, so neither component keeps state or limits of its own.
 */
#include "world/graphics_set.h"

#include <string>

#include "platform/core/field_codecs.h"
#include "platform/render/quality.h"

void SelectQualityLevel(int index) {
    const int levels = static_cast<int>(engine::QualitySettings::levels().size());
    // With only two levels in the list, index 2 is refused and the current level stays.
    if (index < 0 || index >= levels) {
        engine::Log::Warning("no quality level " + std::to_string(index));
        return;
    }
    engine::QualitySettings::SetQualityLevel(index, true);
}

void GraphicsSet::Describe(engine::TypeBuilder<GraphicsSet>& t) {
    t.Operation("Best", &GraphicsSet::Best)
        .Operation("Good", &GraphicsSet::Good)
        .Operation("Fantastic", &GraphicsSet::Fantastic);
}

void GraphicsSet::Best() {
    SelectQualityLevel(0);
}

void GraphicsSet::Good() {
    SelectQualityLevel(1);
}

void GraphicsSet::Fantastic() {
    SelectQualityLevel(2);
}

void QualitySetting::Describe(engine::TypeBuilder<QualitySetting>& t) {
    t.Operation("SetQuality", &QualitySetting::SetQuality);
}

void QualitySetting::SetQuality(int index) {
    SelectQualityLevel(index);
}
