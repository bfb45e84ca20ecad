#include "world/city/city_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/assets.h"
#include "platform/navigation/nav_mesh_bake_volume.h"
#include "platform/navigation/nav_mesh_modifier.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/mesh_shapes.h"
#include "world/city/city_meshes.h"

namespace city {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Quaternion;
using engine::Vector3;

constexpr int kWallColours = 7;
constexpr float kWindowWidth = 1.5f;
constexpr float kWindowHeight = 1.7f;
constexpr float kWindowPitch = 3.2f;     // metres between window centres along a wall
constexpr float kPaintLift = 0.012f;     // markings float this far above what they cover
constexpr float kOuterGround = 1600.0f;  // side of the land around the city
constexpr float kRampThickness = 0.4f;

std::shared_ptr<Material> CityMaterial(const std::string& name) {
    return engine::AssetLibrary<Material>::Find(name);
}

const Color kWallPalette[kWallColours] = {
    {0.72f, 0.42f, 0.32f}, {0.82f, 0.76f, 0.62f}, {0.55f, 0.58f, 0.62f}, {0.9f, 0.88f, 0.82f},
    {0.45f, 0.32f, 0.28f}, {0.62f, 0.68f, 0.6f},  {0.6f, 0.6f, 0.58f},
};

// The static pieces' shapes, merged per material and per quarter of the city: the city then
// draws in a few dozen calls and its thousands of pieces add colliders, not renderers.
class MergedDrawings {
  public:
    explicit MergedDrawings(const GroundRect& bounds) : bounds_(bounds) {}

    void Add(const std::string& material, const engine::Mesh& shape,
             const engine::Matrix4x4& placement) {
        const Vector3 where = placement.MultiplyPoint3x4(Vector3::zero());
        const int column = where.x < (bounds_.minX + bounds_.maxX) * 0.5f ? 0 : 1;
        const int row = where.z < (bounds_.minZ + bounds_.maxZ) * 0.5f ? 0 : 1;
        parts_[{column * 2 + row, material}].push_back({&shape, placement});
    }

    // One object per quarter and material under `parent`.
    void Build(engine::Scene& scene, GameObject& parent) {
        for (const auto& [key, parts] : parts_) {
            GameObject& drawing = scene.CreateObject(key.second, &parent.transform());
            std::shared_ptr<engine::Mesh> mesh = engine::MeshShapes::Merge(parts);
            mesh->name = key.second + " " + std::to_string(key.first);
            mesh->RecalculateBounds();
            drawing.AddComponent<engine::MeshFilter>().sharedMesh = std::move(mesh);
            drawing.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
                CityMaterial(key.second));
        }
        parts_.clear();
    }

  private:
    GroundRect bounds_;
    std::map<std::pair<int, std::string>, std::vector<engine::MeshShapes::MeshPart>> parts_;
};

// Builds the objects of one layout; `root_` holds them all.
class CityAssembler {
  public:
    CityAssembler(engine::Scene& scene, const CityLayout& layout)
        : scene_(scene),
          layout_(layout),
          root_(scene.CreateObject("City")),
          drawings_(layout.bounds) {}

    GameObject& Run() {
        AddGround();
        AddBlocks();
        AddCrossings();
        AddPaint();
        AddBuildings();
        AddStreetLights();
        AddProps();
        AddRamps();
        AddBakeVolume();
        drawings_.Build(scene_, Child(root_, "Drawings"));
        return root_;
    }

  private:
    GameObject& Child(GameObject& parent, std::string name) {
        return scene_.CreateObject(std::move(name), &parent.transform());
    }
    // A visible piece: the shared mesh under the shared material.
    static void Show(GameObject& object, std::shared_ptr<engine::Mesh> mesh,
                     const std::string& material, bool castShadows = true) {
        object.AddComponent<engine::MeshFilter>().sharedMesh = std::move(mesh);
        auto& renderer = object.AddComponent<engine::MeshRenderer>();
        renderer.SetSharedMaterial(CityMaterial(material));
        renderer.castShadows = castShadows;
    }
    // A solid box scaled to `size`, with its collider, drawn in `material` (none: unseen).
    GameObject& SolidBox(GameObject& parent, std::string name, const Vector3& center,
                         const Vector3& size, const std::string& material, float yaw = 0.0f) {
        GameObject& box = Child(parent, std::move(name));
        box.SetLayer(kGroundLayer);
        box.transform().SetPosition(center);
        box.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        box.transform().SetLocalScale(size);
        box.AddComponent<engine::BoxCollider>();
        if (!material.empty()) {
            drawings_.Add(material, *SharedMeshes::Cube(),
                          engine::Matrix4x4::TRS(center, Quaternion::Euler(0, yaw, 0), size));
        }
        return box;
    }
    // A drawn shape without a collider, placed by `frame` (a world matrix) and then at `local`
    // scaled to `size` in that frame.
    void Part(const engine::Matrix4x4& frame, const Vector3& local, const Vector3& size,
              const std::shared_ptr<engine::Mesh>& mesh, const std::string& material) {
        drawings_.Add(material, *mesh,
                      frame * engine::Matrix4x4::TRS(local, Quaternion::identity(), size));
    }
    static void LeaveOutOfBake(GameObject& object) {
        object.AddComponent<engine::NavMeshModifier>().ignoreFromBuild = true;
    }
    static void BakeAsNotWalkable(GameObject& object) {
        auto& modifier = object.AddComponent<engine::NavMeshModifier>();
        modifier.overrideArea = true;
        modifier.area = -1;
    }

    // The roads are the ground itself inside the city; grass runs on to the horizon.
    void AddGround() {
        GameObject& ground = Child(root_, "Ground");
        LeaveOutOfBake(ground);
        const float side = layout_.settings.CitySize() + 24.0f;
        SolidBox(ground, "Roads", {0, -0.5f, 0}, {side, 1.0f, side}, "City Asphalt");
        SolidBox(ground, "Land", {0, -0.52f, 0}, {kOuterGround, 1.0f, kOuterGround}, "City Grass");
    }

    void AddBlocks() {
        GameObject& blocks = Child(root_, "Blocks");
        const float kerb = layout_.settings.kerbHeight;
        const float pavement = layout_.settings.pavementWidth;
        for (const Block& block : layout_.blocks) {
            const GroundRect& a = block.area;
            const char* surface =
                block.kind == BlockKind::CarPark ? "City Car Park" : "City Pavement";
            SolidBox(blocks, "Block", a.Center((kerb - 1.0f) * 0.5f),
                     {a.width(), kerb + 1.0f, a.depth()}, surface);
            if (block.kind == BlockKind::Park) {
                const GroundRect lawn = a.Inset(pavement);
                SolidBox(blocks, "Lawn", lawn.Center(kerb), {lawn.width(), 0.12f, lawn.depth()},
                         "City Grass");
            }
        }
    }

    // Walkable strips over the road from kerb to kerb; the zebra paint is drawn apart.
    void AddCrossings() {
        GameObject& crossings = Child(root_, "Crossings");
        for (const Crossing& crossing : layout_.crossings) {
            const GroundRect& a = crossing.area;
            SolidBox(crossings, "Crossing", a.Center(-0.235f), {a.width(), 0.5f, a.depth()}, "");
        }
    }

    void AddPaint() {
        QuadMeshBuilder lines;
        for (const Marking& marking : layout_.markings) {
            const Vector3 c = marking.area.Center();
            lines.AddFlat(marking.area, layout_.GroundHeight(c.x, c.z) + kPaintLift);
        }
        AddDrawing("Markings", lines, "City Marking");
        QuadMeshBuilder paths;
        const float kerb = layout_.settings.kerbHeight;
        for (const GroundRect& alley : layout_.alleys) {
            paths.AddFlat(alley.Inset(0.3f), kerb + kPaintLift);
        }
        for (const GroundRect& path : layout_.parkPaths) {
            paths.AddFlat(path, kerb + 0.06f + kPaintLift);
        }
        AddDrawing("Paths", paths, "City Path");
    }

    void AddDrawing(const std::string& name, QuadMeshBuilder& quads, const std::string& material) {
        if (quads.empty()) {
            return;
        }
        GameObject& drawing = Child(root_, name);
        Show(drawing, quads.Build("City " + name), material, false);
    }

    // Every building is a scaled shared cube; the windows of a block are one mesh.
    void AddBuildings() {
        GameObject& buildings = Child(root_, "Buildings");
        BakeAsNotWalkable(buildings);
        QuadMeshBuilder dark, lit;
        const float kerb = layout_.settings.kerbHeight;
        uint32_t windowCount = 0;
        for (const Building& b : layout_.buildings) {
            const GroundRect& f = b.footprint;
            SolidBox(buildings, "Building", f.Center(kerb + b.height * 0.5f),
                     {f.width(), b.height, f.depth()},
                     "City Wall " + std::to_string(std::clamp(b.palette, 0, kWallColours - 1)));
            Part(engine::Matrix4x4::TRS(f.Center(kerb + b.height + 0.15f), Quaternion::identity(),
                                        Vector3::one()),
                 Vector3::zero(), {f.width() + 0.3f, 0.3f, f.depth() + 0.3f}, SharedMeshes::Cube(),
                 "City Roof");
            AddWindows(b, dark, lit, windowCount);
        }
        Show(Child(root_, "Windows"), dark.Build("City Windows"), "City Window", false);
        Show(Child(root_, "Lit Windows"), lit.Build("City Lit Windows"), "City Lit Window", false);
    }

    // Rows of panes a storey apart on each wall, a few of them lit (a fixed pattern, so the
    // same city looks the same).
    void AddWindows(const Building& b, QuadMeshBuilder& dark, QuadMeshBuilder& lit,
                    uint32_t& count) const {
        const GroundRect& f = b.footprint;
        const float storey = layout_.settings.storeyHeight;
        const float base = layout_.settings.kerbHeight;
        const int floors = static_cast<int>(b.height / storey + 0.01f);
        struct Wall {
            Vector3 start;
            Vector3 tangent;
            float length;
        };
        const float out = 0.03f;
        const Wall walls[] = {
            {{f.minX, base, f.maxZ + out}, Vector3::right(), f.width()},
            {{f.maxX, base, f.minZ - out}, Vector3::left(), f.width()},
            {{f.maxX + out, base, f.maxZ}, Vector3::back(), f.depth()},
            {{f.minX - out, base, f.minZ}, Vector3::forward(), f.depth()},
        };
        for (const Wall& wall : walls) {
            const int columns = static_cast<int>(wall.length / kWindowPitch);
            if (columns < 1) {
                continue;
            }
            const float margin = (wall.length - columns * kWindowPitch) * 0.5f;
            for (int floor = 0; floor < floors; ++floor) {
                for (int column = 0; column < columns; ++column) {
                    const float along =
                        margin + column * kWindowPitch + (kWindowPitch - kWindowWidth) * 0.5f;
                    const Vector3 corner =
                        wall.start + wall.tangent * along + Vector3::up() * (floor * storey + 0.9f);
                    QuadMeshBuilder& target = (++count * 2654435761u) % 100u < 14u ? lit : dark;
                    target.AddQuad(corner, wall.tangent, Vector3::up(), kWindowWidth,
                                   kWindowHeight);
                }
            }
        }
    }

    void AddStreetLights() {
        GameObject& lights = Child(root_, "Street Lights");
        BakeAsNotWalkable(lights);
        for (size_t i = 0; i < layout_.streetLights.size(); ++i) {
            const Vector3& foot = layout_.streetLights[i];
            GameObject& light = Child(lights, "Street Light");
            light.SetLayer(kGroundLayer);
            light.transform().SetPosition(foot);
            light.transform().SetRotation(Quaternion::Euler(0, layout_.streetLightYaws[i], 0));
            auto& collider = light.AddComponent<engine::BoxCollider>();
            collider.SetSize({0.25f, 6.0f, 0.25f});
            collider.SetCenter({0, 3.0f, 0});
            const engine::Matrix4x4 frame = engine::Matrix4x4::TRS(
                foot, Quaternion::Euler(0, layout_.streetLightYaws[i], 0), Vector3::one());
            Part(frame, {0, 3.0f, 0}, {0.16f, 6.0f, 0.16f}, SharedMeshes::Cylinder(), "City Metal");
            Part(frame, {0, 5.9f, 0.8f}, {0.1f, 0.1f, 1.7f}, SharedMeshes::Cube(), "City Metal");
            Part(frame, {0, 5.8f, 1.5f}, {0.35f, 0.12f, 0.6f}, SharedMeshes::Cube(), "City Lamp");
        }
    }

    // Their tops would be islands of mesh no one can climb to.
    void AddProps() {
        GameObject& props = Child(root_, "Props");
        BakeAsNotWalkable(props);
        for (const Prop& prop : layout_.props) {
            AddProp(props, prop);
        }
    }

    void AddProp(GameObject& parent, const Prop& prop) {
        const Vector3& p = prop.position;
        switch (prop.kind) {
            case PropKind::Bench:
                SolidBox(parent, "Bench", p + Vector3(0, 0.25f, 0), {1.8f, 0.5f, 0.6f}, "City Wood",
                         prop.yaw);
                Part(engine::Matrix4x4::TRS(p, Quaternion::Euler(0, prop.yaw, 0), Vector3::one()),
                     {0, 0.75f, -0.25f}, {1.8f, 0.6f, 0.1f}, SharedMeshes::Cube(), "City Wood");
                break;
            case PropKind::Bin:
                SolidBox(parent, "Bin", p + Vector3(0, 0.45f, 0), {0.55f, 0.9f, 0.55f}, "City Bin",
                         prop.yaw);
                break;
            case PropKind::Hydrant:
                SolidBox(parent, "Hydrant", p + Vector3(0, 0.35f, 0), {0.3f, 0.7f, 0.3f},
                         "City Hydrant", prop.yaw);
                break;
            case PropKind::Crate:
                SolidBox(parent, "Crate", p + Vector3(0, 0.5f, 0), {1.0f, 1.0f, 1.0f}, "City Crate",
                         prop.yaw);
                break;
            case PropKind::Dumpster:
                SolidBox(parent, "Dumpster", p + Vector3(0, 0.7f, 0), {1.2f, 1.4f, 2.0f},
                         "City Dumpster", prop.yaw);
                break;
            case PropKind::CoverWall:
                SolidBox(parent, "Cover Wall", p + Vector3(0, 0.55f, 0), {3.0f, 1.1f, 0.4f},
                         "City Concrete", prop.yaw)
                    .SetLayer(kCoverLayer);
                break;
            case PropKind::Bollard:
                SolidBox(parent, "Bollard", p + Vector3(0, 0.45f, 0), {0.25f, 0.9f, 0.25f},
                         "City Metal", prop.yaw);
                break;
            case PropKind::Tree:
                AddTree(parent, p, prop.yaw);
                break;
        }
    }

    void AddTree(GameObject& parent, const Vector3& foot, float yaw) {
        GameObject& tree = Child(parent, "Tree");
        tree.SetLayer(kGroundLayer);
        tree.transform().SetPosition(foot);
        tree.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        auto& trunk = tree.AddComponent<engine::BoxCollider>();
        trunk.SetSize({0.4f, 3.0f, 0.4f});
        trunk.SetCenter({0, 1.5f, 0});
        const float crown = 2.6f + std::fmod(yaw, 1.2f);
        const engine::Matrix4x4 frame =
            engine::Matrix4x4::TRS(foot, Quaternion::Euler(0, yaw, 0), Vector3::one());
        Part(frame, {0, 1.4f, 0}, {0.35f, 2.8f, 0.35f}, SharedMeshes::Cylinder(), "City Bark");
        Part(frame, {0, 2.8f + crown * 0.4f, 0}, {crown, crown * 1.1f, crown},
             SharedMeshes::Sphere(), "City Leaves");
    }

    // A tilted slab whose top runs from the foot up to the rise.
    void AddRamps() {
        GameObject& ramps = Child(root_, "Ramps");
        for (const Ramp& ramp : layout_.ramps) {
            const float pitch = std::atan2(ramp.rise, ramp.length);
            const float slope = std::sqrt(ramp.length * ramp.length + ramp.rise * ramp.rise);
            const Quaternion heading = Quaternion::Euler(0, ramp.yaw, 0);
            const Vector3 mid =
                ramp.foot + heading * Vector3(0, ramp.rise * 0.5f, ramp.length * 0.5f);
            const Quaternion tilt = Quaternion::Euler(-pitch * 57.29578f, ramp.yaw, 0);
            const Vector3 center = mid - tilt * Vector3(0, kRampThickness * 0.5f, 0);
            GameObject& box =
                SolidBox(ramps, "Ramp", center, {ramp.width, kRampThickness, slope}, "City Ramp");
            box.transform().SetRotation(tilt);
        }
    }

    void AddBakeVolume() {
        GameObject& volume = Child(root_, "Walkable Area");
        const GroundRect& b = layout_.bounds;
        auto& bake = volume.AddComponent<engine::NavMeshBakeVolume>();
        bake.center = b.Center(20.0f);
        bake.size = {b.width(), 60.0f, b.depth()};
    }

    engine::Scene& scene_;
    const CityLayout& layout_;
    GameObject& root_;
    MergedDrawings drawings_;
};

}  // namespace

engine::NavMeshBuildSettings CityNavigationSettings() {
    engine::NavMeshBuildSettings settings;
    settings.cellSize = 0.3f;
    return settings;
}

void RegisterCityMaterials() {
    Material::Register("City Asphalt", Color(0.2f, 0.2f, 0.22f));
    Material::Register("City Grass", Color(0.3f, 0.52f, 0.24f));
    Material::Register("City Pavement", Color(0.66f, 0.65f, 0.62f));
    Material::Register("City Car Park", Color(0.32f, 0.32f, 0.34f));
    Material::Register("City Marking", Color(0.95f, 0.95f, 0.9f), engine::ShadingModel::Unlit);
    Material::Register("City Path", Color(0.5f, 0.45f, 0.38f));
    Material::Register("City Roof", Color(0.3f, 0.3f, 0.32f));
    Material::Register("City Window", Color(0.16f, 0.22f, 0.32f));
    Material::Register("City Lit Window", Color(1.0f, 0.86f, 0.55f), engine::ShadingModel::Unlit);
    Material::Register("City Metal", Color(0.25f, 0.27f, 0.3f));
    Material::Register("City Lamp", Color(1.0f, 0.95f, 0.75f), engine::ShadingModel::Unlit);
    Material::Register("City Wood", Color(0.5f, 0.33f, 0.18f));
    Material::Register("City Bin", Color(0.15f, 0.35f, 0.2f));
    Material::Register("City Hydrant", Color(0.8f, 0.12f, 0.1f));
    Material::Register("City Crate", Color(0.6f, 0.45f, 0.25f));
    Material::Register("City Dumpster", Color(0.1f, 0.4f, 0.3f));
    Material::Register("City Concrete", Color(0.58f, 0.57f, 0.55f));
    Material::Register("City Ramp", Color(0.75f, 0.55f, 0.15f));
    Material::Register("City Bark", Color(0.35f, 0.24f, 0.15f));
    Material::Register("City Leaves", Color(0.2f, 0.45f, 0.18f));
    for (int i = 0; i < kWallColours; ++i) {
        Material::Register("City Wall " + std::to_string(i), kWallPalette[i]);
    }
}

GameObject& BuildCity(engine::Scene& scene, const CityLayout& layout) {
    RegisterCityMaterials();
    return CityAssembler(scene, layout).Run();
}

}  // namespace city
