/*
 * Checks generated meshes by their geometry alone, and the setters of cameras, lights, materials
 * and lines by the state they leave behind. The mesh and material tests need no OpenGL context;
 * the setter test uses the render fixture because it ends by drawing a frame.
 */
#include <limits>

#include "platform/render/line_renderer.h"
#include "platform/render/mesh_shapes.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

// Every triangle faces away from the centre of the shape (the meshes are convex).
void ExpectOutwardFaces(const Mesh& mesh) {
    const Vector3 centre = mesh.bounds().center;
    // Written as i + 2 < size, the bound cannot wrap below zero for an empty mesh, which passes
    // with nothing checked.
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        const Vector3 a = mesh.vertices[mesh.triangles[i]];
        const Vector3 b = mesh.vertices[mesh.triangles[i + 1]];
        const Vector3 c = mesh.vertices[mesh.triangles[i + 2]];
        // The cross product's direction follows the winding order. Its dot product with the way
        // from the centre to the triangle's middle is positive only for a face that points out; a
        // triangle without area gives 0 and fails too.
        const Vector3 facing = Vector3::Cross(b - a, c - a);
        EXPECT_GT(Vector3::Dot(facing, (a + b + c) / 3 - centre), 0) << "triangle " << i / 3;
    }
}

TEST(MeshShapes, CylinderIsClosedAndFacesOut) {
    const auto cylinder = MeshShapes::Cylinder(0.5f, 2, 12);
    // A radius of 0.5 makes the cylinder 1 wide in x and z.
    EXPECT_EQ(cylinder->bounds().size(), Vector3(1, 2, 1));
    ExpectOutwardFaces(*cylinder);
    EXPECT_EQ(cylinder->triangles.size(), 12u * 3 * 4);  // side pairs and two caps
    EXPECT_EQ(cylinder->normals.size(), cylinder->vertices.size());
    ExpectOutwardFaces(*Mesh::Cube());
}

TEST(MeshShapes, MergePlacesEachPartAndKeepsItsTriangles) {
    const auto cube = Mesh::Cube();
    const auto merged = MeshShapes::Merge(
        {{cube.get(), Matrix4x4::TRS({-2, 0, 0}, Quaternion::identity(), Vector3::one())},
         {cube.get(), Matrix4x4::TRS({2, 0, 0}, Quaternion::Euler(0, 90, 0), Vector3::one())},
         {nullptr, Matrix4x4::identity()}});
    // The null third part is expected to add nothing, hence twice the cube's counts and not a
    // failure.
    EXPECT_EQ(merged->vertices.size(), 2 * cube->vertices.size());
    EXPECT_EQ(merged->triangles.size(), 2 * cube->triangles.size());
    // Cubes centred at x = -2 and x = 2 reach from -2.5 to 2.5, so 5 wide; a quarter turn about y
    // leaves the second one's box as it was.
    EXPECT_EQ(merged->bounds().size(), Vector3(5, 1, 1));
    // The second part's indices must be shifted by the first part's vertex count, or its triangles
    // would point into the first cube.
    EXPECT_EQ(merged->triangles.back(), cube->triangles.back() + cube->vertices.size());
    // The turned part's first face (-z) now faces -x.
    EXPECT_EQ(merged->normals[cube->vertices.size()], Vector3(-1, 0, 0));
}

TEST_F(RenderTest, SettersRefuseNonFiniteValuesAndKeepTheirState) {
    LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Light& light = *scene->Find("Sun")->GetComponent<Light>();
    Material material;
    material.SetColor("_EmissionColor", Color::red());
    material.SetFloat("_Glow", 2);
    LineRenderer& line = scene->CreateObject("Line").AddComponent<LineRenderer>();
    line.SetPositions({{0, 0, 0}, {1, 1, 1}});
    // Ten setters are refused for each of three values, which makes 30 warnings; the five refused
    // calls after the loop bring the count to the 35 expected below.
    for (float bad : {nan, inf, -inf}) {
        camera->SetFieldOfView(bad);
        camera->SetFarClipPlane(bad);
        camera->SetNearClipPlane(bad);
        light.SetIntensity(bad);
        material.SetColor("_EmissionColor", Color(bad, 0, 0));
        material.SetFloat("_Glow", bad);
        material.SetMainTextureOffset({bad, 0});
        material.SetMainTextureScale({1, bad});
        line.SetPosition(1, {bad, 0, 0});
        line.SetPositions({{0, bad, 0}});
    }
    camera->SetFieldOfView(0);
    camera->SetFieldOfView(180);
    camera->SetFarClipPlane(0.1f);  // nearer than the near plane
    light.SetIntensity(-1);
    // The line has two points, so index 5 is refused and does not lengthen it.
    line.SetPosition(5, Vector3::one());
    // The camera and light values expected here are the ones they started with, since no call
    // above was accepted.
    EXPECT_EQ(camera->fieldOfView, 60);
    EXPECT_EQ(camera->farClipPlane, 1000);
    EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.3f);
    EXPECT_EQ(light.intensity, 1);
    EXPECT_EQ(material.GetColor("_EmissionColor"), Color::red());
    EXPECT_EQ(material.GetFloat("_Glow"), 2);
    EXPECT_EQ(material.mainTextureOffset(), Vector2::zero());
    EXPECT_EQ(material.mainTextureScale(), Vector2::one());
    EXPECT_EQ(line.positions.back(), Vector3::one());
    EXPECT_EQ(line.positionCount(), 2);
    EXPECT_GE(log.Count(LogLevel::Warning), 35);
    // Non-finite fields written straight into the components still draw safely.
    camera->fieldOfView = nan;
    camera->farClipPlane = inf;
    AddCube(Vector3::zero(), Color::red());
    // The centre pixel looks along the camera's axis, so the cube covers it whatever field of view
    // takes the place of the nan.
    EXPECT_THAT(Centre(*Draw()), NearColor(Color::red()));
}

TEST(Materials, NamedPropertiesDefaultsAndPrivateCopies) {
    Material shared;
    EXPECT_EQ(shared.color(), Color::white());
    // A colour that was never set reads as white, so the value alone does not tell whether the
    // property exists.
    EXPECT_EQ(shared.GetColor("_TintColor"), Color::white());
    EXPECT_FALSE(shared.HasProperty("_EmissionColor"));
    EXPECT_EQ(shared.mainTexture(), nullptr);
    EXPECT_EQ(shared.mainTextureScale(), Vector2::one());
    Scene scene;
    GameObject& a = scene.CreateObject("A");
    GameObject& b = scene.CreateObject("B");
    auto material = Material::Create(Color::blue());
    MeshRenderer& first = a.AddComponent<MeshRenderer>();
    MeshRenderer& second = b.AddComponent<MeshRenderer>();
    first.SetSharedMaterial(material);
    second.SetSharedMaterial(material);
    // The first call to material() gives this renderer a copy of its own and the second returns
    // that same copy. Turning it green therefore leaves the shared material, and the second
    // renderer with it, blue.
    Material* own = first.material();
    EXPECT_EQ(first.material(), own);
    own->SetColor(Color::green());
    EXPECT_EQ(second.sharedMaterial()->color(), Color::blue());
    EXPECT_EQ(material->color(), Color::blue());
}

}  // namespace
}  // namespace engine::testing
