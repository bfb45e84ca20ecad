#include <algorithm>
#include <cmath>
#include <set>

#include "content/register_content.h"
#include "platform/animation/animation.h"
#include "platform/animation/humanoid_body.h"
#include "platform/audio/audio.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "tests/world/world_fixture.h"
#include "world/npc_path.h"
#include "world/npc_spawn.h"
#include "world/pedestrian.h"

namespace world_test {
namespace {

class NPCSpawnTest : public WorldTest {};

TEST_F(NPCSpawnTest, PointsAreActiveOnlyAtSixtyDegreesOrMoreOffTheView) {
    GameObject& camera = Object("Camera");  // looks along +z
    GameObject& watcher = Object("Watcher", {0, 0, 0});
    NPCSpawn& spawn = watcher.AddComponent<NPCSpawn>();
    spawn.Camera = camera;
    const std::vector<std::pair<float, bool>> cases = {
        {60.0f, true}, {59.9f, false}, {180.0f, true}, {0.0f, false}};
    std::vector<GameObject*> points;
    for (const auto& [degrees, active] : cases) {
        const float radians = degrees * Mathf::Deg2Rad;
        points.push_back(&Object("Point", {10 * std::sin(radians), 0, 10 * std::cos(radians)}));
        spawn.WayPoints.emplace_back(points.back());
    }
    Frames(1);
    for (size_t k = 0; k < cases.size(); ++k) {
        EXPECT_NEAR(spawn.Angle[k], cases[k].first, 0.01f);
        EXPECT_EQ(spawn.insight[k], cases[k].second) << cases[k].first;
        EXPECT_EQ(points[k]->activeSelf(), cases[k].second) << cases[k].first;
    }
    camera.transform().SetRotation(Quaternion::Euler(0, 180, 0));
    Frames(1);
    EXPECT_TRUE(points[3]->activeSelf()) << "the camera turned away from it";
    EXPECT_FALSE(points[2]->activeSelf());
}

TEST_F(NPCSpawnTest, FewerThanFourPointsAreWatchedWithoutReadingPastTheEnd) {
    GameObject& camera = Object("Camera");
    NPCSpawn& spawn = Object("Watcher").AddComponent<NPCSpawn>();
    spawn.Camera = camera;
    GameObject& behind = Object("Behind", {0, 0, -5});
    spawn.WayPoints.emplace_back(&behind);
    Frames(2);
    EXPECT_TRUE(behind.activeSelf());
    EXPECT_EQ(spawn.Angle.size(), 4u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

class NPCPathTest : public WorldTest {
  protected:
    NPCPath& Spawner() {
        GameObject& point = Object("SpawnPoint", {3, 0, 4});
        NPCPath& path = point.AddComponent<NPCPath>();
        path.Waypoints.emplace_back(&point);
        path.NPC = Template::FromJson({{"name", "NPC"}}, "npc.json");
        return path;
    }
};

TEST_F(NPCPathTest, OnePedestrianPerPeriodOnlyWhileActiveAndNoneMadeUp) {
    NPCPath& path = Spawner();
    int frames = 0;
    while (CountNamed("NPC") == 0 && frames < 1000) {
        Frames(1);
        ++frames;
    }
    EXPECT_GE(frames, 601) << "more than ten seconds must gather";
    EXPECT_LE(frames, 602);
    EXPECT_TRUE(Vector3::Distance(path.NewNPC->transform().position(), {3, 0, 4}) < 1e-5f);
    EXPECT_FLOAT_EQ(path.t, 0.0f) << "the spawn frame adds no time";

    Seconds(5.0f);
    path.gameObject().SetActive(false);
    Seconds(60.0f);
    EXPECT_EQ(CountNamed("NPC"), 1) << "the timer stops while inactive";
    path.gameObject().SetActive(true);
    Seconds(4.9f);
    EXPECT_EQ(CountNamed("NPC"), 1) << "it resumes where it stopped";
    Seconds(0.3f);
    EXPECT_EQ(CountNamed("NPC"), 2);
}

TEST_F(NPCPathTest, TenMinutesActiveMakeAboutSixtyWithNoLimit) {
    Spawner();
    Seconds(600.0f);
    EXPECT_EQ(CountNamed("NPC"), 59) << "a period is a little over ten seconds";
}

class PedestrianTest : public WorldTest {
  protected:
    PedestrianTest() {
        camera = &Object("Main Camera", {0, 2, 0});
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>();
        GameObject& path = Object("PedestrianPath");
        for (const Vector3& point : {Vector3(0, 0, 10), Vector3(10, 0, 10), Vector3(10, 0, 0)}) {
            Object("Point", point, &path.transform());
        }
    }
    Pedestrian& Walker(const Vector3& at) {
        return Object("Walker", at).AddComponent<Pedestrian>();
    }
    GameObject* camera = nullptr;
};

TEST_F(PedestrianTest, WalksThePathFromTheNearestPointRoundAgain) {
    Pedestrian& walker = Walker({0, 0, 9});
    Transform& self = walker.transform();
    Seconds(1.0f);
    EXPECT_NEAR(self.position().z, 9.9f, 0.5f);
    Seconds(8.0f);
    EXPECT_GT(self.position().x, 5.0f) << "on to the second point";
    Seconds(30.0f);
    const Vector3 p = self.position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
    EXPECT_NEAR(p.y, 0.0f, 1e-4f) << "walks on the level";
    EXPECT_LE(std::abs(p.x - 5.0f), 5.6f);
    EXPECT_LE(std::abs(p.z - 5.0f), 5.6f);
}

TEST_F(PedestrianTest, LeavesAfterItsLifetimeOrWhenFarFromTheCamera) {
    Pedestrian& old = Walker({0, 0, 5});
    old.lifetime = 3.0f;
    Walker({0, 0, 9});
    Seconds(2.9f);
    EXPECT_EQ(CountNamed("Walker"), 2);
    Seconds(0.2f);
    EXPECT_EQ(CountNamed("Walker"), 1);
    camera->transform().SetPosition({200, 2, 0});
    Frames(2);
    EXPECT_EQ(CountNamed("Walker"), 0);
}

// The template is the humanoid in the game's civilian outfits, playing its walk as it goes.
// A crowd of the pedestrian template in a row, a metre apart.
class PedestrianCrowdTest : public PedestrianTest {
  protected:
    PedestrianCrowdTest() {
        RegisterAnimationComponents();
        RegisterAudioComponents();
        content::RegisterContent();
        scene.AddSystem<AnimationSystem>();
    }
    std::vector<GameObject*> Crowd(int count) {
        std::shared_ptr<Template> pedestrian = Template::FromFile("templates/pedestrian.json");
        std::vector<GameObject*> crowd;
        for (int i = 0; pedestrian && i < count; ++i) {
            crowd.push_back(
                pedestrian->Instantiate(scene, {i * 1.0f, 0, 2}, Quaternion::identity()));
        }
        return crowd;
    }
};

TEST_F(PedestrianCrowdTest, TheTemplateWalksAsADressedFigureInSeveralOutfits) {
    std::vector<GameObject*> crowd = Crowd(12);
    ASSERT_EQ(crowd.size(), 12u);
    Seconds(1.0f);
    std::set<const Material*> outfits;
    for (GameObject* walker : crowd) {
        Transform* body = walker->transform().Find("Body");
        ASSERT_NE(body, nullptr);
        const auto* skin = body->gameObject().GetComponent<SkinnedMeshRenderer>();
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->sharedMesh, Humanoid::BodyMesh());
        EXPECT_EQ(skin->bones.size(), static_cast<size_t>(Humanoid::kBoneCount));
        outfits.insert(skin->material.get());
        EXPECT_EQ(walker->GetComponent<Animator>()->GetCurrentStateInfo(0).name, "Walk");
        EXPECT_GT(Vector3::Distance(walker->transform().position(), {0, 0, 0}), 0.0f);
    }
    EXPECT_GE(outfits.size(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
}

// Each walker's steps sound quietly from where it walks, and the crowd's steps share a cap in
// the mixer: the nearest few are heard, the rest left out.
TEST_F(PedestrianCrowdTest, TheCrowdsStepsAreQuietPositionedAndCapped) {
    AudioMixer& mixer = scene.AddSystem<AudioMixer>();
    camera->AddComponent<AudioListener>();
    camera->transform().SetPosition({0, 1.6f, 2});
    std::vector<GameObject*> crowd = Crowd(20);
    ASSERT_EQ(crowd.size(), 20u);
    int mostHeard = 0;
    int mostLeftOut = 0;
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        mostHeard = std::max(mostHeard, mixer.voiceCount());
        mostLeftOut = std::max(mostLeftOut, mixer.droppedVoiceCount());
    }
    int steps = 0;
    for (GameObject* walker : crowd) {
        steps += walker->GetComponent<Footsteps>()->stepCount();
        const auto& source = *walker->GetComponent<AudioSource>();
        EXPECT_EQ(source.spatialBlend, 1.0f);
        EXPECT_LE(source.volume, 0.5f);
    }
    EXPECT_GE(steps, 20 * 3) << "every walker steps about twice a second";
    EXPECT_GT(mostLeftOut, 0) << "twenty walkers side by side overlap their steps";
    EXPECT_LE(mostHeard, crowd.front()->GetComponent<AudioSource>()->groupLimit);
    EXPECT_GT(mostHeard, 0);
}

}  // namespace
}  // namespace world_test
