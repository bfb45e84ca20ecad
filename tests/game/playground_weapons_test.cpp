#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/render/camera.h"
#include "platform/render/mesh_filter.h"
#include "player/lifetime.h"
#include "player/shooting.h"
#include "tests/game/playground_fixture.h"
#include "world/pedestrian.h"

namespace player_test {
namespace {

using Dravik::Shooting::Shooting;

class PlaygroundWeaponsTest : public PlaygroundScene {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Load());
        Seconds(0.5f);
    }
    // Live objects by name, destroyed ones left out.
    std::map<std::string, int> Census() const {
        std::map<std::string, int> counts;
        for (const auto& object : scene.objects()) {
            if (!object->destroyed()) {
                ++counts[object->name()];
            }
        }
        return counts;
    }
};

TEST_F(PlaygroundWeaponsTest, EachGunFiresFromItsOwnPortWithItsOwnFlashAndShellsLeaveGently) {
    struct Gun {
        const char* entry;
        const char* gun;
        const char* other;
    };
    for (const Gun gun :
         {Gun{"PistolEntry", "Pistol", "Rifle"}, Gun{"RifleEntry", "Rifle", "Pistol"}}) {
        SCOPED_TRACE(gun.gun);
        TakeGun(gun.entry);
        const Transform& port = Named(gun.gun).transform().Find("Port")->transform();
        Press("ShootButton");
        std::map<const GameObject*, int> framesSeen;  // by shell; the last gun's left out
        for (const auto& object : scene.objects()) {
            if (object->name() == "Shell") {
                framesSeen[object.get()] = 100;
            }
        }
        const size_t earlier = framesSeen.size();
        float fastest = 0.0f;
        for (int frame = 0; frame < 60; ++frame) {
            LookAt({2, 1, 30});
            Seconds(kFrame);
            for (const auto& object : scene.objects()) {
                if (object->name() != "Shell" || object->destroyed()) {
                    continue;
                }
                const int frames = ++framesSeen[object.get()];
                if (frames == 1) {
                    EXPECT_LT(Vector3::Distance(object->transform().position(), port.position()),
                              0.3f);
                }
                // The speed it leaves at: after the push, before falling has added much.
                if (frames <= 3) {
                    fastest = std::max(fastest,
                                       object->GetComponent<Rigidbody>()->velocity().magnitude());
                }
            }
        }
        const size_t shells = framesSeen.size() - earlier;
        EXPECT_TRUE(Named(gun.gun).transform().Find("Flash")->gameObject().activeSelf());
        EXPECT_FALSE(Named(gun.other).transform().Find("Flash")->gameObject().activeSelf());
        Release("ShootButton");
        Seconds(0.2f);
        EXPECT_FALSE(Named(gun.gun).transform().Find("Flash")->gameObject().activeSelf());
        EXPECT_GE(shells, 5u);
        // A shell is thrown out at a few metres per second, not at the speed of a bullet.
        EXPECT_LT(fastest, 10.0f);
        EXPECT_GT(fastest, 0.2f);
    }
}

TEST_F(PlaygroundWeaponsTest, BulletHolesSitOnTheSurfaceTheyHit) {
    TakeGun("PistolEntry");
    Press("ShootButton");
    // Near and grazing ground shots, then the wall's face at x = -14.5.
    for (const Vector3 target : {Vector3(3, 0, 10), Vector3(3, 0, 20), Vector3(1, 0, 40),
                                 Vector3(0, 0, 70), Vector3(-14.5f, 1.5f, 25)}) {
        for (int frame = 0; frame < 30; ++frame) {
            LookAt(target);
            Seconds(kFrame);
        }
    }
    Release("ShootButton");
    Seconds(1.0f);
    int ground = 0, wall = 0;
    for (const auto& object : scene.objects()) {
        if (object->name() != "BulletHole" || object->destroyed()) {
            continue;
        }
        const Vector3 at = object->transform().position();
        if (at.y < 0.05f) {
            ++ground;
            EXPECT_NEAR(at.y, 0.0f, 0.005f) << at.x << ", " << at.z;
        } else {
            ++wall;
            EXPECT_NEAR(at.x, -14.5f, 0.005f) << at.y << ", " << at.z;
        }
    }
    EXPECT_GE(ground, 10);
    EXPECT_GE(wall, 2);
}

// Shots start at the camera, behind the player, and the camera looks over the player's head:
// every shot must pass the player by and land on the ground ahead, whichever way they face.
TEST_F(PlaygroundWeaponsTest, ShotsPassThePlayerWhoFiresThem) {
    TakeGun("PistolEntry");
    Transform& rig = Named("CameraFollow").transform();
    const Transform& player = Named("Player").transform();
    std::set<const GameObject*> seen;
    for (const float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
        SCOPED_TRACE(yaw);
        rig.SetRotation(Quaternion::Euler({8.0f, yaw, 0.0f}));
        Seconds(0.3f);
        Press("ShootButton");
        Seconds(kFrame);
        Release("ShootButton");
        Seconds(0.5f);
        int holes = 0;
        for (const auto& object : scene.objects()) {
            if (object->name() == "BulletHole" && !object->destroyed() &&
                seen.insert(object.get()).second) {
                ++holes;
                EXPECT_GT(Vector3::Distance(object->transform().position(), player.position()),
                          3.0f);
            }
        }
        EXPECT_EQ(holes, 1);
    }
}

TEST_F(PlaygroundWeaponsTest, TheCarDentsWhenItHitsTheWall) {
    GameObject& car = Named("Car");
    MeshFilter& body = *car.transform().Find("Body")->GetComponent<MeshFilter>();
    const std::vector<Vector3> before = body.sharedMesh->vertices;
    car.transform().SetPosition({-9, 0.75f, 25});
    car.GetComponent<Rigidbody>()->SetVelocity({-20, 0, 0});
    Seconds(1.0f);
    ASSERT_NE(body.mesh(), nullptr);
    const std::vector<Vector3>& after = body.mesh()->vertices;
    ASSERT_EQ(after.size(), before.size());
    float deepest = 0.0f;
    for (size_t i = 0; i < after.size(); ++i) {
        deepest = std::max(deepest, Vector3::Distance(after[i], before[i]));
    }
    EXPECT_GT(deepest, 0.02f);
}

TEST_F(PlaygroundWeaponsTest, BulletsOutliveTheirFlightToTheFarClipPlane) {
    const float farClip = Named("Main Camera").GetComponent<Camera>()->farClipPlane;
    const auto guns = scene.FindObjectsOfType<Shooting>(true);
    ASSERT_EQ(guns.size(), 2u);
    for (const Shooting* gun : guns) {
        ASSERT_TRUE(gun->Bullet);
        GameObject* bullet =
            gun->Bullet->Instantiate(scene, Vector3(0, 50, 0), Quaternion::identity());
        ASSERT_NE(bullet, nullptr);
        const Lifetime* lifetime = bullet->GetComponent<Lifetime>();
        ASSERT_NE(lifetime, nullptr);
        EXPECT_GE(lifetime->Seconds, farClip / gun->BulletForce) << gun->gameObject().name();
        scene.DestroyImmediate(*bullet);
    }
}

// The live objects of the walking pedestrians, who come and go by themselves.
size_t PedestrianObjects(const Scene& scene) {
    return static_cast<size_t>(
        std::count_if(scene.objects().begin(), scene.objects().end(), [](const auto& object) {
            return !object->destroyed() &&
                   object->transform().root().gameObject().template GetComponent<Pedestrian>();
        }));
}

// A seeded minute and a half of held fire into the sky, the ground and the wall: what the
// shots leave behind stays bounded, and shots into the sky are all gone 7 s later.
TEST_F(PlaygroundWeaponsTest, RepeatedFireKeepsTheLiveObjectsBounded) {
    const size_t baseline = scene.objects().size() - PedestrianObjects(scene);
    TakeGun("RifleEntry");
    Press("ShootButton");
    const Vector3 targets[] = {{2, 60, 40}, {3, 0, 20}, {-14.5f, 1.5f, 25}, {1, 0, 40}};
    std::map<std::string, int> most;
    size_t mostObjects = 0;
    for (int second = 0; second < 90; ++second) {
        const Vector3 target = targets[(second / 5) % 4];
        for (int frame = 0; frame < 60; ++frame) {
            LookAt(target);
            Seconds(kFrame);
        }
        for (const auto& [name, count] : Census()) {
            most[name] = std::max(most[name], count);
        }
        mostObjects = std::max(mostObjects, scene.objects().size() - PedestrianObjects(scene));
    }
    // 12 shots a second: bullets live 7 s, holes at most 64, shells and sounds 2 s.
    EXPECT_LE(most["Bullet"], 12 * 7 + 2);
    EXPECT_EQ(most["BulletHole"], 64);
    EXPECT_LE(most["Shell"], 12 * 2 + 2);
    EXPECT_LE(most["GunSound"], 12 * 2 + 2);
    EXPECT_LE(most["One Shot"], 12 / 2 + 2);  // impacts sound at most half a second
    EXPECT_LE(mostObjects, baseline + 12 * 7 + 64 + 2 * (12 * 2 + 2) + 8);
    std::printf("most live objects while firing: %zu (%zu before)\n", mostObjects, baseline);

    // Into the sky to the end, then let go: nothing a shot made is left after its lifetime.
    for (int frame = 0; frame < 120; ++frame) {
        LookAt(targets[0]);
        Seconds(kFrame);
    }
    Release("ShootButton");
    Seconds(7.1f);
    const std::map<std::string, int> after = Census();
    EXPECT_EQ(after.count("Bullet"), 0u);
    EXPECT_EQ(after.count("Shell"), 0u);
    EXPECT_EQ(after.count("GunSound"), 0u);
    EXPECT_EQ(after.count("One Shot"), 0u);
    Seconds(30.0f);
    EXPECT_EQ(Census().count("BulletHole"), 0u);
}

}  // namespace
}  // namespace player_test
