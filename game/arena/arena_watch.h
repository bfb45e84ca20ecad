#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ai/core/tarvix_ai.h"
#include "ai/samples/stall_watch.h"
#include "platform/core/component.h"

namespace game {

// Watches every agent of the scene after each frame, for long runs: counts the changes into
// each state, the frames with a pose that is not finite, and the frames an agent outside a
// ragdoll stands more than a metre from the navigation mesh; and runs the stall watch over
// them. Agents that appear later are watched from the frame they are first seen.
class ArenaWatch : public engine::Component {
    SANDBOX_COMPONENT(ArenaWatch, engine::Component)

  public:
    static constexpr int kStates = 10;

    void OnLateUpdate() override;

    const std::array<int, kStates>& stateChanges() const { return changes_; }
    int nonFinitePoses() const { return nonFinite_; }
    int offMeshFrames() const { return offMesh_; }
    int stalls() const { return stalls_ ? stalls_->stalls() : 0; }
    const std::vector<std::string>& stallReports() const { return reports_; }
    int agentsSeen() const { return static_cast<int>(known_.size()); }
    // "normal 12, alert 30, ..." for the states entered at least once.
    std::string DescribeStateChanges() const;

  private:
    struct Known {
        engine::Handle<TarvixAI> agent;
        TarvixAI::State state;
    };
    void Meet(TarvixAI& agent);
    void Inspect(Known& known);
    static bool InRagdoll(const TarvixAI& agent);

    std::vector<Known> known_;
    std::array<int, kStates> changes_{};
    int nonFinite_ = 0;
    int offMesh_ = 0;
    std::vector<std::string> reports_;
    std::unique_ptr<TarvixAIDemo::StallWatch> stalls_;
};

}  // namespace game
