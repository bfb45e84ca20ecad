#pragma once
#include <array>
#include <string>

#include "ai/behaviours/tarvix_ai_cover_manager.h"
#include "ai/core/state_behaviour.h"
#include "ai/core/tarvix_ai.h"
#include "platform/core/field_names.h"
#include "platform/core/layers.h"
#include "platform/math/math.h"
#include "platform/navigation/nav_mesh_types.h"

namespace engine {
class Collider;
}

namespace TarvixAISpace {

class CoverShooterBehaviour;

// The chosen cover of an agent.
struct CoverProperties {
    engine::Handle<engine::Transform> cover;  // none while searching
    engine::Vector3 coverPoint;               // where the agent stands, on the mesh
    float coverHeight = 0.0f;                 // metres, the cover collider's bounds height
    engine::Handle<TarvixAICoverManager> coverManager;
};

// The `goingToCover` state of a cover shooter: searches the cover layers around the agent for a
// cover whose far side hides it from its enemy, claims it, walks there, crouches (low cover) or
// stands (high cover) behind it facing its surface, and watches whether the enemy can see it.
//
// Interface with CoverShooterBehaviour (on the same object):
// - This component calls, each frame, the shooter's `CallOthers()` and (unless
//   `onlyAttackAfterCover`; with it, once in cover) `TimeUntilAttack()`, whose elapsed
//   countdown gives the agent an attack turn (`attack` state, this component is disabled). It
//   calls `FoundNoCover()` when no cover is usable (the shooter fights in the open for that
//   frame), `GetTargetCover()` to skip the enemy's own cover, and
//   `CheckIfTargetSeenFromPoint(point, true, height)` to test a side of a cover. It reads
//   `moveSpeed`, `turnSpeed`, `moveAnim`, `idleMoveT`, `distanceFromEnemy`,
//   `coverBlownDecision` and `changeCoverFrequency`.
// - The shooter reads `coverLayers` (part of its line-of-fire masks), `lastCover` (its own cover
//   never counts as a clear line) and `onlyAttackAfterCover`, and calls
//   `RemoveCoverOccupation()` every frame it runs and when the enemy is lost.
// Distances are metres, times seconds, angles degrees.
class GoingToCoverBehaviour : public StateBehaviour {
    SANDBOX_COMPONENT(GoingToCoverBehaviour, StateBehaviour)

  public:
    GoingToCoverBehaviour()
        : StateBehaviour({TarvixAI::State::goingToCover}, MissingAgent::silent) {}

    // ---- Scene-set fields, in declaration order.
    engine::LayerMask coverLayers;
    float hideSensitivity = -0.25f;  // a side hides when dot(edge normal, to enemy) is below
    float searchDistance = 25.0f;    // radius of the search, metres
    bool showSearchDistance = false;
    float minCoverHeight = 1.0f;   // lower covers are ignored, metres
    float highCoverHeight = 3.0f;  // covers at least this high are high covers, metres
    std::string highCoverAnim;
    std::string lowCoverAnim;
    float coverAnimT = 0.25f;
    bool rotateToCoverNormal = true;
    float rotateToCoverSpeed = 300.0f;  // degrees per second
    bool onlyAttackAfterCover = false;
    bool playAudioOnGoingToCover = false;
    bool alwaysPlayAudio = false;

    // ---- Run-time state.
    engine::Handle<CoverShooterBehaviour> coverShooterBehaviour;
    CoverProperties coverProps;
    engine::Handle<engine::Transform> lastCover;  // the last cover walked to
    // The cover last found blown: later searches avoid it until the agent leaves the state.
    engine::Handle<engine::Transform> blownCover;

    static void Describe(engine::TypeBuilder<GoingToCoverBehaviour>& t);

    void FindCover(engine::Transform* coverToAvoid);
    void ChooseCover(const engine::NavMeshHit& hit, engine::Collider& cover);
    void NoCoversFound();
    void RemoveCoverOccupation();
    void TakeCover();
    void LowerCenterPosition();
    void RotateToCoverNormal();
    void CheckCoverBlown();
    void AttackFromCover();
    bool CalculateChangeCoverFrequency() const;
    // Rejected (null) entries last, the rest nearest to the agent first.
    int ColliderArraySortComparer(const engine::Collider* a, const engine::Collider* b) const;
    void PlayGoingToCoverAudio();

    // Colliders the search considers at most.
    static constexpr int kMaxCoverColliders = 20;

  protected:
    void PrepareAtStart() override;
    void StateUpdate() override;
    void ResetOnDisable() override;

  private:
    CoverShooterBehaviour* FindShooter();
    bool RejectCandidate(engine::Collider& c, engine::Transform* coverToAvoid,
                         const engine::Transform* enemyCover, int found);
    // Tries the sides of cover `c`; true when one of them was chosen.
    bool TryCover(engine::Collider& c);
    bool SideHides(const engine::NavMeshHit& edge, float standHeight);
    // The mesh point nearest `point` within `radius` and the mesh edge closest to it.
    bool NearestSide(const engine::Vector3& point, float radius, engine::NavMeshHit& nearest,
                     engine::NavMeshHit& edge) const;
    void MoveToChosenCover();

    std::array<engine::Collider*, kMaxCoverColliders> coverColliders{};
};

}  // namespace TarvixAISpace
