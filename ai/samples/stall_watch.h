#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ai/core/tarvix_ai.h"

namespace TarvixAIDemo {

// Reports an agent stuck for more than `limit` seconds of game time: an active, enabled agent
// outside `hit` and `death` that is not told to stay idle either
// - plays one of its move animations towards a goal its last path reached (MoveTo walking)
//   without getting 0.1 m away from where the stretch began, or
// - holds an attack turn without attacking while it has an enemy and is listed on that
//   enemy's manager.
// Waiting for a turn (the manager grants them at random) is not a stall. Call Check() once
// per frame, after the frame; each stall is reported once per `limit` seconds it lasts.
class StallWatch {
  public:
    using Report = std::function<void(const TarvixAI& agent, const std::string& what)>;

    StallWatch(std::set<std::string> moveAnims, float limit, Report report)
        : moveAnims(std::move(moveAnims)), limit(limit), report(std::move(report)) {}

    void Watch(TarvixAI& agent);
    void Check();
    int stalls() const { return stallCount; }

  private:
    struct Watched {
        engine::Handle<TarvixAI> agent;
        float walkSince = -1.0f;
        engine::Vector3 walkAnchor;
        float holdSince = -1.0f;
    };

    static bool Eligible(const TarvixAI& agent);
    bool Walking(const TarvixAI& agent) const;
    void CheckWalk(Watched& w, const TarvixAI& agent, float now);
    void CheckHold(Watched& w, const TarvixAI& agent, float now);
    void Stalled(const TarvixAI& agent, const std::string& what);

    std::set<std::string> moveAnims;
    float limit;
    Report report;
    std::vector<Watched> watched;
    int stallCount = 0;
};

}  // namespace TarvixAIDemo
