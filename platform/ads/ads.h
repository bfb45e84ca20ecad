#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/system.h"

namespace engine::ads {

// What an advert request asks for: keywords that steer which advert is served.
struct AdRequest {
    std::vector<std::string> keywords;
    AdRequest& AddKeyword(std::string keyword) {
        keywords.push_back(std::move(keyword));
        return *this;
    }
};

// Why a load failed, as the SDK words it.
struct AdError {
    std::string message;
    std::string ToString() const { return message; }
};

// A loaded full-screen advert. Show may be called any number of times; whether each call
// shows it again is the back-end's choice. After Destroy it shows nothing.
class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    // The back-end's description of the response that served this advert.
    virtual std::string ResponseInfo() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
};

// Completion of initialisation: the back-end's status text (informational only).
using InitCallback = std::function<void(const std::string& status)>;
// Completion of a load: the advert, or none and an error. Always called on the main loop.
using LoadCallback =
    std::function<void(std::shared_ptr<InterstitialAd> advert, const AdError* error)>;

// An advertising SDK. Every callback it takes is delivered on the main loop, from Poll,
// which the AdvertSystem calls once per frame; a back-end whose own callbacks arrive on
// another thread queues them with MainLoopQueue and drains it in Poll.
class AdvertSdk {
  public:
    virtual ~AdvertSdk() = default;
    virtual void Initialize(InitCallback done) = 0;
    virtual void LoadInterstitial(const std::string& unitId, const AdRequest& request,
                                  LoadCallback done) = 0;
    // Delivers what is due; `gameTime` is the frame's game time in seconds.
    virtual void Poll(double gameTime) = 0;
};

// A thread-safe list of calls to make on the main loop (for back-ends whose callbacks come
// from their own threads). Post from any thread; Drain on the main loop only.
class MainLoopQueue {
  public:
    void Post(std::function<void()> call);
    // Runs the calls posted so far, in posting order; calls posted meanwhile wait.
    void Drain();

  private:
    std::mutex mutex_;
    std::vector<std::function<void()>> calls_;
};

// The process-wide SDK the game talks to (the house back-end unless another is installed).
AdvertSdk& Sdk();
// Replaces it (tests, platform ports); nullptr restores a default house back-end.
void Install(std::unique_ptr<AdvertSdk> sdk);

// Polls the installed SDK at the start of every frame, so advert callbacks run on the main
// loop at a point of the frame that a recorded run replays the same.
class AdvertSystem : public System {
  public:
    void BeginFrame(Scene& scene) override;
};

}  // namespace engine::ads
