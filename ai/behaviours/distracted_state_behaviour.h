#pragma once
#include <string>

#include "ai/behaviours/alert_state_behaviour.h"
#include "ai/behaviours/normal_state_behaviour.h"
#include "ai/core/state_behaviour.h"
#include "ai/core/tarvix_ai.h"

namespace TarvixAISpace {

// The guard who heard a noise, enabled while the agent is `distracted`: it stands for
// `timeToReact`, turns to the noise (the agent's `endDestination`), waits, then either returns
// to `previousState` or walks to the spot (or a random point near it), checks it, optionally
// searches `searchPoints` random points around it and ends with `endSearchAnim`. Speeds and
// animations come from the behaviour of the state it came from: the normal one after `normal`,
// the alert one after any other state. Times are seconds, distances metres.
class DistractedStateBehaviour : public StateBehaviour {
    SANDBOX_COMPONENT(DistractedStateBehaviour, StateBehaviour)

  public:
    DistractedStateBehaviour()
        : StateBehaviour({TarvixAI::State::distracted}, MissingAgent::silent) {}

    // ---- Scene-set fields.
    float timeToReact = 0.2f;
    bool checkLocation = true;
    float timeBeforeMovingToLocation = 1.0f;
    std::string checkAnim;
    float checkAnimT = 0.25f;  // cross-fade seconds, also of the reaction idle
    float timeToCheck = 5.0f;
    bool randomizePoint = false;
    float randomizeRadius = 5.0f;  // also the longest path from the noise to the random point
    bool searchLocationRadius = false;
    int searchPoints = 3;
    std::string searchPointAnim;
    float pointWaitTime = 3.0f;
    std::string endSearchAnim;
    float endSearchAnimTime = 3.0f;  // what the shared check timer must reach to end the search
    float searchAnimsT = 0.25f;
    bool playAudioOnCheckLocation = false;
    bool playAudioOnSearchStart = false;
    bool playAudioOnSearchEnd = false;
    engine::Handle<NormalStateBehaviour> normalStateBehaviour;  // found on the object at start
    engine::Handle<AlertStateBehaviour> alertStateBehaviour;

    // ---- Run-time state.
    float _timeToReact = 0.0f;
    float _timeBeforeMovingToLocation = 0.0f;
    float _timeToCheck = 0.0f;  // the check, each search point and the end phase
    float moveSpeed = 0.0f;
    float turnSpeed = 0.0f;
    std::string moveAnim;
    std::string leftTurn;
    std::string rightTurn;
    bool turnedToLocation = false;
    bool playedLocationAudio = false;
    bool isIdle = false;
    bool isSearching = false;
    int searchIndex = 0;
    engine::Vector3 distractionPoint;
    engine::Vector3 searchPointLocation;
    engine::Vector3 lastPoint;  // the endDestination distractionPoint was prepared for

    static void Describe(engine::TypeBuilder<DistractedStateBehaviour>& t);

    void GetSpeedsAndTurns();
    // False while no usable point is prepared (a new random point is drawn next frame).
    bool PreparePoint();
    void ReachedDistractionLocation();
    void SetSearchPoint();
    bool IsSearchPointIdleFinished();
    void EndSearchExit();
    void PlayAudioOnCheckLocation();
    void PlaySearchStartAudio();
    void PlaySearchEndAudio();
    void ResetDistraction();
    void ResetStayIdle();
    void SetIdleState();

    // Random distraction points in a row that failed the path test; after
    // kMaxSearchPointDraws the noise itself is used.
    int failedPointDraws() const { return failedDraws; }

  protected:
    void PrepareAtStart() override;
    void StateUpdate() override;
    void ResetOnDisable() override { ResetDistraction(); }

  private:
    // One step of the walk; a point no path reaches counts as reached where the agent stands.
    bool Arrived(const engine::Vector3& point);
    void ReturnToPreviousState();
    bool ReactAndTurn();
    // A clip of `kind` unless the audio asset is empty; a playing clip goes on.
    // The behaviour whose speeds and animations the distraction borrows.
    const PatrolStateBehaviour* Lender() const;

    int failedDraws = 0;
};

}  // namespace TarvixAISpace
