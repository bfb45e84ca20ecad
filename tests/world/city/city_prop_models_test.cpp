#include "world/city/city_prop_models.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/core/assets.h"
#include "platform/core/core.h"
#include "platform/core/data_files.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "world/city/city_builder.h"

namespace {

using namespace engine;
using city::PropKind;
using city::PropModel;

// Which way round a triangle winds about its vertices' normal: +1 or -1.
float Winding(const Mesh& mesh, size_t triangle) {
    const uint32_t* t = &mesh.triangles[triangle * 3];
    const Vector3 a = mesh.vertices[t[0]], b = mesh.vertices[t[1]], c = mesh.vertices[t[2]];
    const Vector3 normal = mesh.normals[t[0]] + mesh.normals[t[1]] + mesh.normals[t[2]];
    return Vector3::Dot(Vector3::Cross(b - a, c - a), normal) > 0 ? 1.0f : -1.0f;
}

struct ShippedCase {
    PropKind kind;
    const char* name;
    Vector3 size;  // the box the drawn prop fills, standing on the ground, metres
};

class ShippedPropTest : public ::testing::TestWithParam<ShippedCase> {};

// Each shipped prop loads with a material for each part, fills the size the city gives it, standing
// on the ground, and every triangle faces out as the engine's own shapes do.
TEST_P(ShippedPropTest, LoadsStandingInItsBoxWithItsFacesOut) {
    const ShippedCase& c = GetParam();
    LogCapture log;
    const PropModel* model = city::ShippedPropModels().Find(c.kind);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    ASSERT_GE(model->parts.size(), 2u);
    const float outward = Winding(*Mesh::Cube(), 0);
    Bounds all = model->parts.front().mesh->bounds();
    std::set<std::string> materials;
    for (const PropModel::Part& part : model->parts) {
        ASSERT_NE(part.paint, nullptr) << part.material;
        materials.insert(part.material);
        all.Encapsulate(part.mesh->bounds());
        for (size_t i = 0; i < part.mesh->triangles.size() / 3; ++i) {
            ASSERT_EQ(Winding(*part.mesh, i), outward) << part.material << " triangle " << i;
        }
    }
    EXPECT_EQ(materials.size(), model->parts.size()) << "a material for each part";
    EXPECT_NEAR(all.min().y, 0.0f, 0.01f) << "standing on the ground";
    EXPECT_NEAR(all.size().y, c.size.y, 0.1f);
    EXPECT_NEAR(all.size().x, c.size.x, 0.1f);
    EXPECT_NEAR(all.size().z, c.size.z, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    Props, ShippedPropTest,
    ::testing::Values(ShippedCase{PropKind::Bench, "Bench", {1.8f, 1.0f, 0.6f}},
                      ShippedCase{PropKind::Bin, "Bin", {0.55f, 0.9f, 0.55f}},
                      ShippedCase{PropKind::Hydrant, "Hydrant", {0.43f, 0.75f, 0.3f}},
                      ShippedCase{PropKind::Dumpster, "Dumpster", {1.29f, 1.36f, 2.04f}}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing or broken file gives no model and one error line naming it.
TEST(PropModel, AMissingOrBrokenFileIsOneErrorNamingIt) {
    const std::string root = DataFiles::Root();
    const auto folder = std::filesystem::temp_directory_path() / "sandbox_prop_models_test";
    std::filesystem::create_directories(folder / "models");
    std::ofstream(folder / "models" / "broken.glb") << "glTF but not really";
    DataFiles::SetRoot(folder.string());
    for (const char* path : {"models/missing.glb", "models/broken.glb"}) {
        LogCapture log;
        EXPECT_FALSE(city::LoadPropModel(path, "Bench").has_value()) << path;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << path;
        EXPECT_TRUE(log.Contains(path, LogLevel::Error)) << path;
    }
    DataFiles::SetRoot(root);
    std::filesystem::remove_all(folder);
}

// The city draws the kinds with models from their parts' materials, and the others, or all
// of them without models, with its own shapes; the colliders are the same either way.
TEST(PropModel, TheCityDrawsModelsWhereItHasThemAndItsOwnShapesElsewhere) {
    Log::SetStderrEnabled(false);
    city::CitySettings settings;
    settings.seed = 5;
    settings.blocksPerSide = 4;
    const city::CityLayout layout = city::GenerateCity(settings);
    auto drawnMaterials = [&](const city::PropModels& models, int& colliders) {
        Scene scene;
        GameObject& root = city::BuildCity(scene, layout, models);
        std::set<std::string> names;
        const Transform& drawings = *root.transform().Find("Drawings");
        for (int i = 0; i < drawings.childCount(); ++i) {
            const GameObject& drawing = drawings.GetChild(i)->gameObject();
            // Only drawings that found their material by its name count.
            if (drawing.GetComponent<MeshRenderer>()->sharedMaterial()) {
                names.insert(drawing.name());
            }
        }
        colliders = static_cast<int>(root.GetComponentsInChildren<Collider>().size());
        return names;
    };
    int shippedColliders = 0, ownColliders = 0;
    const std::set<std::string> shipped =
        drawnMaterials(city::ShippedPropModels(), shippedColliders);
    const std::set<std::string> own = drawnMaterials(city::PropModels(), ownColliders);
    Log::SetStderrEnabled(true);
    EXPECT_EQ(shippedColliders, ownColliders);
    for (const char* part :
         {"City Bench Wood", "City Bench Iron", "City Hydrant Red Paint", "City Bin Green Paint"}) {
        EXPECT_TRUE(shipped.count(part)) << part;
        EXPECT_FALSE(own.count(part)) << part;
    }
    for (const char* material : {"City Hydrant", "City Bin", "City Wood", "City Dumpster"}) {
        EXPECT_FALSE(shipped.count(material)) << material;
        EXPECT_TRUE(own.count(material)) << material;
    }
    EXPECT_TRUE(shipped.count("City Crate")) << "the props without models keep their shapes";
}

}  // namespace
