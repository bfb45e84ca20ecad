#pragma once
#include <string>
#include <vector>

#include "ai/core/tarvix_ai.h"
#include "platform/core/component.h"
#include "platform/render/dynamic_renderer.h"
#include "platform/render/rect.h"
#include "platform/ui/text_label.h"

namespace game {

// What the AI debugger draws in the world for every agent: its view cone for the state it is
// in, the corners of its path, a line to its current enemy, its last sighting and its cover.
// Enabled only while the debugger is on.
class AiDebugDraw : public engine::DynamicRenderer {
    SANDBOX_COMPONENT(AiDebugDraw, engine::DynamicRenderer)

  public:
    void BuildGeometry(const engine::Vector3& eye, const engine::Vector3& right,
                       const engine::Vector3& up, engine::DynamicGeometry& out) override;
};

// The AI debugger: F2 or its on-screen toggle shows, for every agent, its state as a coloured
// label with the timers of its enabled behaviour, and the drawing of AiDebugDraw; a click on
// an agent opens it in the debug inspector. Off, it only listens for the key: the drawing and
// labels are disabled and nothing per agent runs.
class AiDebugger : public engine::Component {
    SANDBOX_COMPONENT(AiDebugger, engine::Component)

  public:
    static constexpr float kPickRadius = 48.0f;  // pixels around a label that pick its agent

    bool on = false;
    engine::Handle<AiDebugDraw> drawing;
    engine::Handle<engine::GameObject> labels;  // the canvas of the labels

    static void Describe(engine::TypeBuilder<AiDebugger>& t);

    void OnStart() override;
    void OnUpdate() override;
    void OnLateUpdate() override;
    void Toggle();
    void SetOn(bool value);
    // Each state's colour.
    static engine::Color StateColor(TarvixAI::State state);
    // "Melee 0  attack  returnAlert 1.2  strafe 0.4": the name, the state and the running
    // timers of the enabled behaviour.
    static std::string Describe(const TarvixAI& agent);
    const std::vector<engine::Handle<engine::TextLabel>>& agentLabels() const { return pool_; }

  private:
    void PlaceLabels();
    void PickAgent();
    TarvixAI* LabelUnder(const engine::Vector2& mouse, int width, int height) const;
    engine::TextLabel& LabelAt(size_t index);

    std::vector<engine::Handle<engine::TextLabel>> pool_;
    std::vector<engine::Handle<TarvixAI>> shown_;  // the agent behind each label
};

// Moves rectangles up, lowest first, until none overlaps another: each one that overlaps one
// already placed goes to just above it. Rectangles in canvas units, +y up.
void StackOverlapping(std::vector<engine::Rect>& boxes);

// Adds the debugger to the scene: its drawing, a canvas for the labels and the toggle button
// ("AI") on `hud`, a canvas of the scene (none: no button).
AiDebugger& AddAiDebugger(engine::Scene& scene, engine::GameObject* hud);

}  // namespace game
