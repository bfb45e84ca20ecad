/*
 * Builds the scene the UI tests run in: touch input, the UI system, a canvas and a listener that
 * records the operations bound to widgets. A test places widgets, queues touches on the input
 * system and steps the scene; the effects can be read after that step. Time, random numbers and
 * stderr logging are global state, so the constructor sets them anew for each test.
 */
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/field_codecs.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/panel.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/virtual_joystick.h"

namespace engine::testing {

// Notes every named operation it receives, with its argument.
class Listener : public Component {
    SANDBOX_COMPONENT(Listener, Component)

  public:
    static void Describe(TypeBuilder<Listener>& t) {
        t.Operation("Pressed", &Listener::Pressed)
            .Operation("Released", &Listener::Released)
            .Operation("AddNumber", &Listener::AddNumber);
    }
    std::vector<std::string> heard;
    void Pressed() { heard.push_back("Pressed"); }
    void Released() { heard.push_back("Released"); }
    void AddNumber(std::string digit) { heard.push_back("AddNumber(" + digit + ")"); }
};

// A 1920 x 1080 screen (canvas scale 1) with input and widgets; touches by screen point.
class UiTest : public ::testing::Test {
  protected:
    UiTest() {
        TimeState::Get().Reset();
        Random::Seed(1);
        Log::SetStderrEnabled(false);
        input.SetScreenSize(1920, 1080);
        canvas.AddComponent<Canvas>();
    }
    // The switch is global, so it goes back on for tests that run later in the same program.
    ~UiTest() override { Log::SetStderrEnabled(true); }

    void Frame() { scene.Step(1.0f / 60.0f); }
    // A widget of type T centred at (x, y) pixels, of the given size, under `parent`.
    template <class T>
    T& Place(const char* name, float x, float y, float width, float height,
             GameObject* parent = nullptr) {
        GameObject& object = scene.CreateObject(name, &(parent ? *parent : canvas).transform());
        T& widget = object.AddComponent<T>();
        // With both anchors on the parent's (0, 0) corner, the size is sizeDelta alone and x and y
        // count from that corner.
        widget.anchorMin = widget.anchorMax = Vector2(0, 0);
        widget.sizeDelta = Vector2(width, height);
        object.transform().SetLocalPosition(Vector3(x, y, 0));
        return widget;
    }
    void Tap(long long finger, const Vector2& at) {
        input.BeginTouch(finger, at);
        // This step puts the press and the release in different frames.
        Frame();
        input.EndTouch(finger);
        Frame();
    }

    // Must stay the first member: members are initialised in this order, and the references below
    // are made through the scene.
    Scene scene;
    InputDevices& input = scene.AddSystem<InputDevices>();
    UiSystem& ui = scene.AddSystem<UiSystem>();
    GameObject& canvas = scene.CreateObject("Canvas");
    Listener& listener = scene.CreateObject("Listener").AddComponent<Listener>();
};

}  // namespace engine::testing
