#pragma once
#include "platform/core/core.h"

// Menu buttons for the engine quality level: Best, Good and Fantastic select levels 0, 1 and
// 2 of the quality list, whatever those levels are called there.
class GraphicsSet : public engine::Component {
    SANDBOX_COMPONENT(GraphicsSet, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<GraphicsSet>& t);
    void Best();
    void Good();
    void Fantastic();
};

// A button handler that selects the quality level it is given.
class QualitySetting : public engine::Component {
    SANDBOX_COMPONENT(QualitySetting, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<QualitySetting>& t);
    void SetQuality(int index);
};

// Selects a quality level with expensive changes applied at once; indices outside the
// quality list are refused with a warning.
void SelectQualityLevel(int index);
