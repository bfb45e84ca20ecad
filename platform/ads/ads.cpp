/*
 * Holds the one process-wide advert SDK, creates the house back-end when none is installed, and
 * drives its callbacks from the frame loop.
 */
#include "platform/ads/ads.h"

#include "platform/ads/house_adverts.h"
#include "platform/core/time.h"

namespace engine::ads {
namespace {
std::unique_ptr<AdvertSdk>& Installed() {
    static std::unique_ptr<AdvertSdk> sdk;
    return sdk;
}
}  // namespace

void MainLoopQueue::Post(std::function<void()> call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
}

void MainLoopQueue::Drain() {
    // The list is swapped out so that the calls run without the lock; one of them may Post again
    // without a deadlock.
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        due.swap(calls_);
    }
    for (const auto& call : due) {
        call();
    }
}

AdvertSdk& Sdk() {
    if (!Installed()) {
        Installed() = std::make_unique<HouseAdverts>();
    }
    return *Installed();
}

void Install(std::unique_ptr<AdvertSdk> sdk) {
    Installed() = std::move(sdk);
}

void AdvertSystem::BeginFrame(Scene&) {
    Sdk().Poll(Time::time());
}

}  // namespace engine::ads
