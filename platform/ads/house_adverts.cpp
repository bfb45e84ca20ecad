/*
 * Serves built-in adverts through the same delayed callbacks as any AdvertSdk. Initialize and
 * LoadInterstitial only queue their answer with a due time, and Poll later runs the answers that
 * are due. A loaded advert is a HouseAd, whose Show builds a HouseAdvertCard in the current scene.
 */
#include "platform/ads/house_adverts.h"

#include <algorithm>

#include "platform/ads/house_advert_card.h"
#include "platform/core/core.h"

namespace engine::ads {

// A served house advert: remembers its card and shows it whenever asked, one at a time.
class HouseAdverts::HouseAd : public InterstitialAd {
  public:
    // The count is kept by reference, so Show adds to the creator's counter and not to a copy.
    HouseAd(HouseCard card, std::string unitId, float closeAfter, int& shownCount)
        : card_(std::move(card)),
          unitId_(std::move(unitId)),
          closeAfter_(closeAfter),
          shownCount_(shownCount) {}

    std::string ResponseInfo() const override {
        return "house advert \"" + card_.title + "\" for unit " + unitId_;
    }
    void Show() override {
        Scene* scene = Scene::Current();
        if (destroyed_ || !scene || onScreen_) {
            return;
        }
        onScreen_ = HouseAdvertCard::Create(*scene, card_, closeAfter_).gameObject();
        ++shownCount_;
    }
    void Destroy() override {
        destroyed_ = true;
        if (GameObject* card = onScreen_.get()) {
            card->scene().Destroy(*card);
        }
    }

  private:
    HouseCard card_;
    std::string unitId_;
    float closeAfter_;
    int& shownCount_;
    Handle<GameObject> onScreen_;
    bool destroyed_ = false;
};

HouseAdverts::HouseAdverts(HouseAdvertOptions options) : options_(std::move(options)) {}

void HouseAdverts::Queue(float latency, std::function<void()> complete) {
    // Even a latency of 0 waits for a Poll, so a callback does not run inside the call that asked
    // for it. A negative latency counts as 0.
    pending_.push_back(Pending{Time::time() + std::max(0.0f, latency), std::move(complete)});
}

void HouseAdverts::Initialize(InitCallback done) {
    Queue(options_.initLatency, [done = std::move(done)] { done("house adverts ready"); });
}

void HouseAdverts::LoadInterstitial(const std::string& unitId, const AdRequest& request,
                                    LoadCallback done) {
    std::string failure;
    if (options_.failLoads) {
        failure = "house advert load failed (told to fail)";
    } else if (unitId.empty()) {
        failure = "no advert unit id";
    } else if (options_.cards.empty()) {
        failure = "no house advert to serve";
    }
    if (!failure.empty()) {
        Queue(options_.loadLatency, [done = std::move(done), failure] {
            // The error lives only for the length of the callback; a receiver that needs it longer
            // must copy it.
            const AdError error{failure};
            done(nullptr, &error);
        });
        return;
    }
    // Cards are served in turn: with three cards a counter of 4 picks index 1. An empty list was
    // refused above, so the modulo has no zero divisor.
    const HouseCard& card = options_.cards[nextCard_++ % options_.cards.size()];
    auto advert = std::make_shared<HouseAd>(card, unitId, options_.closeAfter, shownCount_);
    Queue(options_.loadLatency, [done = std::move(done), advert] { done(advert, nullptr); });
}

void HouseAdverts::Poll(double gameTime) {
    // Due entries are taken out before the first one runs, because a callback may queue a new one
    // and so change pending_ during the walk. An entry queued that way waits for a later Poll.
    std::vector<std::function<void()>> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= gameTime) {
            due.push_back(std::move(it->complete));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& complete : due) {
        complete();
    }
}

}  // namespace engine::ads
