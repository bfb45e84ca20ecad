/*
 * Places mesh vertices at known points, applies an impact and compares where the vertices end up.
 * Impacts arrive as a point with a force, as a hand-made collision or from a real physics hit, and
 * all of them dent the filter's own mesh. Settings that are read at start, such as the range, must
 * be written before the first frame, because that frame collects the filters and stores the
 * squared range. The expected positions follow from a push that fades with the squared distance
 * from the impact.
 */
#include "tests/support/readable_param_name.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace vehicles_test {
namespace {

std::shared_ptr<Mesh> PointsMesh(const std::vector<Vector3>& points) {
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = points;
    mesh->RecalculateBounds();
    return mesh;
}

// Holds a vehicle with a mesh filter and a damage component at their defaults: range 0.5, a full
// move of 1 and a push straight away from the impact. The filter has no mesh until a test assigns
// one.
class DamageTest : public VehicleTest {
  protected:
    DamageTest() {
        vehicle = &Object("Vehicle");
        filter = &vehicle->AddComponent<MeshFilter>();
        damage = &vehicle->AddComponent<Damage>();
    }
    // Starts the component with the filter holding these vertices.
    void Start(const std::vector<Vector3>& points) {
        // The mesh has to be in place before the frame runs, since that frame is the component's
        // start.
        filter->sharedMesh = PointsMesh(points);
        Frames(1);
    }
    // Reads the filter's own mesh, where the dents go, and not sharedMesh, which stays as it was
    // assigned.
    const std::vector<Vector3>& Vertices() { return filter->mesh()->vertices; }

    GameObject* vehicle = nullptr;
    MeshFilter* filter = nullptr;
    Damage* damage = nullptr;
};

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected) {
    // The tolerance is a distance, so it covers rounding on all three axes together. A NaN
    // distance fails the comparison and is reported as a mismatch.
    if ((actual - expected).magnitude() <= 1e-4f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

TEST_F(DamageTest, OnlyVerticesStrictlyInsideTheRangeMove) {
    // Range 0.5 around (1, 0, 0): 0.2 away moves, exactly 0.5 and beyond stay.
    Start({{1.2f, 0, 0}, {1.5f, 0, 0}, {1, 0.5f, 0}, {2, 0, 0}, {-1.2f, 0, 0}});
    // The first vertex is 0.2 away, so its falloff is 1 - 0.04 / 0.25 = 0.84 and it lands at x =
    // 2.04.
    damage->OnMeshForce(Vector3(1, 0, 0), 1.0f);
    const std::vector<Vector3>& v = Vertices();
    // Away from the impact by force x (1 - 0.04 / 0.25) x maxMoveDelta.
    EXPECT_TRUE(Near(v[0], {1.2f + 0.84f, 0, 0}));
    EXPECT_TRUE(Near(v[1], {1.5f, 0, 0})) << "on the boundary";
    EXPECT_TRUE(Near(v[2], {1, 0.5f, 0})) << "on the boundary";
    EXPECT_TRUE(Near(v[3], {2, 0, 0}));
    EXPECT_TRUE(Near(v[4], {-1.2f, 0, 0}));
}

struct DirectionCase {
    // 0 pushes the vertex away from the impact point, and 1 pushes it horizontally towards the
    // object's centre.
    float manipulator;
    float force;
    Vector3 expected;  // where the vertex at (1.2, 0.1, 0) ends up after a hit at (1, 0, 0)
};

void PrintTo(const DirectionCase& c, std::ostream* os) {
    *os << "manipulator " << c.manipulator << " force " << c.force;
}

class DentDirectionTest : public DamageTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(DentDirectionTest, BlendsAwayFromImpactAndTowardsCentre) {
    const DirectionCase& c = GetParam();
    damage->impactDirManipulator = c.manipulator;
    damage->maxMoveDelta = 0.5f;
    Start({{1.2f, 0.1f, 0}});
    // The vertex is offset by (0.2, 0.1), so its squared distance is 0.05 and the falloff is 1 -
    // 0.05 / 0.25 = 0.8. At force 1 it moves 0.4, for example from x = 1.2 to 0.8 when pushed
    // towards the centre.
    damage->OnMeshForce(Vector3(1, 0, 0), c.force);
    EXPECT_TRUE(Near(Vertices()[0], c.expected));
}

// q = 0.05, falloff 0.8: delta = force x 0.8 x 0.5.
INSTANTIATE_TEST_SUITE_P(
    Directions, DentDirectionTest,
    ::testing::Values(
        // Along the line from the impact point through the vertex.
        DirectionCase{0.0f, 1.0f,
                      Vector3(1.2f, 0.1f, 0) + Vector3(0.2f, 0.1f, 0).normalized() * 0.4f},
        // Horizontally towards the object's centre at the origin.
        DirectionCase{1.0f, 1.0f, {0.8f, 0.1f, 0}}, DirectionCase{1.0f, 0.5f, {1.0f, 0.1f, 0}},
        DirectionCase{1.0f, 3.0f, {0.8f, 0.1f, 0}},  // force clamped to 1
        DirectionCase{1.0f, 0.0f, {1.2f, 0.1f, 0}},  // no force, no dent
        DirectionCase{1.0f, -2.0f, {1.2f, 0.1f, 0}}),
    testsupport::ReadableParamName());  // clamped to 0

TEST_F(DamageTest, UsesTheObjectsRotationAndOwnScale) {
    // Turned 90 degrees right: local +x points along world -z. Scale 2 doubles the vertex.
    vehicle->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    vehicle->transform().SetLocalScale({2, 2, 2});
    Start({{0.3f, 0, 0}});
    // The impact is given in world space while the vertices are stored in local space, so the
    // distance has to be measured after rotation and scale have been applied to the vertex.
    damage->OnMeshForce(Vector3(0, 0, -0.4f), 1.0f);
    // World vertex (0, 0, -0.6), 0.2 beyond the impact: pushed 0.84 further along world -z,
    // which is local +x (the local offset is not divided by the scale).
    EXPECT_TRUE(Near(Vertices()[0], {0.3f + 0.84f, 0, 0}));
}

TEST_F(DamageTest, RangeIsTakenAtStartAndDentsAccumulate) {
    Start({{1.2f, 0, 0}});
    EXPECT_FLOAT_EQ(damage->sqrDemRange, 0.25f);
    // Must have no effect, because the squared range was already stored in the first frame.
    damage->demolutionRange = 10.0f;
    // The fourth component carries the force, so the move is 0.5 x 0.84 = 0.42.
    damage->OnMeshForce(Vector4(1.0f, 0, 0, 0.5f));
    EXPECT_TRUE(Near(Vertices()[0], {1.2f + 0.42f, 0, 0}));
    // 0.62 squared is 0.3844, which is above the stored 0.25. With the new range of 10 the vertex
    // would have moved again.
    damage->OnMeshForce(Vector4(1.0f, 0, 0, 0.5f));
    EXPECT_TRUE(Near(Vertices()[0], {1.62f, 0, 0})) << "now 0.62 away: outside the start range";
}

TEST_F(DamageTest, DentsOnlyItsOwnCopyOfASharedMesh) {
    auto shared = PointsMesh({{1.2f, 0, 0}});
    GameObject& other = Object("OtherCar");
    MeshFilter& otherFilter = other.AddComponent<MeshFilter>();
    otherFilter.sharedMesh = shared;
    // Both filters now point at one mesh object, so a dent written straight into it would show on
    // the other car too.
    filter->sharedMesh = shared;
    Frames(1);
    damage->OnMeshForce(Vector3(1, 0, 0), 1.0f);
    EXPECT_TRUE(Near(Vertices()[0], {2.04f, 0, 0}));
    EXPECT_TRUE(Near(otherFilter.sharedMesh->vertices[0], {1.2f, 0, 0}));
    EXPECT_TRUE(Near(filter->mesh()->bounds().max(), {2.04f, 0, 0})) << "bounds follow";
}

TEST_F(DamageTest, ChoosesTheListOrElseEveryActiveFilterBelow) {
    GameObject& door = Object("Door", &vehicle->transform());
    MeshFilter& doorFilter = door.AddComponent<MeshFilter>();
    doorFilter.sharedMesh = PointsMesh({{1.2f, 0, 0}});
    GameObject& hidden = Object("Hidden", &vehicle->transform(), {}, false);
    hidden.AddComponent<MeshFilter>().sharedMesh = PointsMesh({{1.2f, 0, 0}});
    Start({{1.2f, 0, 0}});
    // The two are the vehicle's own filter and the door's; the one on the inactive child is left
    // out.
    EXPECT_EQ(damage->meshfilters.size(), 2u);

    GameObject& listed = Object("Listed");
    Damage& picky = listed.AddComponent<Damage>();
    // This object has no filter of its own and the door is not below it, so the door's filter can
    // only come from the list.
    picky.optionalMeshList = {Handle<MeshFilter>(&doorFilter)};
    Frames(1);
    ASSERT_EQ(picky.meshfilters.size(), 1u);
    EXPECT_EQ(picky.meshfilters[0].get(), &doorFilter);
}

// The force a contact gives: |relative velocity, y x 0.1| x (n . u) / 50.
struct ImpactCase {
    Vector3 relativeVelocity;
    Vector3 normal;
    // The force after clamping to the range 0 to 1.
    float expectedForce;
};

void PrintTo(const ImpactCase& c, std::ostream* os) {
    *os << "velocity " << c.relativeVelocity.x << " " << c.relativeVelocity.y << " normal "
        << c.normal.x << " " << c.normal.y;
}

class ImpactTest : public DamageTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(ImpactTest, ContactBeginBecomesAForce) {
    const ImpactCase& c = GetParam();
    damage->impactDirManipulator = 1.0f;
    // One vertex at the contact point (2, 0, 0): it moves towards the centre by the force.
    Start({{2, 0, 0}});
    Collision collision;
    collision.relativeVelocity = c.relativeVelocity;
    ContactPoint contact;
    contact.point = {2, 0, 0};
    contact.normal = c.normal;
    collision.contacts.push_back(contact);
    // The vertex sits exactly on the contact point, so its falloff is 1 and it moves by the force
    // itself. A force of 0.5 takes it from x = 2 to 1.5.
    damage->OnCollisionBegin(collision);
    EXPECT_TRUE(Near(Vertices()[0], {2.0f - c.expectedForce, 0, 0}));
}

// Here u points from the contact at (2, 0, 0) towards the centre, not along the velocity. The
// vertical case shows this: (0, -100, 0) shrinks to a speed of 10, n . u is 1 and the force is 10
// / 50 = 0.2. A speed of 80 would give 1.6 and is clamped to 1.
INSTANTIATE_TEST_SUITE_P(
    Impacts, ImpactTest,
    ::testing::Values(ImpactCase{{-25, 0, 0}, {-1, 0, 0}, 0.5f},
                      ImpactCase{{-50, 0, 0}, {-1, 0, 0}, 1.0f},
                      ImpactCase{{-80, 0, 0}, {-1, 0, 0}, 1.0f},
                      ImpactCase{{0, -100, 0}, {-1, 0, 0}, 0.2f},  // vertical counts a tenth
                      ImpactCase{{-25, 0, 0}, {0, 1, 0}, 0.0f},    // glancing: n . u = 0
                      ImpactCase{{-25, 0, 0}, {1, 0, 0}, 0.0f}),
    testsupport::ReadableParamName());  // facing away: clamped

TEST_F(DamageTest, NonFiniteRequestsAndImpactsDentNothing) {
    Start({{1.2f, 0, 0}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    damage->OnMeshForce(Vector3(1, 0, 0), nan);
    // An infinite force is dropped altogether, unlike a large finite one such as 3, which is
    // clamped to 1 and still dents.
    damage->OnMeshForce(Vector3(1, 0, 0), inf);
    damage->OnMeshForce(Vector3(nan, 0, 0), 1.0f);
    damage->OnMeshForce(Vector4(1, inf, 0, 1));
    Collision collision;
    collision.relativeVelocity = {nan, 0, 0};
    ContactPoint contact;
    contact.point = {1, 0, 0};
    contact.normal = {-1, 0, 0};
    collision.contacts.push_back(contact);
    damage->OnCollisionBegin(collision);
    EXPECT_TRUE(Near(Vertices()[0], {1.2f, 0, 0}));
    // Shows that the rejected input left no lasting state behind: the usual 0.84 push still
    // applies in full.
    damage->OnMeshForce(Vector3(1, 0, 0), 1.0f);
    EXPECT_TRUE(Near(Vertices()[0], {2.04f, 0, 0})) << "still dents afterwards";
}

TEST_F(DamageTest, ContactWithoutPointsLeavesTheMesh) {
    Start({{2, 0, 0}});
    const uint64_t version = filter->mesh()->version();
    Collision collision;
    // At this speed a contact point could give a force of up to 40 / 50 = 0.8, so the empty
    // contact list is what prevents the dent.
    collision.relativeVelocity = {-40, 0, 0};
    damage->OnCollisionBegin(collision);
    EXPECT_TRUE(Near(Vertices()[0], {2, 0, 0}));
    // The unchanged version shows that the mesh was not even rewritten with equal values.
    EXPECT_EQ(filter->mesh()->version(), version);
}

TEST_F(DamageTest, RealImpactDentsNearTheContactOnly) {
    Rigidbody& body = vehicle->AddComponent<Rigidbody>();
    body.SetMass(1200.0f);
    body.SetUseGravity(false);
    vehicle->AddComponent<BoxCollider>().SetSize({1.8f, 1.0f, 4.0f});
    // Set before the first frame, which runs inside the Seconds call further down. From a contact
    // near (0.9, 0, 1.7) a range of 1 reaches the front right corners about 0.58 away, but not the
    // left side 1.8 away or the rear.
    damage->demolutionRange = 1.0f;
    std::shared_ptr<Mesh> shell = Mesh::Cube(1.0f);
    // Stretches the cube to the collider's size, so that physical contacts fall on the visible
    // shell.
    for (Vector3& v : shell->vertices) {
        v = Vector3::Scale(v, {1.8f, 1.0f, 4.0f});
    }
    // Copied before the impact, so that each vertex can later be compared with its old position by
    // index.
    const std::vector<Vector3> before = shell->vertices;
    filter->sharedMesh = shell;

    GameObject& rock = Object("Rock", nullptr, {3, 0, 1.7f});
    rock.AddComponent<SphereCollider>().SetRadius(0.3f);
    Rigidbody& rockBody = rock.AddComponent<Rigidbody>();
    rockBody.SetMass(300.0f);
    rockBody.SetUseGravity(false);
    // The rock's near side starts at x = 2.7 and the car's side is at 0.9. It covers those 1.8
    // units in about 0.15 s, well within the half second simulated.
    rockBody.SetVelocity({-12, 0, 0});
    Seconds(0.5f);

    const std::vector<Vector3>& after = Vertices();
    int moved = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i]) {
            ++moved;
            EXPECT_GT(before[i].x, 0.0f) << "only the struck side";
            EXPECT_GT(before[i].z, 1.0f) << "only near the front corner";
        }
    }
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, static_cast<int>(after.size()) / 2);
}

}  // namespace
}  // namespace vehicles_test
