// A minute on the cover course: three cover shooters against a target that walks between two
// spots, under the stall detector.
#include <array>

#include "cover_fixture.h"
#include "platform/core/time.h"

namespace ai_test {
namespace {

// Walks its object back and forth between two points at a steady speed.
class Pacer : public engine::Component {
    SANDBOX_COMPONENT(Pacer, engine::Component)

  public:
    Vector3 from;
    Vector3 to;
    float speed = 1.5f;  // metres per second
    void OnUpdate() override {
        const Vector3 at = transform().position();
        const Vector3 goal = towardsTo ? to : from;
        const Vector3 step = goal - at;
        const float reach = speed * engine::Time::deltaTime();
        if (step.magnitude() <= reach) {
            transform().SetPosition(goal);
            towardsTo = !towardsTo;
            return;
        }
        transform().SetPosition(at + step.normalized() * reach);
    }

  private:
    bool towardsTo = true;
};

TEST_F(CoverTest, ThreeShootersAMinuteOnTheCourseShootShareNoCoverAndNeverLoop) {
    std::array<TarvixAI*, 3> agents{&Shooter({-12, 0, -3}), &Shooter({-10, 0, -4}),
                                    &Shooter({-8, 0, -3})};
    StallDetector& stalls = DetectStalls();
    std::array<std::vector<float>*, 3> shots{};
    for (size_t i = 0; i < agents.size(); ++i) {
        CoverShooterBehaviour& shooter = ShooterOf(*agents[i]);
        shooter.braveMeter = 5;
        shooter.changeCoverFrequency = 5;
        shooter.coverBlownDecision = BlownDecision::TakeCover;
        shots[i] = &CountShots(*agents[i]);
        stalls.Watch(*agents[i]);
    }
    GameObject& target = MakeTarget({-10, 0, 10});
    auto& pacer = target.AddComponent<Pacer>();
    pacer.from = {-10, 0, 10};
    pacer.to = {-18, 0, -6};

    // A re-search: the agent sat in a cover and the next frame holds another one or none while
    // still in the cover state (the cover was blown or it was hit).
    std::array<int, 3> researches{};
    std::array<float, 3> lastResearch{-10.0f, -10.0f, -10.0f};
    float closestResearches = 60.0f;
    std::array<const engine::Transform*, 3> satIn{};
    RunUntil(
        [&] {
            for (size_t i = 0; i < agents.size(); ++i) {
                TarvixAI& agent = *agents[i];
                const engine::Transform* cover = CoverOf(agent).coverProps.cover.get();
                for (size_t j = i + 1; j < agents.size(); ++j) {
                    EXPECT_FALSE(cover && cover == CoverOf(*agents[j]).coverProps.cover.get())
                        << "a cover shared at " << engine::Time::time();
                }
                if (satIn[i] && agent.state == State::goingToCover && cover != satIn[i]) {
                    ++researches[i];
                    const float now = engine::Time::time();
                    closestResearches = std::min(closestResearches, now - lastResearch[i]);
                    lastResearch[i] = now;
                }
                satIn[i] = agent.tookCover ? cover : nullptr;
            }
            return false;
        },
        60.0f);
    for (size_t i = 0; i < agents.size(); ++i) {
        EXPECT_FALSE(shots[i]->empty()) << "agent " << i;
        EXPECT_LE(researches[i], 20) << "agent " << i;
    }
    // A loop would re-search frame after frame.
    EXPECT_GT(closestResearches, 0.5f);
}

}  // namespace
}  // namespace ai_test
