/*
 * Builds a full-screen advert out of ordinary UI objects and runs its countdown. Create makes the
 * canvas, backdrop, labels and close button and stores handles to the countdown and the button in
 * the component. OnUpdate then adds up game time, rewrites the label and at the end swaps it for
 * the button, whose click reaches Close by name.
 */
#include "platform/ads/house_advert_card.h"

#include <cmath>
#include <string>

#include "platform/core/field_codecs.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/panel.h"
#include "platform/ui/text_label.h"

namespace engine::ads {
namespace {

// Drawn above every game canvas.
constexpr int kCardSortOrder = 1000;

TextLabel& AddLabel(Scene& scene, Transform& parent, const char* name, std::string text,
                    float fontSize, const Vector2& anchor) {
    GameObject& object = scene.CreateObject(name, &parent);
    TextLabel& label = object.AddComponent<TextLabel>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.anchorMin = label.anchorMax = anchor;
    // The height grows with the font: size 110 gives 176.
    label.sizeDelta = {1600, fontSize * 1.6f};
    return label;
}

// Rounds up, so 2.1 seconds shows 3 and the last second shows 1; the text does not reach 0 while
// time remains.
std::string CountdownText(float remaining) {
    return "Close in " + std::to_string(static_cast<int>(std::ceil(remaining)));
}

}  // namespace

void HouseAdvertCard::Describe(TypeBuilder<HouseAdvertCard>& t) {
    t.Field("closeAfter", &HouseAdvertCard::closeAfter)
        .Field("closeButton", &HouseAdvertCard::closeButton)
        .Field("countdownLabel", &HouseAdvertCard::countdownLabel)
        .Operation("Close", &HouseAdvertCard::Close);
}

HouseAdvertCard& HouseAdvertCard::Create(Scene& scene, const HouseCard& card, float closeAfter) {
    GameObject& root = scene.CreateObject("House Advert");
    root.AddComponent<Canvas>().sortOrder = kCardSortOrder;
    HouseAdvertCard& advert = root.AddComponent<HouseAdvertCard>();
    advert.closeAfter = closeAfter;

    // The backdrop takes every pointer, so the game under the card cannot be touched.
    GameObject& backdrop = scene.CreateObject("Card", &root.transform());
    Panel& panel = backdrop.AddComponent<Panel>();
    panel.anchorMin = {0, 0};
    panel.anchorMax = {1, 1};
    panel.sizeDelta = {0, 0};
    panel.drawBackground = true;
    panel.color = card.color;

    AddLabel(scene, backdrop.transform(), "Advert", "ADVERT", 36.0f, {0.5f, 0.92f});
    AddLabel(scene, backdrop.transform(), "Title", card.title, 110.0f, {0.5f, 0.6f});
    AddLabel(scene, backdrop.transform(), "Body", card.body, 52.0f, {0.5f, 0.42f});
    TextLabel& countdown = AddLabel(scene, backdrop.transform(), "Countdown",
                                    CountdownText(closeAfter), 44.0f, {0.86f, 0.9f});
    countdown.sizeDelta = {400, 70};
    advert.countdownLabel = countdown.gameObject();

    GameObject& close = scene.CreateObject("Close", &backdrop.transform());
    Button& button = close.AddComponent<Button>();
    button.anchorMin = button.anchorMax = {0.93f, 0.88f};
    button.sizeDelta = {110, 110};
    button.color = Color(0.95f, 0.95f, 0.95f, 1.0f);
    // The click is bound by the operation's name, so this string must match the one given in
    // Describe.
    button.onClick.AddBinding(Handle<Component>(&advert), "Close");
    GameObject& cross = scene.CreateObject("Label", &close.transform());
    TextLabel& crossLabel = cross.AddComponent<TextLabel>();
    crossLabel.text = "X";
    crossLabel.fontSize = 72.0f;
    crossLabel.color = Color(0.1f, 0.1f, 0.1f, 1.0f);
    crossLabel.anchorMin = {0, 0};
    crossLabel.anchorMax = {1, 1};
    crossLabel.sizeDelta = {0, 0};
    advert.closeButton = close;
    // One of the two is active from the start and the other hidden: with closeAfter 3 the
    // countdown shows, with 0 the button does, without waiting for the first update.
    close.SetActive(closeAfter <= 0.0f);
    countdown.gameObject().SetActive(closeAfter > 0.0f);
    return advert;
}

void HouseAdvertCard::OnUpdate() {
    elapsed_ += Time::deltaTime();
    const float remaining = closeAfter - elapsed_;
    if (remaining > 0.0f) {
        // The handles are tested on each use, so a label or button that is gone is skipped. A
        // label object that is still there must have its TextLabel, as the text is set directly.
        if (GameObject* label = countdownLabel.get()) {
            label->GetComponent<TextLabel>()->text = CountdownText(remaining);
        }
        return;
    }
    // Reached on every update after the time is up, not just the first.
    if (GameObject* label = countdownLabel.get()) {
        label->SetActive(false);
    }
    if (GameObject* button = closeButton.get()) {
        button->SetActive(true);
    }
}

void HouseAdvertCard::Close() {
    // The component sits on the card's root object, so destroying its object takes the card away,
    // not only this component.
    Destroy(gameObject());
}

void RegisterAdvertComponents() {
    RegisterComponent<HouseAdvertCard>();
}

}  // namespace engine::ads
