/*
 * Carries one interstitial advert from SDK start-up to display through two callbacks. OnStart
 * begins initialisation, its callback starts the load, and the load's callback stores the advert
 * in interstitialAd, which ShowAd reads. OnCreate has to run first, because the load uses the unit
 * id it copies from the build settings.
 */
#include "world/ad_manager.h"

#include "platform/core/field_codecs.h"
#include "world/build_settings.h"

engine::Handle<AdManager> AdManager::instance;

void AdManager::Describe(engine::TypeBuilder<AdManager>& t) {
    t.Operation("ShowAd", &AdManager::ShowAd);
}

void AdManager::OnCreate() {
    instance = this;
    _adUnitId = BuildSettings::Get().adUnitId;
}

void AdManager::OnStart() {
    // The callback holds a handle and tests it when it runs, since the manager may be gone by
    // then.
    engine::Handle<AdManager> self(this);
    engine::ads::Sdk().Initialize([self](const std::string&) {
        if (AdManager* manager = self.get()) {
            manager->LoadInterstitialAd();
        }
    });
}

void AdManager::LoadInterstitialAd() {
    if (interstitialAd) {
        interstitialAd->Destroy();
        interstitialAd.reset();
    }
    engine::Log::Info("Loading the interstitial ad.");
    engine::ads::AdRequest request;
    request.AddKeyword(BuildSettings::Get().adKeyword);
    engine::Handle<AdManager> self(this);
    engine::ads::Sdk().LoadInterstitial(
        _adUnitId, request,
        [self](std::shared_ptr<engine::ads::InterstitialAd> advert,
               const engine::ads::AdError* error) {
            // A null advert counts as a failure even without an error; interstitialAd then stays
            // empty and ShowAd does nothing.
            if (!advert || error) {
                engine::Log::Error("interstitial ad failed to load an ad with error : " +
                                   (error ? error->ToString() : std::string()));
                return;
            }
            engine::Log::Info("Interstitial ad loaded with response : " + advert->ResponseInfo());
            if (AdManager* manager = self.get()) {
                manager->interstitialAd = std::move(advert);
            }
        });
}

void AdManager::ShowAd() {
    if (interstitialAd) {
        interstitialAd->Show();
    }
}
