#pragma once
#include "platform/ads/house_adverts.h"
#include "platform/core/core.h"

namespace engine::ads {

// The full-screen card of a house advert, on the root of its own canvas: counts down in game
// time, then shows its close button; Close removes the card.
class HouseAdvertCard : public Component {
    SANDBOX_COMPONENT(HouseAdvertCard, Component)

  public:
    static void Describe(TypeBuilder<HouseAdvertCard>& t);

    float closeAfter = 3.0f;  // game seconds until the close button appears, >= 0
    Handle<GameObject> closeButton;
    Handle<GameObject> countdownLabel;

    // Builds the card's widgets in the scene; the card is active at once.
    static HouseAdvertCard& Create(Scene& scene, const HouseCard& card, float closeAfter);

    void OnUpdate() override;
    void Close();

    float elapsed() const { return elapsed_; }

  private:
    float elapsed_ = 0.0f;
};

// Registers the card for the debug inspector and for its button's named operation.
void RegisterAdvertComponents();

}  // namespace engine::ads
