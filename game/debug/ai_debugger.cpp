/*
 * Shows what the agents of a scene are doing, in two layers: AiDebugDraw builds geometry in the
 * world and AiDebugger keeps a pool of text labels on a canvas. Both look the agents up afresh on
 * each pass and read them without changing them. SetOn switches the two layers together.
 * PlaceLabels records which agent stands behind each label, and a later click uses that record
 * before it falls back on distance to the agents themselves. AddAiDebugger creates the objects and
 * joins them through handles.
 */
#include "game/debug/ai_debugger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "ai/behaviours/alert_state_behaviour.h"
#include "ai/behaviours/alert_tag_behaviour.h"
#include "ai/behaviours/attack_state_behaviour.h"
#include "ai/behaviours/companion_behaviour.h"
#include "ai/behaviours/cover_shooter_behaviour.h"
#include "ai/behaviours/distracted_state_behaviour.h"
#include "ai/behaviours/going_to_cover_behaviour.h"
#include "ai/behaviours/normal_state_behaviour.h"
#include "ai/behaviours/surprised_state_behaviour.h"
#include "ai/core/hit_state_behaviour.h"
#include "platform/core/assets.h"
#include "platform/core/field_codecs.h"
#include "platform/core/inspector.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"

namespace game {
namespace {

using engine::Color;
using engine::Vector3;
using State = TarvixAI::State;
using Timers = std::vector<std::pair<const char*, float>>;

constexpr float kGroundLift = 0.06f;  // metres above the feet the flat drawings lie
constexpr int kConeSegments = 16;
constexpr float kLabelHeight = 2.2f;    // metres above the feet the label stands
constexpr float kLabelPadding = 12.0f;  // canvas units beside a label's text
constexpr float kToggleSize = 110.0f;   // canvas units across the round toggle
// The toggle's centre from the canvas's top-left corner, in canvas units.
const Vector3 kTogglePosition(300.0f, -80.0f, 0.0f);
const Color kPathColor(0.2f, 0.9f, 1.0f, 0.9f);
const Color kEnemyColor(1.0f, 0.15f, 0.1f, 0.9f);
const Color kSightingColor(1.0f, 0.85f, 0.1f, 0.95f);
const Color kCoverColor(0.3f, 0.6f, 1.0f, 0.95f);

// Fighting agents see all round and far: their discs stay faint so the yard shows through.
float ConeAlpha(State state) {
    switch (state) {
        case State::attack:
        case State::goingToCover:
        case State::surprised:
        case State::returningToAlert:
            return 0.1f;
        default:
            return 0.25f;
    }
}

// The cone vision uses in the agent's state: (angle in degrees, range in metres).
std::pair<float, float> ConeOf(const TarvixAI& agent) {
    const auto& vision = agent.vision;
    switch (agent.state) {
        case State::normal:
            return {vision.visionDuringNormalState.coneAngle,
                    vision.visionDuringNormalState.sightRange};
        case State::attack:
        case State::goingToCover:
        case State::surprised:
            return {vision.visionDuringAttackState.coneAngle,
                    vision.visionDuringAttackState.sightRange};
        // The states not named above read the alert settings, returningToAlert among them. Death
        // lands here as well, but AddCone draws nothing for it.
        default:
            return {vision.visionDuringAlertState.coneAngle,
                    vision.visionDuringAlertState.sightRange};
    }
}

// Draws the view cone as a flat fan around the agent's heading, in the colour of its label but
// with an alpha of its own.
void AddCone(const TarvixAI& agent, engine::DynamicGeometry& out) {
    const auto [angle, range] = ConeOf(agent);
    if (range <= 0.0f || agent.state == State::death) {
        return;
    }
    Color color = AiDebugger::StateColor(agent.state);
    color.a = ConeAlpha(agent.state);
    const engine::Transform& t = agent.transform();
    const Vector3 apex = t.position() + Vector3(0, kGroundLift, 0);
    // The heading is measured from +z towards +x, to match the sine and cosine in edge: a forward
    // of (1, 0, 0) gives 90 degrees, and edge(0) then lies along +x.
    const float yaw = std::atan2(t.forward().x, t.forward().z);
    // The cap at 360 keeps the fan from lapping over itself, which would draw the translucent
    // colour twice. An angle of 90 gives a half of 45 degrees, so the 16 slices span 5.625 degrees
    // each.
    const float half = std::min(angle, 360.0f) * 0.5f * engine::Mathf::Deg2Rad;
    // A plain copy: clang 14 cannot capture a structured binding.
    const float reach = range;
    auto edge = [&](float a) {
        return apex + Vector3(std::sin(yaw + a), 0.0f, std::cos(yaw + a)) * reach;
    };
    // A slice is a quad with the apex given twice, which makes it a triangle. The end angle of one
    // slice and the start angle of the next come from the same formula, so no gap opens between
    // them. With a half of 45 degrees the first runs from -45 to -39.375.
    for (int i = 0; i < kConeSegments; ++i) {
        const float a0 = -half + 2.0f * half * i / kConeSegments;
        const float a1 = -half + 2.0f * half * (i + 1) / kConeSegments;
        // Clockwise seen from above, so the fan faces up.
        out.AddQuad(apex, edge(a0), edge(a1), apex, color);
    }
}

void AddMarker(const Vector3& at, float size, const Vector3& right, const Vector3& up,
               const Color& color, engine::DynamicGeometry& out) {
    out.AddBillboard(at, size, right, up, color);
}

void AddLine(const Vector3& from, const Vector3& to, const Color& color, float width,
             const Vector3& eye, bool flat, engine::DynamicGeometry& out) {
    engine::BuildRibbon({from, to}, {width, width}, {color, color}, eye, flat, out);
}

void AddPath(const TarvixAI& agent, const Vector3& eye, engine::DynamicGeometry& out) {
    // A single corner makes no segment to draw.
    if (agent.state == State::death || agent.path.corners.size() < 2) {
        return;
    }
    std::vector<Vector3> points;
    // The agent's present position takes the place of corner 0, so the ribbon starts at the agent
    // even after it has left that corner. The later corners are drawn as stored, and the width and
    // colour lists get one entry per point.
    points.push_back(agent.transform().position() + Vector3(0, kGroundLift, 0));
    for (size_t i = 1; i < agent.path.corners.size(); ++i) {
        points.push_back(agent.path.corners[i] + Vector3(0, kGroundLift, 0));
    }
    engine::BuildRibbon(points, std::vector<float>(points.size(), 0.12f),
                        std::vector<Color>(points.size(), kPathColor), eye, true, out);
}

// Returns the first enabled behaviour in the order GetComponents gives them, or null when none is
// enabled, in which case the label carries no timers.
const TarvixAISpace::StateBehaviour* EnabledBehaviour(const TarvixAI& agent) {
    for (auto* behaviour : agent.gameObject().GetComponents<TarvixAISpace::StateBehaviour>()) {
        if (behaviour->isActiveAndEnabled()) {
            return behaviour;
        }
    }
    return nullptr;
}

// The running timers of the behaviours that have them, by the names they go by.
Timers TimersOf(const TarvixAISpace::StateBehaviour& b) {
    using namespace TarvixAISpace;
    // The first cast that succeeds decides the list, so a type derived from another one tested
    // here has to come before its base. The names are string literals and stay valid after the
    // return.
    if (auto* attack = dynamic_cast<const AttackStateBehaviour*>(&b)) {
        return {{"returnAlert", attack->_timeToReturnAlert},
                {"attack", attack->_attackDuration},
                {"strafe", attack->_strafingTimer},
                {"search", attack->searchTimeElapsed}};
    }
    if (auto* cover = dynamic_cast<const CoverShooterBehaviour*>(&b)) {
        return {{"returnAlert", cover->_timeToReturnAlert},
                {"untilAttack", cover->timeUntilAttackElapsed},
                {"shoot", cover->_totalShootTimer},
                {"strafe", cover->_strafeTimer}};
    }
    if (auto* alert = dynamic_cast<const AlertStateBehaviour*>(&b)) {
        return {{"toNormal", alert->returnToNormalTimer}, {"audio", alert->audioTimer}};
    }
    if (auto* normal = dynamic_cast<const NormalStateBehaviour*>(&b)) {
        return {{"audio", normal->audioTimer}};
    }
    if (auto* distracted = dynamic_cast<const DistractedStateBehaviour*>(&b)) {
        return {{"react", distracted->_timeToReact},
                {"beforeMove", distracted->_timeBeforeMovingToLocation},
                {"check", distracted->_timeToCheck}};
    }
    if (auto* surprised = dynamic_cast<const SurprisedStateBehaviour*>(&b)) {
        return {{"surprised", surprised->_duration}};
    }
    if (auto* tag = dynamic_cast<const AlertTagBehaviour*>(&b)) {
        return {{"duration", tag->_durationTimer}, {"onSight", tag->onSightTimer}};
    }
    if (auto* hit = dynamic_cast<const HitStateBehaviour*>(&b)) {
        return {{"gap", hit->_gapTimer}, {"standUp", hit->standingUpTimer}};
    }
    if (auto* companion = dynamic_cast<const CompanionBehaviour*>(&b)) {
        return {{"wander", companion->_wanderPointTimer}, {"moving", companion->isMovingTimer}};
    }
    // A behaviour of none of these types gives an empty list, and its label then shows just the
    // agent's name and state.
    return {};
}

void AddCover(const TarvixAI& agent, const Vector3& right, const Vector3& up, const Vector3& eye,
              engine::DynamicGeometry& out) {
    // Neither the agent's state nor whether the behaviour is enabled is tested: the marker and
    // line appear for as long as coverProps holds a cover.
    const auto* going = agent.GetComponent<TarvixAISpace::GoingToCoverBehaviour>();
    if (!going || !going->coverProps.cover) {
        return;
    }
    // The marker floats 0.3 metres above the cover point, while the line runs along the ground to
    // the point itself.
    const Vector3 point = going->coverProps.coverPoint + Vector3(0, 0.3f, 0);
    AddMarker(point, 0.45f, right, up, kCoverColor, out);
    AddLine(agent.transform().position() + Vector3(0, kGroundLift, 0),
            going->coverProps.coverPoint + Vector3(0, kGroundLift, 0), kCoverColor, 0.08f, eye,
            true, out);
}

// The comparisons are strict, so boxes that merely touch do not overlap. StackOverlapping depends
// on this: it sets a box exactly on top of another, and with <= it would find the same pair
// overlapping again and loop forever.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

}  // namespace

// Three boxes 34 high in one column at y 100, 110 and 120 end at 100, 134 and 168: the second
// moves on top of the first, and the third passes the first and then the second.
void StackOverlapping(std::vector<engine::Rect>& boxes) {
    // Sorts indices and leaves the boxes in their places, because PlaceLabels matches a box to its
    // label by index. Boxes at equal heights keep their input order.
    std::vector<size_t> order(boxes.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Lowest first, so each label only ever moves up past those already placed.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return boxes[a].y < boxes[b].y; });
    for (size_t placed = 0; placed < order.size(); ++placed) {
        engine::Rect& box = boxes[order[placed]];
        bool moved = true;
        // Clearing one box can push this one into another that was already checked, so the scan
        // repeats until a pass moves nothing. It ends because the placed boxes stay still and a
        // move always goes up.
        while (moved) {
            moved = false;
            for (size_t below = 0; below < placed; ++below) {
                const engine::Rect& other = boxes[order[below]];
                if (Overlap(box, other)) {
                    box.y = other.y + other.height;
                    moved = true;
                }
            }
        }
    }
}

// The eye position serves the ribbons, and the right and up vectors serve the billboard markers.
// Death hides the cone, the path and the enemy line; the sighting and the cover do not depend on
// the state.
void AiDebugDraw::BuildGeometry(const Vector3& eye, const Vector3& right, const Vector3& up,
                                engine::DynamicGeometry& out) {
    for (const TarvixAI* agent : scene().FindObjectsOfType<TarvixAI>()) {
        AddCone(*agent, out);
        AddPath(*agent, eye, out);
        if (agent->state != State::death && agent->enemyToAttack) {
            AddLine(agent->Eye(),
                    agent->enemyToAttack->transform().position() + Vector3(0, 1.0f, 0), kEnemyColor,
                    0.05f, eye, false, out);
        }
        // A zero vector stands for no sighting. The limit is on the squared length, so positions
        // within 0.00001 metres of the world's origin get no marker.
        if (agent->checkEnemyPosition.sqrMagnitude() > 1e-10f) {
            AddMarker(agent->checkEnemyPosition + Vector3(0, 0.25f, 0), 0.35f, right, up,
                      kSightingColor, out);
        }
        AddCover(*agent, right, up, eye, out);
    }
}

void AiDebugger::Describe(engine::TypeBuilder<AiDebugger>& t) {
    t.Field("on", &AiDebugger::on)
        .Field("drawing", &AiDebugger::drawing)
        .Field("labels", &AiDebugger::labels)
        .Operation("Toggle", &AiDebugger::Toggle);
}

void AiDebugger::OnStart() {
    // AddAiDebugger leaves the drawing and the labels as they were created, so this first call
    // brings them into line with the starting value of `on`.
    SetOn(on);
}

void AiDebugger::OnUpdate() {
    // The key comes before the mouse, so a click in the same frame as F2 already follows the new
    // setting.
    if (engine::Input::GetKeyDown(engine::KeyCode::F2)) {
        Toggle();
    }
    // The button is read straight from the input and not through a widget, which is why the labels
    // can do without being raycast targets.
    if (on && engine::Input::GetMouseButtonDown(0)) {
        PickAgent();
    }
}

void AiDebugger::OnLateUpdate() {
    if (on) {
        PlaceLabels();
    }
}

void AiDebugger::Toggle() {
    SetOn(!on);
}

// Use this to switch the debugger while it runs: writing `on` alone leaves the drawing and the
// labels as they were. Either handle may be empty, and that layer is then skipped.
void AiDebugger::SetOn(bool value) {
    on = value;
    if (drawing) {
        drawing->SetEnabled(on);
    }
    if (labels) {
        labels->SetActive(on);
    }
}

Color AiDebugger::StateColor(State state) {
    // There is no default case, so a compiler that checks enum switches can warn about a state
    // without a colour. Until one is added such a state falls through to white, which is also the
    // colour of hit.
    switch (state) {
        case State::normal:
            return Color(0.3f, 0.9f, 0.35f);
        case State::alert:
            return Color(1.0f, 0.85f, 0.15f);
        case State::attack:
            return Color(1.0f, 0.2f, 0.15f);
        case State::goingToCover:
            return Color(0.3f, 0.6f, 1.0f);
        case State::sawAlertTag:
            return Color(1.0f, 0.55f, 0.1f);
        case State::returningToAlert:
            return Color(1.0f, 0.5f, 0.7f);
        case State::surprised:
            return Color(0.9f, 0.3f, 1.0f);
        case State::distracted:
            return Color(0.5f, 0.85f, 1.0f);
        case State::hit:
            return Color(1.0f, 1.0f, 1.0f);
        case State::death:
            return Color(0.5f, 0.5f, 0.5f);
    }
    return Color::white();
}

std::string AiDebugger::Describe(const TarvixAI& agent) {
    // The state's number indexes the name table, so the names must follow the order of the enum's
    // values, counted from 0.
    const int index = static_cast<int>(agent.state);
    std::string text =
        agent.gameObject().name() + "  " + std::string(engine::EnumNames<State>::names[index]);
    if (const auto* behaviour = EnabledBehaviour(agent)) {
        for (const auto& [name, seconds] : TimersOf(*behaviour)) {
            // Timers at zero or below are left out as not running. A returnAlert of 1.24 adds
            // "returnAlert 1.2", and a timer at 0.04 still appears, as 0.0.
            if (seconds > 0.0f) {
                char value[16];
                // The size limit cuts a very long number to 15 characters instead of writing past
                // the buffer.
                std::snprintf(value, sizeof(value), "%.1f", seconds);
                text += std::string("  ") + name + " " + value;
            }
        }
    }
    return text;
}

// Grows the pool until it holds the index and never shrinks it, so a label serves whichever agent
// takes its slot in a frame. `labels` must be set, because new labels become its children;
// PlaceLabels makes sure of that before it calls.
engine::TextLabel& AiDebugger::LabelAt(size_t index) {
    while (pool_.size() <= index) {
        engine::GameObject& object = scene().CreateObject("AgentLabel", &labels->transform());
        auto& label = object.AddComponent<engine::TextLabel>();
        // With the anchor at the canvas's bottom-left corner and the pivot at the label's bottom
        // centre, the local position is the middle of the label's lower edge in canvas units,
        // which is what PlaceLabels sets.
        label.anchorMin = label.anchorMax = {0, 0};
        label.pivot = {0.5f, 0.0f};
        label.sizeDelta = {700, 34};
        label.fontSize = 26;
        label.raycastTarget = false;
        pool_.push_back(&label);
    }
    return *pool_[index];
}

// Works in two passes, since stacking needs the boxes of all visible labels: the first fills in
// text, colour and size and collects the boxes, the second moves the labels to where the stacked
// boxes ended up.
void AiDebugger::PlaceLabels() {
    const engine::Camera* camera = engine::Camera::main();
    const engine::InputDevices* input = engine::Input::Current();
    const auto* canvas = labels ? labels->GetComponent<engine::Canvas>() : nullptr;
    if (!camera || !input || !canvas) {
        return;
    }
    const int width = input->screenWidth(), height = input->screenHeight();
    const float scale = canvas->ScaleFactor(width, height);
    // From here on shown_, boxes and the start of pool_ run in parallel: index i means the same
    // agent in all three.
    shown_.clear();
    std::vector<engine::Rect> boxes;
    size_t used = 0;
    for (TarvixAI* agent : scene().FindObjectsOfType<TarvixAI>()) {
        const Vector3 head = agent->transform().position() + Vector3(0, kLabelHeight, 0);
        const Vector3 screen = camera->WorldToScreenPoint(head, width, height);
        if (screen.z <= 0.0f) {
            continue;  // behind the camera
        }
        // The count rises just for agents in front of the camera, so the slots in use have no
        // holes.
        engine::TextLabel& label = LabelAt(used++);
        label.gameObject().SetActive(true);
        label.text = Describe(*agent);
        label.color = StateColor(agent->state);
        const float textWidth =
            label.font ? label.font->MeasureWidth(label.text, label.fontSize) : label.sizeDelta.x;
        label.sizeDelta.x = textWidth + kLabelPadding;
        // Dividing by the scale turns pixels into canvas units: at scale 2 a head at x 800 becomes
        // 400, and a label 112 wide gets a box starting at 344. The centre taken after stacking is
        // 400 again, as boxes move only in y.
        boxes.push_back({screen.x / scale - label.sizeDelta.x * 0.5f, screen.y / scale,
                         label.sizeDelta.x, label.sizeDelta.y});
        shown_.push_back(agent);
    }
    StackOverlapping(boxes);
    for (size_t i = 0; i < boxes.size(); ++i) {
        pool_[i]->transform().SetLocalPosition({boxes[i].center().x, boxes[i].y, 0});
    }
    // These slots served agents that are now gone or behind the camera. They are hidden and kept
    // for reuse.
    for (size_t i = used; i < pool_.size(); ++i) {
        if (pool_[i]) {
            pool_[i]->gameObject().SetActive(false);
        }
    }
}

// A stacked label may stand well above its agent, so a click on the label itself picks too.
TarvixAI* AiDebugger::LabelUnder(const engine::Vector2& mouse, int width, int height) const {
    // The pool can be longer than shown_, and its surplus labels have no agent. The list dates
    // from the last PlaceLabels, so its handles are tested again before use.
    for (size_t i = 0; i < shown_.size() && i < pool_.size(); ++i) {
        if (pool_[i] && shown_[i] && pool_[i]->ScreenRect(width, height).Contains(mouse)) {
            return shown_[i].get();
        }
    }
    return nullptr;
}

void AiDebugger::PickAgent() {
    const engine::Camera* camera = engine::Camera::main();
    const engine::InputDevices* input = engine::Input::Current();
    if (!camera || !input) {
        return;
    }
    const engine::Vector2 mouse = input->mousePosition();
    TarvixAI* picked = LabelUnder(mouse, input->screenWidth(), input->screenHeight());
    // No distance is below 0, so an agent found by its label cannot be displaced in the loop.
    // Without one, an agent has to come within kPickRadius of the mouse.
    float best = picked ? 0.0f : kPickRadius;
    for (TarvixAI* agent : scene().FindObjectsOfType<TarvixAI>()) {
        // Tries a point on the body and the spot where an unstacked label stands. With the mouse
        // 30 pixels from one agent's body point and 20 from another's label point, the second
        // agent is picked.
        for (float height : {1.0f, kLabelHeight}) {
            const Vector3 screen =
                camera->WorldToScreenPoint(agent->transform().position() + Vector3(0, height, 0),
                                           input->screenWidth(), input->screenHeight());
            const float distance =
                engine::Vector2(screen.x - mouse.x, screen.y - mouse.y).magnitude();
            // A point behind the camera can still project close to the mouse, so its depth is
            // tested as well.
            if (screen.z > 0.0f && distance < best) {
                best = distance;
                picked = agent;
            }
        }
    }
    if (picked) {
        engine::RequestInspection(picked->gameObject());
    }
}

namespace {

engine::TextLabel& AddButtonText(engine::Scene& scene, engine::GameObject& button, const char* name,
                                 const char* text, float fontSize) {
    engine::GameObject& object = scene.CreateObject(name, &button.transform());
    auto& label = object.AddComponent<engine::TextLabel>();
    label.text = text;
    label.fontSize = fontSize;
    // The text lies over its button and must not catch the press meant for it.
    label.raycastTarget = false;
    return label;
}

// A round translucent button like the HUD's own, "AI" in its middle and its key along the
// top edge, in the top row between the phone's button and the pause button.
void AddToggleButton(engine::Scene& scene, engine::GameObject& hud, AiDebugger& debugger) {
    engine::GameObject& toggle = scene.CreateObject("AiDebuggerButton", &hud.transform());
    auto& button = toggle.AddComponent<engine::Button>();
    // Anchored to the canvas's top-left corner: centred on kTogglePosition, the disc spans 245 to
    // 355 units from the left edge and 25 to 135 down from the top.
    button.anchorMin = button.anchorMax = {0, 1};
    button.sizeDelta = {kToggleSize, kToggleSize};
    button.texture = engine::AssetLibrary<engine::Texture>::Find("UI/Disc");
    button.highlight = engine::AssetLibrary<engine::Texture>::Find("UI/Dot");
    button.color = Color::white();
    button.pressedColor = Color::white();
    button.highlightColor = Color(0.35f, 0.7f, 1.0f, 0.55f);
    toggle.transform().SetLocalPosition(kTogglePosition);
    // The handler is bound by the name that Describe gives the operation, so the two have to
    // change together.
    button.onClick.AddBinding(&debugger, "Toggle");
    engine::TextLabel& caption = AddButtonText(scene, toggle, "Label", "AI", 34.0f);
    // Anchors on opposite corners make the size relative to the button, so a size of zero covers
    // it exactly and keeps the caption centred over it.
    caption.anchorMin = {0, 0};
    caption.anchorMax = {1, 1};
    caption.sizeDelta = {0, 0};
    engine::TextLabel& key = AddButtonText(scene, toggle, "KeyHint", "F2", 17.0f);
    key.color = Color(0.85f, 0.88f, 0.95f, 0.9f);
    // Stretched along the button's top edge and hung from it by the top pivot: 28 units high,
    // starting 4 below the edge.
    key.anchorMin = {0, 1};
    key.anchorMax = {1, 1};
    key.pivot = {0.5f, 1};
    key.sizeDelta = {0, 28};
    key.transform().SetLocalPosition({0, -4, 0});
}

}  // namespace

// The returned component belongs to the scene. Its `on` is still false, so OnStart will hide both
// layers unless the caller sets it first.
AiDebugger& AddAiDebugger(engine::Scene& scene, engine::GameObject* hud) {
    engine::GameObject& root = scene.CreateObject("AiDebugger");
    auto& drawing = root.AddComponent<AiDebugDraw>();
    // Unlit, so the state colours look the same in any lighting; transparent, so their alpha takes
    // effect.
    auto material = engine::Material::Create(Color::white(), engine::ShadingModel::Unlit);
    material->blend = engine::BlendMode::Transparent;
    drawing.material = material;
    // A canvas apart from the HUD lets SetOn switch all labels at once without touching the HUD.
    engine::GameObject& labels = scene.CreateObject("AiDebugLabels");
    labels.AddComponent<engine::Canvas>().sortOrder = 5;
    auto& debugger = root.AddComponent<AiDebugger>();
    debugger.drawing = &drawing;
    debugger.labels = &labels;
    if (hud) {
        AddToggleButton(scene, *hud, debugger);
    }
    return debugger;
}

}  // namespace game
