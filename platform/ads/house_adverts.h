#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/math/math.h"

namespace engine::ads {

// One house advert card: a headline, a line of text and the card colour.
struct HouseCard {
    std::string title;
    std::string body;
    Color color{0.1f, 0.3f, 0.6f, 1.0f};
};

// How the house back-end behaves.
struct HouseAdvertOptions {
    // Served in turn; none means every load fails.
    std::vector<HouseCard> cards{{"Sandbox", "Thanks for playing", {0.1f, 0.3f, 0.6f, 1.0f}}};
    float initLatency = 0.0f;  // game seconds before initialisation completes, >= 0
    float loadLatency = 1.0f;  // game seconds before a load completes, >= 0
    float closeAfter = 3.0f;   // game seconds before the close button appears, >= 0
    bool failLoads = false;    // every load fails (for tests)
};

// The desktop advertising back-end: serves the game's own adverts. A load completes after
// `loadLatency` seconds of game time, counted on the main loop; an empty unit id, no cards or
// `failLoads` make it fail with an error text. Showing an advert puts a full-screen card on
// top of the game's widgets (drawn by our renderer through the UI system) with a close button
// that appears after `closeAfter` seconds; each Show shows it again once the last card is
// closed (one card at a time).
class HouseAdverts : public AdvertSdk {
  public:
    explicit HouseAdverts(HouseAdvertOptions options = {});

    void Initialize(InitCallback done) override;
    void LoadInterstitial(const std::string& unitId, const AdRequest& request,
                          LoadCallback done) override;
    void Poll(double gameTime) override;

    HouseAdvertOptions& options() { return options_; }
    // Cards put on screen so far, over the whole run.
    int shownCount() const { return shownCount_; }

  private:
    class HouseAd;
    struct Pending {
        double due = 0.0;  // game seconds
        std::function<void()> complete;
    };
    void Queue(float latency, std::function<void()> complete);

    HouseAdvertOptions options_;
    std::vector<Pending> pending_;
    size_t nextCard_ = 0;
    int shownCount_ = 0;
};

}  // namespace engine::ads
