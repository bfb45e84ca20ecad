#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/field_names.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

class TarvixAI;

// The scene-wide service that switches patrolling agents off far from the camera (or the
// player) and back on near it. The first instance created is the one agents use; a later
// one destroys itself. Agents register themselves while patrolling.
class TarvixAIDistanceCulling : public engine::Component {
    SANDBOX_COMPONENT(TarvixAIDistanceCulling, engine::Component)

  public:
    bool autoCatchCamera = true;  // measure from the main camera
    engine::Handle<engine::Transform> playerOrCamera;
    float distanceToCull = 30.0f;  // metres; strictly farther is culled
    int cycleFrames = 7;           // frames skipped between two passes
    // Cull by disabling the agent component instead of deactivating its object.
    bool disableTarvixOnly = false;
    int framesPassed = 0;
    std::vector<engine::Handle<TarvixAI>> agentsList;
    static engine::Handle<TarvixAIDistanceCulling> instance;

    static void Describe(engine::TypeBuilder<TarvixAIDistanceCulling>& t);

    void OnCreate() override;
    void OnUpdate() override;

    void AddAgent(TarvixAI& agent);
    void RemoveAgent(TarvixAI& agent);
    bool CheckAgent(const TarvixAI& agent) const;
    // Plays the agent's `animToPlayOnCull`, when it has one.
    static void PlayCullAnim(TarvixAI& agent);

  private:
    void CullPass();
    void DropAbsentAgents();
};
