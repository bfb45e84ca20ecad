/*
 * Draws a button with a stretched label over an empty scene and reads pixels back to show that
 * widgets, their colours and their text reach the picture. The button's parent is the canvas and
 * the label's parent is the button, so switching off the button must take both away in the second
 * draw.
 */
#include "platform/input/input_devices.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_system.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

TEST_F(RenderTest, WidgetsAreDrawnOverTheSceneWithTheirText) {
    InputDevices& input = scene->AddSystem<InputDevices>();
    input.SetScreenSize(kSize, kSize);
    scene->AddSystem<UiSystem>();
    GameObject& canvas = scene->CreateObject("Canvas");
    canvas.AddComponent<Canvas>().referenceResolution = Vector2(kSize, kSize);
    GameObject& play = scene->CreateObject("Play", &canvas.transform());
    Button& button = play.AddComponent<Button>();
    button.sizeDelta = Vector2(48, 24);
    button.color = Color::green();
    GameObject& label = scene->CreateObject("Label", &play.transform());
    TextLabel& text = label.AddComponent<TextLabel>();
    text.anchorMin = Vector2(0, 0);
    text.anchorMax = Vector2(1, 1);
    text.sizeDelta = Vector2::zero();
    text.text = "OK";
    text.fontSize = 20;
    text.color = Color::black();
    const auto picture = Draw();
    EXPECT_THAT(picture->GetPixel(10, 32), NearColor(Color::green()));
    EXPECT_THAT(picture->GetPixel(2, 2), NearColor(Color::black()));
    // Black text has a green value near 0 and the button near 1, so values under 0.5 count pixels
    // mostly covered by a letter.
    int inked = 0;
    for (int x = 16; x < 48; ++x) {
        inked += picture->GetPixel(x, 32).g < 0.5f;
    }
    EXPECT_GT(inked, 3);  // letters cross the middle row
    play.SetActive(false);
    EXPECT_THAT(Draw()->GetPixel(10, 32), NearColor(Color::black()));
}

}  // namespace
}  // namespace engine::testing
