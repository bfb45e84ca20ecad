/*
 * Follows pedestrians from spawning to removal. The first tests cover the spawn points, which are
 * shown or hidden by the camera's view angle and release one walker per period while active. Then
 * walkers go round a path, first without a navigation mesh, later on one baked around a wall, and
 * are knocked down by bullet, punch and car. Fixtures grow from bare objects to real templates,
 * whose component types, systems and mesh must be in place before the first walker is created.
 * Results are read from object counts, positions and the log.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "content/register_content.h"
#include "platform/animation/animation.h"
#include "platform/animation/humanoid.h"
#include "platform/animation/humanoid_body.h"
#include "platform/audio/audio.h"
#include "platform/navigation/navigation.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "player/register_player_components.h"
#include "player/vehicle_rig.h"
#include "tests/world/world_fixture.h"
#include "world/npc_path.h"
#include "world/npc_spawn.h"
#include "world/pedestrian.h"

namespace world_test {
namespace {

class NPCSpawnTest : public WorldTest {};

// The limit belongs to the active side: 60 degrees shows the point and 59.9 hides it.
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
        // Places the point on a circle of radius 10 at the wanted angle from +z. For 60 degrees
        // that is x = 8.66, z = 5.
        points.push_back(&Object("Point", {10 * std::sin(radians), 0, 10 * std::cos(radians)}));
        spawn.WayPoints.emplace_back(points.back());
    }
    Frames(1);
    for (size_t k = 0; k < cases.size(); ++k) {
        EXPECT_NEAR(spawn.Angle[k], cases[k].first, 0.01f);
        EXPECT_EQ(spawn.insight[k], cases[k].second) << cases[k].first;
        EXPECT_EQ(points[k]->activeSelf(), cases[k].second) << cases[k].first;
    }
    // Half a turn swaps the extremes: the point that was straight ahead is now 180 degrees off,
    // and the one behind is in the middle of the view.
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
    // The angle list keeps its four slots although only one point exists, so the loop has to stop
    // at the shorter list.
    EXPECT_EQ(spawn.Angle.size(), 4u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

class NPCPathTest : public WorldTest {
  protected:
    // The point is its own only waypoint, so walkers appear where it stands. The template has
    // nothing but a name: its copies never walk off or expire, and counting "NPC" gives the number
    // spawned.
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
    // The cap of 1000 frames ends the loop if nothing spawns; the checks after it then fail
    // instead of the test hanging.
    while (CountNamed("NPC") == 0 && frames < 1000) {
        Frames(1);
        ++frames;
    }
    // 600 frames add up to ten seconds, and the timer has to pass ten, so frame 601 is the
    // earliest. Summing fractions of a second may cost one more.
    EXPECT_GE(frames, 601) << "more than ten seconds must gather";
    EXPECT_LE(frames, 602);
    EXPECT_TRUE(Vector3::Distance(path.NewNPC->transform().position(), {3, 0, 4}) < 1e-5f);
    EXPECT_FLOAT_EQ(path.t, 0.0f) << "the spawn frame adds no time";

    // 5 s gather here, the 60 s while inactive add nothing, and 4.9 s more make 9.9, still short
    // of a period. The last 0.3 s carry the timer past ten.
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
    // A period takes at least 601 frames. Sixty of them would need 36060, more than the 36000
    // frames of ten minutes, while fifty-nine fit.
    EXPECT_EQ(CountNamed("NPC"), 59) << "a period is a little over ten seconds";
}

class PedestrianTest : public WorldTest {
  protected:
    PedestrianTest() {
        camera = &Object("Main Camera", {0, 2, 0});
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>();
        GameObject& path = Object("PedestrianPath");
        // Three corners and no fourth: after (10, 0, 0) the walker heads diagonally back to (0, 0,
        // 10).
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
    // Starts one metre short of the first point, which is the nearest, so its first second leads
    // straight there.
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
    // The path lies between 0 and 10 on both axes. A distance of 5.6 from the middle allows the
    // walker 0.6 m beyond it when it turns.
    EXPECT_LE(std::abs(p.x - 5.0f), 5.6f);
    EXPECT_LE(std::abs(p.z - 5.0f), 5.6f);
}

TEST_F(PedestrianTest, LeavesAfterItsLifetimeOrWhenFarFromTheCamera) {
    Pedestrian& old = Walker({0, 0, 5});
    // Only this walker has its lifetime shortened. The checks at 2.9 s and 3.1 s bracket its end,
    // and the other one must still be there.
    old.lifetime = 3.0f;
    Walker({0, 0, 9});
    Seconds(2.9f);
    EXPECT_EQ(CountNamed("Walker"), 2);
    Seconds(0.2f);
    EXPECT_EQ(CountNamed("Walker"), 1);
    // Moves the camera instead of the walker: the distance between them decides, and 200 m is far
    // enough for the second one to leave.
    camera->transform().SetPosition({200, 2, 0});
    Frames(2);
    EXPECT_EQ(CountNamed("Walker"), 0);
}

// The template is the humanoid in the game's civilian outfits, playing its walk as it goes.
// A crowd of the pedestrian template in a row, a metre apart.
class PedestrianCrowdTest : public PedestrianTest {
  protected:
    PedestrianCrowdTest() {
        // Component types and content are registered before a test loads the template, which
        // refers to them by name.
        RegisterAnimationComponents();
        RegisterAudioComponents();
        content::RegisterContent();
        scene.AddSystem<AnimationSystem>();
    }
    std::vector<GameObject*> Crowd(int count) {
        std::shared_ptr<Template> pedestrian = Template::FromFile("templates/pedestrian.json");
        std::vector<GameObject*> crowd;
        // If the template cannot be loaded the crowd stays empty, and the size check in the test
        // reports it before a null is used.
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
    // Walkers with the same outfit share one material, so the number of different pointers is the
    // number of outfits in use.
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
    // This system is added here and not in the fixture, because this test reads its voice counts.
    AudioMixer& mixer = scene.AddSystem<AudioMixer>();
    camera->AddComponent<AudioListener>();
    // The listener is at the first walker's end of the row, with the last one 19 m away, so the
    // steps differ clearly in distance.
    camera->transform().SetPosition({0, 1.6f, 2});
    std::vector<GameObject*> crowd = Crowd(20);
    ASSERT_EQ(crowd.size(), 20u);
    int mostHeard = 0;
    int mostLeftOut = 0;
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        // Steps are short sounds, so both counts are read on every frame and only the peaks are
        // kept; a single reading could fall between two steps.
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
    // 120 frames are two seconds, or about four steps for each walker. Three leaves room for one
    // that started late in its stride.
    EXPECT_GE(steps, 20 * 3) << "every walker steps about twice a second";
    EXPECT_GT(mostLeftOut, 0) << "twenty walkers side by side overlap their steps";
    EXPECT_LE(mostHeard, crowd.front()->GetComponent<AudioSource>()->groupLimit);
    EXPECT_GT(mostHeard, 0);
}

// A floor with a wall across it, its navigation mesh baked, and the real pedestrian template
// walking a path from one side of the wall to the other.
class PedestrianOnMeshTest : public WorldTest {
  protected:
    PedestrianOnMeshTest() {
        RegisterAnimationComponents();
        RegisterPlayerComponents();
        RegisterAudioComponents();
        content::RegisterContent();
        scene.AddSystem<AnimationSystem>();
        scene.AddSystem<AudioMixer>();
        // The mesh world is created before the floor and wall but baked only after both exist.
        // Walkers come later still, so their own bodies cannot cut holes in the mesh.
        navigation = &scene.AddSystem<NavMeshWorld>(scene);
        camera = &Object("Main Camera", {0, 2, -30});
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>();
        // Centred at -0.5 and 1 high, the floor has its top at y = 0, the height at which the
        // points and walkers are placed.
        Object("Floor", {0, -0.5f, 0}).AddComponent<BoxCollider>().SetSize({60, 1, 60});
        Object("Wall", {0, 1, 0}).AddComponent<BoxCollider>().SetSize(kWallSize);
        GameObject& path = Object("PedestrianPath");
        Object("Point", {0, 0, -8}, &path.transform());
        Object("Point", {0, 0, 8}, &path.transform());
        navigation->BakeFromScene(scene);
        walker = Template::FromFile("templates/pedestrian.json");
    }
    Pedestrian& Walker(const Vector3& at) {
        return *walker->Instantiate(scene, at, Quaternion::identity())->GetComponent<Pedestrian>();
    }
    // The wall is centred on the origin, so half its size is the limit on each side: 6 along x and
    // 0.5 along z. Height is ignored, and a point exactly on a face counts as outside.
    static bool InWall(const Vector3& p) {
        return std::abs(p.x) < kWallSize.x / 2 && std::abs(p.z) < kWallSize.z / 2;
    }

    static constexpr Vector3 kWallSize{12, 2, 1};
    NavMeshWorld* navigation = nullptr;
    GameObject* camera = nullptr;
    std::shared_ptr<Template> walker;
};

// It walks round the end of the wall to the far point, on the mesh at every frame, clear of
// the wall by its bake radius.
TEST_F(PedestrianOnMeshTest, WalksRoundAWallOnTheMeshToItsNextPoint) {
    // Half a metre behind the near point, so the walker takes that one first and then has to get
    // to the far side of the wall.
    Pedestrian& pedestrian = Walker({0, 0, -8.5f});
    Frames(1);
    ASSERT_TRUE(pedestrian.onNavigationMesh());
    size_t mostCorners = 0;
    float closestToFar = 1e9f;
    for (int frame = 0; frame < 60 * 25; ++frame) {
        Frames(1);
        const Vector3 p = pedestrian.transform().position();
        ASSERT_TRUE(pedestrian.onNavigationMesh()) << "frame " << frame;
        // The tolerance is only 5 cm, so a walker that drifts off the mesh is caught on that very
        // frame.
        NavMeshHit hit;
        ASSERT_TRUE(navigation->SamplePosition(p, hit, 0.05f, NavMeshAreas::kAllAreas))
            << "off the mesh at " << p.x << ", " << p.z;
        ASSERT_FALSE(InWall(p)) << "through the wall at frame " << frame;
        mostCorners = std::max(mostCorners, pedestrian.route().size());
        closestToFar = std::min(closestToFar, Vector3::Distance(p, {0, 0, 8}));
    }
    // A straight route has two corners, its start and its end; a third one means a bend.
    EXPECT_GT(mostCorners, 2u) << "the path bends round the wall";
    EXPECT_LT(closestToFar, 0.6f) << "it got to the far point";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Spawned in the wall it starts on the mesh beside it; with no mesh within reach it leaves.
TEST_F(PedestrianOnMeshTest, StartsOnTheNearestMeshPointOrLeavesWhenThereIsNone) {
    Pedestrian& inWall = Walker({1, 0, 0});
    // The floor ends at z = 30, so 200 is far from any mesh.
    Walker({0, 0, 200});
    Frames(2);
    ASSERT_FALSE(inWall.gameObject().destroyed());
    EXPECT_TRUE(inWall.onNavigationMesh());
    EXPECT_FALSE(InWall(inWall.transform().position()));
    EXPECT_EQ(scene.FindObjectsOfType<Pedestrian>().size(), 1u);
}

// The player, bullets and cars meet its body.
TEST_F(PedestrianOnMeshTest, ItsBodyStopsRaysAndShots) {
    Pedestrian& pedestrian = Walker({0, 0, -8.5f});
    Frames(1);
    // Chest height, so the ray meets the upright body and not the floor.
    const Vector3 chest = pedestrian.transform().position() + Vector3(0, 1.2f, 0);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(chest + Vector3(-5, 0, 0), Vector3::right(), hit, 10.0f));
    // The collider hit must sit on the pedestrian's own object, since a hit is traced back to its
    // pedestrian through that object.
    EXPECT_EQ(hit.collider->gameObject().GetComponent<Pedestrian>(), &pedestrian);
}

bool FallenAsRagdoll(const Pedestrian& pedestrian) {
    // Down alone is not enough: there must be one body for each ragdoll part, all moved by
    // physics, and the upright capsule must be off so that it no longer stands in the way of what
    // passes.
    const auto bodies = pedestrian.gameObject().GetComponentsInChildren<Rigidbody>();
    return pedestrian.down() && bodies.size() == Humanoid::RagdollParts().size() &&
           std::none_of(bodies.begin(), bodies.end(),
                        [](const Rigidbody* b) { return b->isKinematic; }) &&
           !pedestrian.GetComponent<CapsuleCollider>()->enabled();
}

// A bullet, a punch and a car each knock one down as a ragdoll that is removed a few seconds
// later; the car drives on with most of its speed, and slow or light contacts do nothing.
TEST_F(PedestrianOnMeshTest, ABulletAPunchAndACarKnockItDown) {
    // The three are metres apart and stand still, so each one meets only the hit meant for it.
    Pedestrian& shot = Walker({-12, 0, -10});
    Pedestrian& punched = Walker({-8, 0, -14});
    Pedestrian& struck = Walker({12, 0, -10});
    for (Pedestrian* walker : {&shot, &punched, &struck}) {
        walker->walkSpeed = 0.0f;
    }
    // The walkers settle on the mesh in this frame; the chest position taken next relies on it.
    Frames(1);

    const Vector3 chest = shot.transform().position() + Vector3(0, 1.2f, 0);
    // Starts 2 m behind the chest. At 80 m/s the bullet covers 1.33 m a frame, so it arrives on
    // the second frame.
    const Vector3 muzzle = chest + Vector3(0, 0, -2);
    GameObject* bullet = Template::FromFile("templates/player_bullet.json")
                             ->Instantiate(scene, muzzle, Quaternion::identity());
    ASSERT_NE(bullet, nullptr) << (log.lines().empty() ? "" : log.lines()[0].text);
    bullet->GetComponent<Rigidbody>()->SetVelocity({0, 0, 80});
    punched.TakePlayerHit(10.0f, Dravik::HitKind::Punch, camera);
    GameObject* car = Template::FromFile("templates/car_sedan.json")
                          ->Instantiate(scene, {12, 0.8f, -24}, Quaternion::identity());
    ASSERT_NE(car, nullptr) << (log.lines().empty() ? "" : log.lines()[0].text);
    Rigidbody& body = *car->GetComponent<Rigidbody>();
    car->GetComponent<Dravik::VehicleParkingBrake>()->SetEnabled(false);  // rolls freely
    // The bullet's strike sounds from the body it hits.
    bool heardBodyHit = false;
    // Runs after each frame, because the sound's object may exist only briefly. The name is tested
    // first, as `source` is null for objects without an AudioSource. Once set, the flag stays set.
    auto listen = [&] {
        for (const auto& object : scene.objects()) {
            const auto* source = object->GetComponent<AudioSource>();
            heardBodyHit =
                heardBodyHit ||
                (object->name() == "One Shot" && source->clip->name().starts_with("Body Hit") &&
                 Vector3::Distance(object->transform().position(), chest) < 0.6f);
        }
    };
    Frames(1);
    listen();
    body.SetVelocity({0, 0, 10});
    float speedBefore = 0.0f;
    // The car has 14 m to go at about 10 m/s, some 1.4 s, so 120 frames are enough. The loop ends
    // as soon as the pedestrian is down.
    for (int frame = 0; frame < 120 && !struck.down(); ++frame) {
        // Read before the frame, so when the loop ends this holds the car's speed just before the
        // strike.
        speedBefore = body.velocity().magnitude();
        Frames(1);
        listen();
    }
    Frames(1);
    EXPECT_TRUE(heardBodyHit);
    EXPECT_TRUE(FallenAsRagdoll(shot));
    EXPECT_TRUE(FallenAsRagdoll(punched));
    EXPECT_TRUE(FallenAsRagdoll(struck));
    EXPECT_GT(body.velocity().magnitude(), 0.7f * speedBefore) << "a body is not a wall";
    // Rules out a car that had almost rolled to a stop, for which keeping 70 percent would mean
    // little.
    EXPECT_GT(speedBefore, 5.0f);

    Pedestrian& brushed = Walker({-12, 0, 10});
    brushed.walkSpeed = 0.0f;
    Frames(1);
    // Starts 1.5 m away and flies at 8 m/s, so it reaches the standing walker well within the
    // second that follows.
    GameObject& box = Object("Crate", brushed.transform().position() + Vector3(0, 1, -1.5f));
    box.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
    box.AddComponent<Rigidbody>().SetVelocity({0, 0, 8});  // light
    Seconds(1.0f);
    EXPECT_FALSE(brushed.down());

    Seconds(shot.lieDownFor);
    // The one that remains is the walker brushed by the crate.
    EXPECT_EQ(scene.FindObjectsOfType<Pedestrian>().size(), 1u) << "the fallen are removed";
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
}

// Four spawners left on for five minutes with every second pedestrian knocked down: the
// crowd stays within what lifetimes allow, and the fallen go.
TEST_F(PedestrianOnMeshTest, TheCrowdOfFourSpawnersStaysBounded) {
    std::shared_ptr<Template> npc = Template::FromFile("templates/pedestrian.json");
    for (const Vector3& at :
         {Vector3(-15, 0, -15), Vector3(15, 0, -15), Vector3(15, 0, 15), Vector3(-15, 0, 15)}) {
        GameObject& point = Object("SpawnPoint", at);
        NPCPath& spawner = point.AddComponent<NPCPath>();
        spawner.Waypoints.emplace_back(&point);
        spawner.NPC = npc;
    }
    // From the middle, the four spawners are equally far away, about 21 m each.
    camera->transform().SetPosition({0, 2, 0});
    // This walker is made only to read the template's lifetime, but it joins the crowd, which
    // accounts for the last + 1 in the bound.
    const float lifetime = npc->Instantiate(scene, {0, 0, -20}, Quaternion::identity())
                               ->GetComponent<Pedestrian>()
                               ->lifetime;
    size_t most = 0;
    int knocked = 0;
    for (int second = 0; second < 300; ++second) {
        Seconds(1.0f);
        const std::vector<Pedestrian*> crowd = scene.FindObjectsOfType<Pedestrian>();
        most = std::max(most, crowd.size());
        for (Pedestrian* walker : crowd) {
            // Walkers are looked at once a second and the age window is one second wide, so each
            // is met about once. The counter is raised only after the other conditions hold, and
            // its even values pick every second walker.
            if (!walker->down() && walker->age() > 5.0f && walker->age() < 6.0f &&
                ++knocked % 2 == 0) {
                walker->KnockDown({1, 0, 0});
            }
        }
    }
    // Shows that enough walkers reached the window; without them the bound on the crowd would
    // prove little.
    EXPECT_GT(knocked, 20);
    // A spawner can have lifetime / period walkers alive plus one just made. With a lifetime of 60
    // and a period of 10, for instance, that would be 4 x 7 + 1 = 29.
    EXPECT_LE(most, static_cast<size_t>(4 * (lifetime / NPCPath::kPeriod + 1) + 1));
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
}

}  // namespace
}  // namespace world_test
