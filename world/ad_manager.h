#pragma once
#include <memory>
#include <string>

#include "platform/ads/ads.h"
#include "platform/core/core.h"

// Initialises the advertising SDK, loads one interstitial advert once initialisation has
// completed, and shows it on request. The manager created last is `instance`. One load per
// manager: nothing reloads after a show or a failed load.
class AdManager : public engine::Component {
    SANDBOX_COMPONENT(AdManager, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<AdManager>& t);

    static engine::Handle<AdManager> instance;

    std::string _adUnitId;  // from the build settings, never from scene data
    std::shared_ptr<engine::ads::InterstitialAd> interstitialAd;

    void OnCreate() override;
    void OnStart() override;
    void ShowAd();

  private:
    void LoadInterstitialAd();
};
