/*
 * Checks colliders from two sides: the geometry they report themselves, as bounds, closest points
 * and world triangles, and the geometry the physics world holds, probed with raycasts. A table of
 * shapes covers the first part, each entry giving a pose, a factory and the results worked out by
 * hand. The other tests change a collider and cast a ray to see when the change arrives. Setters
 * and enabling act at once, while writes to fields, transforms and mesh vertices are checked after
 * a fixed step. No ground is created here, so a ray that misses the collider under test hits
 * nothing.
 */
#include "physics_fixture.h"

namespace engine::testing {
namespace {

// One shape at a pose, with the bounds it must report and probe points with their closest
// points on the shape.
struct ShapeCase {
    const char* name;
    // Runs after the object has its pose and scale. The lambdas spell out their return type
    // because a deduced one would be a value, not a reference to the component just added.
    std::function<Collider&(GameObject&)> make;
    Vector3 position;
    Vector3 eulerDegrees;
    Vector3 scale;
    Vector3 boundsCenter;
    Vector3 boundsSize;
    std::vector<std::pair<Vector3, Vector3>> probes;  // point -> closest point
};

std::shared_ptr<Mesh> Tetrahedron() {
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The winding makes every face normal, (b - a) x (c - a), point outwards: the first triangle,
    // 0 2 1, gives (0, 0, -1) for the face at z = 0.
    mesh->triangles = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    return mesh;
}

std::vector<ShapeCase> ShapeCases() {
    return {
        {"box offset and scaled",
         [](GameObject& o) -> Collider& {
             auto& box = o.AddComponent<BoxCollider>();
             box.SetSize({2, 1, 4});
             // The centre offset is in local space, so scale and position apply to it: (0, 1, 0)
             // becomes (1, 1, 0). The width doubles to 4, which puts the right face at x = 1 + 2 =
             // 3. The probe at the centre is inside and comes back unchanged.
             box.SetCenter({0, 1, 0});
             return box;
         },
         {1, 0, 0},
         {0, 0, 0},
         {2, 1, 1},
         {1, 1, 0},
         {4, 1, 4},
         {{{10, 1, 0}, {3, 1, 0}}, {{1, 1, 0}, {1, 1, 0}}, {{1, 5, 5}, {1, 1.5f, 2}}}},
        {"box turned 90 degrees about y",
         [](GameObject& o) -> Collider& {
             auto& box = o.AddComponent<BoxCollider>();
             // The quarter turn swaps the horizontal sizes: the 4 m length now lies along x and
             // the 2 m width along z.
             box.SetSize({2, 1, 4});
             return box;
         },
         {0, 0, 0},
         {0, 90, 0},
         {1, 1, 1},
         {0, 0, 0},
         {4, 1, 2},
         {{{5, 0, 0}, {2, 0, 0}}, {{0, 0, 5}, {0, 0, 1}}}},
        {"sphere scaled by its largest axis",
         [](GameObject& o) -> Collider& {
             auto& sphere = o.AddComponent<SphereCollider>();
             // A sphere stays round under uneven scale: the largest axis, 3, makes the radius 3
             // and the bounds 6 wide on every axis.
             sphere.SetRadius(1.0f);
             return sphere;
         },
         {0, 2, 0},
         {0, 0, 0},
         {1, 3, 2},
         {0, 2, 0},
         {6, 6, 6},
         {{{0, 12, 0}, {0, 5, 0}}, {{1, 2, 1}, {1, 2, 1}}}},
        {"capsule along x",
         [](GameObject& o) -> Collider& {
             auto& capsule = o.AddComponent<CapsuleCollider>();
             capsule.SetRadius(0.5f);
             // The height includes both caps, so the tips are at x = 1.5 and -1.5 and the straight
             // part is 2 m long.
             capsule.SetHeight(3.0f);
             capsule.SetDirection(0);
             return capsule;
         },
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {0, 0, 0},
         {3, 1, 1},
         {{{0, 5, 0}, {0, 0.5f, 0}}, {{5, 0, 0}, {1.5f, 0, 0}}, {{1, 0.2f, 0}, {1, 0.2f, 0}}}},
        {"capsule shorter than its diameter is a sphere",
         [](GameObject& o) -> Collider& {
             auto& capsule = o.AddComponent<CapsuleCollider>();
             // The radius keeps its default of 0.5. Its diameter of 1 exceeds the height, so the
             // bounds are 1 m on each axis, not 0.5 m along y.
             capsule.SetHeight(0.5f);
             return capsule;
         },
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {0, 0, 0},
         {1, 1, 1},
         {{{0, 3, 0}, {0, 0.5f, 0}}}},
        {"convex mesh",
         [](GameObject& o) -> Collider& {
             auto& mesh = o.AddComponent<MeshCollider>();
             // A convex mesh is solid, so the probe at (0.2, 0.2, 0.2) is inside and returned as
             // it is; the triangle mesh in the next case has no inside.
             mesh.SetConvex(true);
             mesh.SetMesh(Tetrahedron());
             return mesh;
         },
         {0, 0, 0},
         {0, 0, 0},
         {2, 2, 2},
         {1, 1, 1},
         {2, 2, 2},
         {{{0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f}}, {{-1, 0.5f, 0.5f}, {0, 0.5f, 0.5f}}}},
        {"triangle mesh never contains a point",
         [](GameObject& o) -> Collider& {
             auto& mesh = o.AddComponent<MeshCollider>();
             // The second probe lies within the tetrahedron yet is moved to the surface: the face
             // at x = 0 is 0.1 away, nearer than the slanted one at about 0.17.
             mesh.SetMesh(Tetrahedron());
             return mesh;
         },
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {0.5f, 0.5f, 0.5f},
         {1, 1, 1},
         {{{0.1f, 0.1f, -1}, {0.1f, 0.1f, 0}}, {{0.1f, 0.3f, 0.3f}, {0, 0.3f, 0.3f}}}},
    };
}

TEST_F(PhysicsTest, BoundsAndClosestPointPerShape) {
    for (const ShapeCase& c : ShapeCases()) {
        SCOPED_TRACE(c.name);
        GameObject& object = Object(c.name, c.position);
        // Pose and scale are set before the collider exists, so its bounds are right without a
        // fixed step.
        object.transform().SetEulerAngles(c.eulerDegrees);
        object.transform().SetLocalScale(c.scale);
        Collider& collider = c.make(object);
        const Bounds bounds = collider.bounds();
        EXPECT_TRUE(Near(bounds.center, c.boundsCenter));
        EXPECT_TRUE(Near(bounds.size(), c.boundsSize));
        for (const auto& [probe, closest] : c.probes) {
            EXPECT_TRUE(Near(collider.ClosestPoint(probe), closest, 2e-3f));
        }
    }
}

TEST_F(PhysicsTest, BoundsComeFromTheShapeNotFromBulletMargins) {
    BoxCollider& box = StaticBox("box", {0, 0, 0}, {1, 1, 1});
    // Bullet normally keeps a margin of 0.04 m around its shapes; the tight tolerance would expose
    // it if it leaked into the bounds.
    EXPECT_TRUE(Near(box.bounds().extents, {0.5f, 0.5f, 0.5f}, 1e-6f));
    // A thin box is no thicker than it was made.
    BoxCollider& sheet = StaticBox("sheet", {0, 0, 0}, {4, 0.01f, 4});
    EXPECT_TRUE(Near(sheet.bounds().size(), {4, 0.01f, 4}, 1e-6f));
    EXPECT_TRUE(Physics::Raycast({0, 1, 0}, Vector3::down()));
    RaycastHit hit;
    // At x = z = 1.5 the ray passes outside the unit box and can only hit the sheet, whose top is
    // half its thickness up, at 0.005.
    ASSERT_TRUE(Physics::Raycast({1.5f, 1, 1.5f}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 0.005f, 1e-3f);
}

TEST_F(PhysicsTest, SizeChangesReachTheWorldAtOnceAndThroughFields) {
    BoxCollider& box = StaticBox("box", {0, 0, 0}, {1, 1, 1});
    RaycastHit hit;
    box.SetSize({1, 4, 1});
    // No step in between: the setter itself has to update the world. The top is now at 2, so a ray
    // from 5 travels 3.
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    box.size = {1, 2, 1};  // a field write lands with the next fixed step
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    // One bad component rejects the whole vector, so size and centre keep all their previous
    // values.
    box.SetSize({kNaN, 1, 1});
    box.SetCenter({0, kInf, 0});
    EXPECT_TRUE(Near(box.size, {1, 2, 1}));
    EXPECT_TRUE(Near(box.center, Vector3::zero()));
}

TEST_F(PhysicsTest, ShapeSettersRefuseNonFiniteAndNegativeValues) {
    GameObject& object = Object("shapes", Vector3::zero());
    auto& sphere = object.AddComponent<SphereCollider>();
    auto& capsule = object.AddComponent<CapsuleCollider>();
    for (float bad : {kNaN, kInf, -kInf, -1.0f}) {
        sphere.SetRadius(bad);
        capsule.SetRadius(bad);
        capsule.SetHeight(bad);
        sphere.SetFriction(bad);
    }
    sphere.SetBounciness(kNaN);
    // Too large but finite, so it is clamped to 1, while the NaN before it is ignored.
    sphere.SetBounciness(3.0f);
    // The axes are numbered 0 to 2, so this is refused and the default, 1 for y, stays.
    capsule.SetDirection(3);
    EXPECT_FLOAT_EQ(sphere.radius, 0.5f);
    EXPECT_FLOAT_EQ(capsule.radius, 0.5f);
    EXPECT_FLOAT_EQ(capsule.height, 2.0f);
    EXPECT_EQ(capsule.direction, 1);
    EXPECT_FLOAT_EQ(sphere.friction, 0.6f);
    EXPECT_FLOAT_EQ(sphere.bounciness, 1.0f);
    EXPECT_TRUE(sphere.bounds().extents.IsFinite());
}

TEST_F(PhysicsTest, StaticColliderFollowsItsTransform) {
    BoxCollider& box = StaticBox("wall", {0, 0, 0}, {1, 1, 1});
    box.transform().SetPosition({5, 0, 0});
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 5, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, &box);
    // The old place must be empty too, or the move would have left a stale copy behind.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down()));
}

TEST_F(PhysicsTest, EnableSwitchAndInactiveObjectsLeaveTheWorld) {
    BoxCollider& box = StaticBox("box", {0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(box.inWorld());
    box.SetEnabled(false);
    EXPECT_FALSE(box.inWorld());
    // Cast without a step, so disabling must take the collider out of the world immediately.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down()));
    box.SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down()));
    box.gameObject().SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down()));
    // The component is still enabled here; its inactive object alone keeps it out of the count.
    EXPECT_EQ(world.colliderCount(), 0);
}

TEST_F(PhysicsTest, StaticCollidersAreListedWithWorldTriangles) {
    StaticBox("building", {10, 5, 0}, {4, 10, 4}, 3);
    auto& trigger = StaticBox("zone", {0, 0, 0}, {1, 1, 1});
    trigger.SetTrigger(true);
    // A collider carried by a dynamic body; like the trigger above, it must be missing from the
    // static list.
    DynamicSphere("ball", {0, 5, 0});
    std::vector<std::string> names;
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
    world.ForEachStaticCollider([&](Collider& collider) {
        names.push_back(collider.gameObject().name());
        collider.AppendWorldTriangles(vertices, indices);
    });
    EXPECT_THAT(names, ::testing::ElementsAre("building"));
    // Six faces of two triangles make 36 indices. The assertion also ends the test before the
    // first vertex is read if nothing was appended.
    ASSERT_EQ(indices.size(), 36u);
    // Starts as a point on the first vertex; starting from the origin would stretch the box beyond
    // the building.
    Bounds around(vertices.front(), Vector3::zero());
    for (const Vector3& v : vertices) {
        around.Encapsulate(v);
    }
    EXPECT_TRUE(Near(around.center, {10, 5, 0}));
    EXPECT_TRUE(Near(around.size(), {4, 10, 4}));
    // Every triangle faces outwards.
    for (size_t i = 0; i < indices.size(); i += 3) {
        const Vector3 a = vertices[indices[i]], b = vertices[indices[i + 1]],
                      c = vertices[indices[i + 2]];
        const Vector3 centroid = (a + b + c) / 3.0f;
        // For a convex shape, the direction from its centre, here (10, 5, 0), to a triangle's
        // centroid points outwards, so a positive dot product means the normal does as well.
        EXPECT_GT(Vector3::Dot(Vector3::Cross(b - a, c - a), centroid - Vector3(10, 5, 0)), 0.0f);
    }
}

TEST_F(PhysicsTest, MeshColliderRebuildsWhenItsMeshChanges) {
    auto plane = Mesh::Plane(10, 10);
    GameObject& object = Object("terrain", Vector3::zero());
    MeshCollider& collider = object.AddComponent<MeshCollider>();
    collider.SetMesh(plane);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 5, 1}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    // Edits the mesh the collider already shares, so no setter is called and the pointer stays the
    // same.
    for (Vector3& v : plane->vertices) {
        v.y += 2.0f;
    }
    // Announces the edit; the following step then rebuilds the shape. The ray starts at y = 5,
    // still above the raised surface at 2.
    plane->MarkChanged();
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({1, 5, 1}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-4f);
}

}  // namespace
}  // namespace engine::testing
