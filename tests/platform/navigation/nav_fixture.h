#pragma once
#include <gtest/gtest.h>
#include <limits>

#include "platform/core/core.h"
#include "platform/navigation/navigation.h"

namespace engine::testing {

inline constexpr int kAll = NavMeshAreas::kAllAreas;
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// The test level, y up, floor top at y = 0:
// - a 40 x 40 m floor centred on the origin;
// - a 3 m wall along x = 0 (x in [-0.5, 0.5]) from z = -20 to 12 and from 16 to 20, so the
//   only way across is the gap at z in [12, 16];
// - an island, 10 x 10 m around (35, 0, 0), not connected to the floor;
// - a raised box, 2 x 4 x 2 m at (-10, 0, -10), whose top is not walkable;
// - a walkable patch 0.8 x 0.8 m, 1 m high, at (10, 0, -10): narrower than two agent radii.
struct Level {
    static constexpr float kWallEdge = 1.0f;    // mesh edge beside the wall: 0.5 + radius
    static constexpr float kFloorEdge = 19.5f;  // mesh edge of the floor: 20 - radius
    // Baked edges lie within about half a voxel (0.2 m) of where the geometry puts them.
    static constexpr float kEdgeTolerance = 0.15f;
    static const Vector3 kRaisedBoxTop;
    static const Vector3 kPatchTop;

    static NavMeshGeometry Geometry() {
        NavMeshGeometry g;
        g.AddBox({0, -0.5f, 0}, Quaternion::identity(), {40, 1, 40});
        g.AddBox({0, 1.5f, -4}, Quaternion::identity(), {1, 3, 32});
        g.AddBox({0, 1.5f, 18}, Quaternion::identity(), {1, 3, 4});
        g.AddBox({35, -0.5f, 0}, Quaternion::identity(), {10, 1, 10});
        g.AddBox({-10, 2, -10}, Quaternion::identity(), {2, 4, 2}, 0, false);
        g.AddBox({10, 0.5f, -10}, Quaternion::identity(), {0.8f, 1, 0.8f});
        return g;
    }
};
inline const Vector3 Level::kRaisedBoxTop{-10, 4, -10};
inline const Vector3 Level::kPatchTop{10, 1, -10};

// A scene with a NavMeshWorld baked from the level.
class NavTest : public ::testing::Test {
  protected:
    NavTest() : world(scene.AddSystem<NavMeshWorld>()) {
        TimeState::Get().Reset();
        Random::Seed(1234);
        Log::SetStderrEnabled(false);
        world.bakeOnSceneLoad = false;
        EXPECT_TRUE(world.Bake(Level::Geometry()));
    }
    ~NavTest() override { Log::SetStderrEnabled(true); }

    // Horizontal distance.
    static float Flat(const Vector3& a, const Vector3& b) {
        return Vector3(a.x - b.x, 0, a.z - b.z).magnitude();
    }
    bool OnMesh(const Vector3& p, float tolerance = 0.05f) const {
        NavMeshHit hit;
        return world.SamplePosition(p, hit, tolerance, NavMeshAreas::kAllAreas);
    }

    Scene scene;
    NavMeshWorld& world;
};

}  // namespace engine::testing
