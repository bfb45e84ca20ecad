/*
 * Pins down what raycasts, linecasts, sphere casts and overlap tests return. QueryTest lines up
 * colliders along +z, and its tests send rays and spheres down that line with different masks,
 * trigger rules and lengths. The last two tests start from the bare PhysicsTest scene and build
 * their own objects. Lists of hits are expected in creation order unless sorted on request, and
 * input such as a NaN radius is expected to find nothing.
 */
#include "physics_fixture.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The disabled and inactive boxes stay on layer 0, so a mask of layer 0 selects just those two and
// must find nothing.
constexpr int kWall = 8, kTrigger = 9, kInside = 10, kMesh = 11;

// Along +z from the origin: a box around the origin, a disabled box, a box on an inactive
// object, a trigger, a quad seen from behind, a quad seen from the front and a wall.
class QueryTest : public PhysicsTest {
  protected:
    QueryTest() {
        StaticBox("inside", {0, 0, 0}, {1, 1, 1}, kInside);
        StaticBox("disabled", {0, 0, 2}, {1, 1, 1}).SetEnabled(false);
        StaticBox("inactive", {0, 0, 3}, {1, 1, 1}).gameObject().SetActive(false);
        StaticBox("trigger", {0, 0, 5}, {1, 1, 1}, kTrigger).SetTrigger(true);
        Quad("back", 6, 90);
        Quad("front", 8, -90);
        StaticBox("wall", {0, 0, 10}, {2, 2, 0.5f}, kWall);
    }
    // A plane mesh standing across the z axis; +90 about x faces it along +z.
    void Quad(const std::string& name, float z, float pitch) {
        GameObject& object = Object(name, {0, 0, z}, kMesh);
        object.transform().SetEulerAngles({pitch, 0, 0});
        object.AddComponent<MeshCollider>().SetMesh(Mesh::Plane(4, 4));
    }
    static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> names;
        for (const RaycastHit& hit : hits) {
            names.push_back(hit.collider->gameObject().name());
        }
        return names;
    }
};

// When closest is null, distance is not read. The list in all follows creation order, which for a
// ray along +z in this scene is also nearest first.
struct RayCase {
    const char* label;
    LayerMask mask;
    QueryTriggers triggers;
    float maxDistance;
    const char* closest;  // nullptr: no hit
    float distance;
    std::vector<std::string> all;
};

TEST_F(QueryTest, RaycastRules) {
    // Distances run to the near face: 5 - 0.5 = 4.5 for the trigger, 10 - 0.25 = 9.75 for the
    // wall. The limit of 7.5 falls between the quads at 6 and 8, so only the one turned away is in
    // reach. A ray of 4.0 ends before the trigger, and one of 9.0 before the wall.
    const RayCase cases[] = {
        {"everything",
         LayerMask::All(),
         QueryTriggers::Collide,
         kInf,
         "trigger",
         4.5f,
         {"trigger", "front", "wall"}},
        {"triggers ignored",
         LayerMask::All(),
         QueryTriggers::Ignore,
         kInf,
         "front",
         8.0f,
         {"front", "wall"}},
        {"wall layer only",
         LayerMask::Of(kWall),
         QueryTriggers::Collide,
         kInf,
         "wall",
         9.75f,
         {"wall"}},
        {"the box around the origin is never hit",
         LayerMask::Of(kInside),
         QueryTriggers::Collide,
         kInf,
         nullptr,
         0,
         {}},
        {"disabled and inactive colliders are skipped",
         LayerMask::Of(0),
         QueryTriggers::Collide,
         kInf,
         nullptr,
         0,
         {}},
        {"back faces are skipped",
         LayerMask::Of(kMesh),
         QueryTriggers::Collide,
         7.5f,
         nullptr,
         0,
         {}},
        {"short ray", LayerMask::All(), QueryTriggers::Collide, 4.0f, nullptr, 0, {}},
        {"mask and distance",
         LayerMask::Of(kWall) | LayerMask::Of(kTrigger),
         QueryTriggers::Collide,
         9.0f,
         "trigger",
         4.5f,
         {"trigger"}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.label);
        RaycastHit hit;
        const bool found = Physics::Raycast(Vector3::zero(), Vector3::forward(), hit, c.maxDistance,
                                            c.mask, c.triggers);
        // A mismatch ends the test here: with a hit found but closest null, the name comparison
        // below would read a null string.
        ASSERT_EQ(found, c.closest != nullptr);
        if (found) {
            EXPECT_EQ(hit.collider->gameObject().name(), c.closest);
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
            EXPECT_TRUE(Near(hit.point, {0, 0, c.distance}));
        }
        const auto all = Physics::RaycastAll(Vector3::zero(), Vector3::forward(), c.maxDistance,
                                             c.mask, c.triggers);
        EXPECT_THAT(Names(all), ElementsAreArray(c.all));
    }
}

TEST_F(QueryTest, RaycastHitDescribesTheSurface) {
    RaycastHit hit;
    // The direction need not be of unit length. The wall has no body, so the hit carries the
    // collider's own transform, and a box has no triangle to report, hence -1.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 7}, hit, kInf, LayerMask::Of(kWall)));
    EXPECT_TRUE(Near(hit.normal, Vector3::back()));
    EXPECT_EQ(hit.transform, &hit.collider->transform());
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.triangleIndex, -1);
    ASSERT_TRUE(
        Physics::Raycast({0.5f, 0.3f, 0}, Vector3::forward(), hit, kInf, LayerMask::Of(kMesh)));
    EXPECT_TRUE(Near(hit.normal, Vector3::back()));
    EXPECT_GE(hit.triangleIndex, 0);
    // Zero or non-finite directions and distances find nothing.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::zero()));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {kNaN, 0, 1}));
    // NaN is refused as a distance, while infinity is a valid one, as the calls above show. In the
    // origin, as on the next line, infinity finds nothing.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward(), kNaN));
    EXPECT_FALSE(Physics::Raycast({0, 0, kInf}, Vector3::forward()));
}

TEST_F(QueryTest, RaycastOnABodyReportsTheBodyTransform) {
    // At y = 5 the car is clear of the fixture's line, where the quads reach up to y = 2. The
    // collider sits on the child and the body on the root, so the hit's collider and transform
    // belong to different objects.
    GameObject& root = Object("car", {0, 5, 10});
    GameObject& door = Object("door", {0, 5, 10}, 0, &root.transform());
    door.AddComponent<BoxCollider>();
    Rigidbody& body = root.AddComponent<Rigidbody>();
    body.SetKinematic(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider, door.GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody, &body);
    EXPECT_EQ(hit.transform, &root.transform());
}

TEST_F(QueryTest, AllHitsGiveOneHitPerColliderAndSortOnRequest) {
    // The ray runs along the quads' diagonal edge: two triangles, one hit.
    auto hits = Physics::RaycastAll({0, 0, 0}, Vector3::forward(), kInf, LayerMask::Of(kMesh));
    ASSERT_THAT(Names(hits), ElementsAre("front"));
    // From z = 20 it is 9.75 to the wall, 14 to the back quad, 14.5 to the trigger and 19.5 to the
    // first box, which is hit now that the ray starts outside it. Creation order is the exact
    // reverse, so the sort below has to turn the whole list round.
    hits = Physics::RaycastAll({0, 0, 20}, Vector3::back(), kInf, LayerMask::All());
    // From the far side the back quad faces the ray and the front quad does not.
    EXPECT_THAT(Names(hits), ElementsAre("inside", "trigger", "back", "wall"));
    Physics::SortByDistance(hits);
    EXPECT_THAT(Names(hits), ElementsAre("wall", "back", "trigger", "inside"));
}

TEST_F(QueryTest, BufferedRaycastTruncatesInCreationOrder) {
    RaycastHit buffer[2];
    // The result counts hits stored, not hits found: three colliders lie on this ray, and the wall
    // is dropped.
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, Vector3::forward(), buffer, 2), 2);
    EXPECT_EQ(buffer[0].collider->gameObject().name(), "trigger");
    EXPECT_EQ(buffer[1].collider->gameObject().name(), "front");
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, Vector3::forward(), buffer, 0), 0);
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, Vector3::forward(), nullptr, 5), 0);
    RaycastHit one[1];
    // An ignored trigger takes up no slot, so the single entry goes to the front quad.
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, Vector3::forward(), one, 1, kInf,
                                       LayerMask::All(), QueryTriggers::Ignore),
              1);
    EXPECT_EQ(one[0].collider->gameObject().name(), "front");
}

TEST_F(QueryTest, LinecastStopsAtItsEnd) {
    RaycastHit hit;
    EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 9}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "trigger");
    // With the trigger ignored, the quad at 6 shows its back and the one at 8 lies past the end.
    // The next linecast reaches 9.8, just beyond the wall's face at 9.75.
    EXPECT_FALSE(
        Physics::Linecast({0, 0, 0}, {0, 0, 7.5f}, LayerMask::All(), QueryTriggers::Ignore));
    EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 9.8f}, LayerMask::Of(kWall)));
}

TEST_F(QueryTest, SphereCastReportsStartOverlapsOnlyAmongAllHits) {
    RaycastHit hit;
    // The sphere starts out overlapping the box round the origin, which the single cast leaves
    // out. It travels 4.0, the trigger's face at 4.5 less the radius, while the hit point lies on
    // that face.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "trigger");
    EXPECT_NEAR(hit.distance, 4.0f, 1e-2f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-2f);

    const auto all = Physics::SphereCastAll({0, 0, 0}, 0.5f, Vector3::forward());
    EXPECT_THAT(Names(all), ElementsAre("inside", "trigger", "front", "wall"));
    // A collider overlapped at the start is listed with distance 0, point zero and a normal
    // against the cast. The wall is touched at 9.75 - 0.5 = 9.25, so the limit of 9.0 further down
    // leaves it out.
    EXPECT_FLOAT_EQ(all[0].distance, 0.0f);
    EXPECT_TRUE(Near(all[0].point, Vector3::zero(), 0.0f));
    EXPECT_TRUE(Near(all[0].normal, Vector3::back()));
    EXPECT_NEAR(all[3].distance, 9.25f, 1e-2f);

    const auto ignoring = Physics::SphereCastAll({0, 0, 0}, 0.5f, Vector3::forward(), 9.0f,
                                                 LayerMask::All(), QueryTriggers::Ignore);
    EXPECT_THAT(Names(ignoring), ElementsAre("inside", "front"));
}

TEST_F(QueryTest, BufferedSphereCastTruncates) {
    RaycastHit buffer[2];
    EXPECT_EQ(Physics::SphereCastNonAlloc({0, 0, 0}, 0.5f, Vector3::forward(), buffer, 2), 2);
    EXPECT_EQ(buffer[0].collider->gameObject().name(), "inside");
    EXPECT_EQ(buffer[1].collider->gameObject().name(), "trigger");
    EXPECT_EQ(Physics::SphereCastNonAlloc({0, 0, 0}, kNaN, Vector3::forward(), buffer, 2), 0);
}

TEST_F(PhysicsTest, OverlapSphereFillsTheBufferInCreationOrder) {
    std::vector<Collider*> made;
    for (int i = 0; i < 8; ++i) {
        const float angle = static_cast<float>(i) * 45.0f * Mathf::Deg2Rad;
        // Spheres of radius 0.5 on a circle of radius 3 reach in to 2.5, so a query of 2.6 touches
        // all eight and one of 2.4 none. Odd ones are on layer 8 and even ones on 9; as sphere 3
        // becomes a trigger, layer 8 without triggers leaves 1, 5 and 7.
        GameObject& object = Object("s" + std::to_string(i),
                                    {3 * std::sin(angle), 0, 3 * std::cos(angle)}, i % 2 ? 8 : 9);
        made.push_back(&object.AddComponent<SphereCollider>());
    }
    made[3]->SetTrigger(true);
    StaticBox("far", {50, 0, 0}, {1, 1, 1});

    Collider* buffer[4];
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3::zero(), 2.6f, buffer, 4), 4);
    EXPECT_THAT(std::vector<Collider*>(buffer, buffer + 4),
                ElementsAre(made[0], made[1], made[2], made[3]));
    EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3::zero(), 2.6f, buffer, 4, LayerMask::Of(8),
                                             QueryTriggers::Ignore),
              3);
    EXPECT_THAT(std::vector<Collider*>(buffer, buffer + 3), ElementsAre(made[1], made[5], made[7]));
    EXPECT_EQ(Physics::OverlapSphere(Vector3::zero(), 2.6f).size(), 8u);
    EXPECT_TRUE(Physics::OverlapSphere(Vector3::zero(), 2.4f).empty());
    // Touches sphere 2 at (3, 0, 0), which is on layer 9, so the same check on layer 8 finds
    // nothing.
    EXPECT_TRUE(Physics::CheckSphere({3, 0, 0.5f}, 0.1f));
    EXPECT_FALSE(Physics::CheckSphere({3, 0, 0.5f}, 0.1f, LayerMask::Of(8)));
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, 1.0f));
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, kNaN));
}

TEST_F(PhysicsTest, OverlapSphereFindsBodiesAndSkipsDisabledColliders) {
    Rigidbody& ball = DynamicSphere("ball", {0, 5, 0});
    BoxCollider& box = StaticBox("box", {1, 5, 0}, {0.5f, 0.5f, 0.5f});
    Collider* buffer[4];
    // No step has run, so the ball is still at y = 5. The query spans x from -0.1 to 1.1 and
    // reaches both the ball and the box, whose near face is at 0.75.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0.5f, 5, 0}, 0.6f, buffer, 4), 2);
    EXPECT_EQ(buffer[0], ball.GetComponent<Collider>());
    box.SetEnabled(false);
    // Disabling counts at once, with no step in between.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0.5f, 5, 0}, 0.6f, buffer, 4), 1);
}

}  // namespace
}  // namespace engine::testing
