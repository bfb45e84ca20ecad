#include "world/city/city_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/sound_surface.h"
#include "platform/core/assets.h"
#include "platform/navigation/nav_mesh_bake_volume.h"
#include "platform/navigation/nav_mesh_modifier.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/mesh_shapes.h"
#include "platform/render/procedural_textures.h"
#include "world/city/city_meshes.h"

namespace city {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Quaternion;
using engine::Vector3;

constexpr int kWallColours = 7;
constexpr int kFacadeWindows = 4;          // window cells across and up a facade tile
constexpr int kFacadeTexels = 512;         // a side of a facade tile
constexpr float kPaintLift = 0.012f;       // markings float this far above what they cover
constexpr float kPaintDepthOffset = 2.0f;  // and are drawn this much nearer in depth
constexpr float kGroundTile = 4.0f;        // metres a tile of asphalt, concrete or grass covers
constexpr float kPaneLift = 0.02f;         // lit panes stand this far out of their wall
constexpr uint32_t kLitPercent = 14;       // of the windows
// The glass of a facade's window cell, inside its frame, as fractions of the cell.
constexpr engine::Vector2 kGlassFrom{0.27f, 0.32f};
constexpr engine::Vector2 kGlassTo{0.73f, 0.83f};
constexpr float kOuterGround = 1600.0f;  // side of the land around the city
constexpr float kRampThickness = 0.4f;

std::shared_ptr<Material> CityMaterial(const std::string& name) {
    return engine::AssetLibrary<Material>::Find(name);
}

using engine::ProceduralTextures::FacadeWall;
engine::ProceduralTextures::FacadeStyle FacadeOf(FacadeWall wall, const Color& color) {
    return {wall, color, kFacadeWindows, 0.0f};
}
// The buildings' faces: red and dark brick, and render in cream, blue-grey, off-white, sage
// and grey. Their windows are all dark glass: the lit ones are panes drawn over them unlit, so
// they glow on walls in the shade too.
const engine::ProceduralTextures::FacadeStyle kFacades[kWallColours] = {
    FacadeOf(FacadeWall::Brick, {0.6f, 0.27f, 0.195f}),
    FacadeOf(FacadeWall::Render, {0.84f, 0.77f, 0.62f}),
    FacadeOf(FacadeWall::Render, {0.58f, 0.62f, 0.68f}),
    FacadeOf(FacadeWall::Render, {0.9f, 0.88f, 0.83f}),
    FacadeOf(FacadeWall::Brick, {0.42f, 0.24f, 0.19f}),
    FacadeOf(FacadeWall::Render, {0.64f, 0.7f, 0.6f}),
    FacadeOf(FacadeWall::Render, {0.62f, 0.62f, 0.6f}),
};

std::string WallMaterial(int palette) {
    return "City Wall " + std::to_string(std::clamp(palette, 0, kWallColours - 1));
}

// Metres a texture tile of the material covers on the ground and on props (0: not textured
// by position; the walls map their facades themselves).
float MetresPerTile(const std::string& material) {
    for (const char* tiled : {"City Asphalt", "City Car Park", "City Grass", "City Pavement",
                              "City Path", "City Concrete", "City Roof"}) {
        if (material == tiled) {
            return kGroundTile;
        }
    }
    return 0.0f;
}

// What a solid drawn in `material` sounds like underfoot and when shot; false for concrete,
// which unmarked colliders sound like anyway.
bool SoundOfMaterial(const std::string& material, engine::SoundSurfaceKind& kind) {
    using engine::SoundSurfaceKind;
    const std::pair<const char*, SoundSurfaceKind> marked[] = {
        {"City Asphalt", SoundSurfaceKind::Asphalt}, {"City Grass", SoundSurfaceKind::Grass},
        {"City Metal", SoundSurfaceKind::Metal},     {"City Dumpster", SoundSurfaceKind::Metal},
        {"City Hydrant", SoundSurfaceKind::Metal},   {"City Bin", SoundSurfaceKind::Metal}};
    for (const auto& [name, sound] : marked) {
        if (material == name) {
            kind = sound;
            return true;
        }
    }
    return false;
}

void MarkSound(GameObject& solid, engine::SoundSurfaceKind kind) {
    solid.AddComponent<engine::SoundSurface>().kind = kind;
}

// The static pieces' shapes, merged per material and per quarter of the city: the city then
// draws in a few dozen calls and its thousands of pieces add colliders, not renderers.
class MergedDrawings {
  public:
    explicit MergedDrawings(const GroundRect& bounds) : bounds_(bounds) {}

    void Add(const std::string& material, const engine::Mesh& shape,
             const engine::Matrix4x4& placement) {
        parts_[{Quarter(placement.MultiplyPoint3x4(Vector3::zero())), material}].push_back(
            {&shape, placement});
    }
    // A shape already in world space, in the quarter of `where`.
    void Add(const std::string& material, std::shared_ptr<engine::Mesh> shape,
             const Vector3& where) {
        owned_.push_back(std::move(shape));
        parts_[{Quarter(where), material}].push_back(
            {owned_.back().get(), engine::Matrix4x4::identity()});
    }

    // One object per quarter and material under `parent`.
    void Build(engine::Scene& scene, GameObject& parent) {
        for (const auto& [key, parts] : parts_) {
            GameObject& drawing = scene.CreateObject(key.second, &parent.transform());
            std::shared_ptr<engine::Mesh> mesh = engine::MeshShapes::Merge(parts);
            if (const float tile = MetresPerTile(key.second); tile > 0.0f) {
                ProjectWorldUvs(*mesh, tile);
            }
            mesh->name = key.second + " " + std::to_string(key.first);
            mesh->RecalculateBounds();
            drawing.AddComponent<engine::MeshFilter>().sharedMesh = std::move(mesh);
            auto& renderer = drawing.AddComponent<engine::MeshRenderer>();
            std::shared_ptr<Material> material = CityMaterial(key.second);
            // Paint on other surfaces (lit panes) casts no shadow of its own.
            renderer.castShadows = !material || material->depthOffset <= 0.0f;
            renderer.SetSharedMaterial(std::move(material));
        }
        parts_.clear();
        owned_.clear();
    }

  private:
    int Quarter(const Vector3& where) const {
        const int column = where.x < (bounds_.minX + bounds_.maxX) * 0.5f ? 0 : 1;
        const int row = where.z < (bounds_.minZ + bounds_.maxZ) * 0.5f ? 0 : 1;
        return column * 2 + row;
    }

    GroundRect bounds_;
    std::vector<std::shared_ptr<engine::Mesh>> owned_;
    std::map<std::pair<int, std::string>, std::vector<engine::MeshShapes::MeshPart>> parts_;
};

// Builds the objects of one layout; `root_` holds them all.
class CityAssembler {
  public:
    CityAssembler(engine::Scene& scene, const CityLayout& layout, const PropModels& models)
        : scene_(scene),
          layout_(layout),
          models_(models),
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
        if (engine::SoundSurfaceKind sound; SoundOfMaterial(material, sound)) {
            MarkSound(box, sound);
        }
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
        // The land rings the roads rather than lying under them: rays down onto a box that
        // large are answered centimetres above its face, which would put grass over the roads.
        const float inner = side * 0.5f;
        const float outer = kOuterGround * 0.5f;
        const float band = outer - inner;
        const float mid = (outer + inner) * 0.5f;
        for (const float sign : {-1.0f, 1.0f}) {
            SolidBox(ground, "Land", {0, -0.52f, sign * mid}, {kOuterGround, 1.0f, band},
                     "City Grass");
            SolidBox(ground, "Land", {sign * mid, -0.52f, 0}, {band, 1.0f, side}, "City Grass");
        }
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
            GameObject& strip = SolidBox(crossings, "Crossing", a.Center(-0.235f),
                                         {a.width(), 0.5f, a.depth()}, "");
            MarkSound(strip, engine::SoundSurfaceKind::Asphalt);  // painted road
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
        std::shared_ptr<engine::Mesh> mesh = quads.Build("City " + name);
        if (const float tile = MetresPerTile(material); tile > 0.0f) {
            ProjectWorldUvs(*mesh, tile);
        }
        Show(drawing, std::move(mesh), material, false);
    }

    // Every building is a box collider under four textured walls and a roof; the walls of a
    // quarter and facade are one mesh.
    void AddBuildings() {
        GameObject& buildings = Child(root_, "Buildings");
        BakeAsNotWalkable(buildings);
        const float kerb = layout_.settings.kerbHeight;
        for (size_t i = 0; i < layout_.buildings.size(); ++i) {
            const Building& b = layout_.buildings[i];
            const GroundRect& f = b.footprint;
            SolidBox(buildings, "Building", f.Center(kerb + b.height * 0.5f),
                     {f.width(), b.height, f.depth()}, "");
            QuadMeshBuilder walls, litPanes;
            AddWalls(b, static_cast<uint32_t>(i), walls, litPanes);
            drawings_.Add(WallMaterial(b.palette), walls.Build("City Walls"), f.Center(kerb));
            if (!litPanes.empty()) {
                drawings_.Add("City Lit Window", litPanes.Build("City Lit Windows"),
                              f.Center(kerb));
            }
            Part(engine::Matrix4x4::TRS(f.Center(kerb + b.height + 0.15f), Quaternion::identity(),
                                        Vector3::one()),
                 Vector3::zero(), {f.width() + 0.3f, 0.3f, f.depth() + 0.3f}, SharedMeshes::Cube(),
                 "City Roof");
        }
    }

    // The four walls, each fitting whole window cells: a storey high and as near a storey
    // wide as the wall's length allows, starting at a cell's edge at each corner. The number
    // of the building shifts its facade by whole cells, so neighbours differ. A fixed share
    // of the windows (the same city looks the same) gets a lit pane over its glass.
    void AddWalls(const Building& b, uint32_t number, QuadMeshBuilder& walls,
                  QuadMeshBuilder& litPanes) const {
        const GroundRect& f = b.footprint;
        const float storey = layout_.settings.storeyHeight;
        const float base = layout_.settings.kerbHeight;
        const float cell = 1.0f / kFacadeWindows;
        const uint32_t shift = number * 2654435761u;
        const engine::Vector2 offset(static_cast<float>(shift % kFacadeWindows) * cell,
                                     static_cast<float>(shift / 7u % kFacadeWindows) * cell);
        const int floors = static_cast<int>(std::lround(b.height / storey));
        struct Wall {
            Vector3 start;
            Vector3 tangent;
            float length;
        };
        // Each faces out: cross(tangent, up) points away from the footprint.
        const Wall sides[] = {
            {{f.minX, base, f.maxZ}, Vector3::right(), f.width()},
            {{f.maxX, base, f.minZ}, Vector3::left(), f.width()},
            {{f.maxX, base, f.maxZ}, Vector3::back(), f.depth()},
            {{f.minX, base, f.minZ}, Vector3::forward(), f.depth()},
        };
        uint32_t window = number * 977u;
        for (const Wall& wall : sides) {
            const int columns = std::max(1, static_cast<int>(std::lround(wall.length / storey)));
            walls.AddQuad(wall.start, wall.tangent, Vector3::up(), wall.length, b.height, offset,
                          offset + engine::Vector2(columns * cell, floors * cell));
            const float pitch = wall.length / columns;
            const Vector3 out = Vector3::Cross(wall.tangent, Vector3::up()) * kPaneLift;
            for (int floor = 0; floor < floors; ++floor) {
                for (int column = 0; column < columns; ++column) {
                    if ((++window * 2654435761u) % 100u >= kLitPercent) {
                        continue;
                    }
                    // The glass inside the frame of the facade's window cell.
                    const Vector3 corner = wall.start + out +
                                           wall.tangent * ((column + kGlassFrom.x) * pitch) +
                                           Vector3::up() * ((floor + kGlassFrom.y) * storey);
                    litPanes.AddQuad(corner, wall.tangent, Vector3::up(),
                                     (kGlassTo.x - kGlassFrom.x) * pitch,
                                     (kGlassTo.y - kGlassFrom.y) * storey);
                }
            }
        }
    }

    void AddStreetLights() {
        GameObject& lights = Child(root_, "Street Lights");
        BakeAsNotWalkable(lights);
        MarkSound(lights, engine::SoundSurfaceKind::Metal);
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

    // Benches, bins, hydrants and dumpsters come from their model files when those loaded; the
    // collider is the same box either way.
    void AddProp(GameObject& parent, const Prop& prop) {
        const Vector3& p = prop.position;
        const PropModel* model = models_.Find(prop.kind);
        const auto drawn = [model](const char* material) { return model ? "" : material; };
        switch (prop.kind) {
            case PropKind::Bench:
                SolidBox(parent, "Bench", p + Vector3(0, 0.25f, 0), {1.8f, 0.5f, 0.6f},
                         drawn("City Wood"), prop.yaw);
                if (!model) {
                    Part(engine::Matrix4x4::TRS(p, Quaternion::Euler(0, prop.yaw, 0),
                                                Vector3::one()),
                         {0, 0.75f, -0.25f}, {1.8f, 0.6f, 0.1f}, SharedMeshes::Cube(), "City Wood");
                }
                break;
            case PropKind::Bin:
                SolidBox(parent, "Bin", p + Vector3(0, 0.45f, 0), {0.55f, 0.9f, 0.55f},
                         drawn("City Bin"), prop.yaw);
                break;
            case PropKind::Hydrant:
                SolidBox(parent, "Hydrant", p + Vector3(0, 0.35f, 0), {0.3f, 0.7f, 0.3f},
                         drawn("City Hydrant"), prop.yaw);
                break;
            case PropKind::Crate:
                SolidBox(parent, "Crate", p + Vector3(0, 0.5f, 0), {1.0f, 1.0f, 1.0f}, "City Crate",
                         prop.yaw);
                break;
            case PropKind::Dumpster:
                SolidBox(parent, "Dumpster", p + Vector3(0, 0.7f, 0), {1.2f, 1.4f, 2.0f},
                         drawn("City Dumpster"), prop.yaw);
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
        if (model) {
            const engine::Matrix4x4 frame =
                engine::Matrix4x4::TRS(p, Quaternion::Euler(0, prop.yaw, 0), Vector3::one());
            for (const PropModel::Part& part : model->parts) {
                drawings_.Add(part.material, *part.mesh, frame);
            }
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
    const PropModels& models_;
    GameObject& root_;
    MergedDrawings drawings_;
};

}  // namespace

engine::NavMeshBuildSettings CityNavigationSettings() {
    engine::NavMeshBuildSettings settings;
    settings.cellSize = 0.3f;
    return settings;
}

namespace {

// A lit material of the city with a texture; the texture is made once and kept in the texture
// library under `textureName`.
template <class Make>
std::shared_ptr<Material> RegisterTextured(const std::string& name, const Color& tint,
                                           const std::string& textureName, Make make) {
    std::shared_ptr<engine::Texture> texture =
        engine::AssetLibrary<engine::Texture>::Find(textureName);
    if (!texture) {
        texture = make();
        engine::AssetLibrary<engine::Texture>::Add(textureName, texture);
    }
    std::shared_ptr<Material> material = Material::Register(name, tint);
    material->SetMainTexture(texture);
    return material;
}

}  // namespace

void RegisterCityMaterials() {
    namespace textures = engine::ProceduralTextures;
    RegisterTextured("City Asphalt", Color::white(), "City Asphalt",
                     [] { return textures::Asphalt(); });
    RegisterTextured("City Car Park", Color(1.35f, 1.35f, 1.35f), "City Asphalt",
                     [] { return textures::Asphalt(); });
    RegisterTextured("City Grass", Color::white(), "City Grass", [] { return textures::Grass(); });
    RegisterTextured("City Pavement", Color(1.05f, 1.05f, 1.05f), "City Concrete",
                     [] { return textures::Concrete(); });
    RegisterTextured("City Path", Color(0.95f, 0.82f, 0.66f), "City Concrete", [] {
        return textures::Concrete();
    })->depthOffset = kPaintDepthOffset;
    RegisterTextured("City Concrete", Color(0.95f, 0.95f, 0.95f), "City Concrete",
                     [] { return textures::Concrete(); });
    RegisterTextured("City Roof", Color(0.5f, 0.5f, 0.52f), "City Concrete",
                     [] { return textures::Concrete(); });
    for (int i = 0; i < kWallColours; ++i) {
        RegisterTextured(WallMaterial(i), Color::white(), WallMaterial(i), [i] {
            return textures::Facade(kFacades[i], kFacadeTexels, 31u + static_cast<uint32_t>(i));
        });
    }
    Material::Register("City Marking", Color(0.95f, 0.95f, 0.9f), engine::ShadingModel::Unlit)
        ->depthOffset = kPaintDepthOffset;
    Material::Register("City Lit Window", Color(1.0f, 0.86f, 0.55f), engine::ShadingModel::Unlit)
        ->depthOffset = kPaintDepthOffset;
    Material::Register("City Metal", Color(0.25f, 0.27f, 0.3f));
    Material::Register("City Lamp", Color(1.0f, 0.95f, 0.75f), engine::ShadingModel::Unlit);
    Material::Register("City Wood", Color(0.5f, 0.33f, 0.18f));
    Material::Register("City Bin", Color(0.15f, 0.35f, 0.2f));
    Material::Register("City Hydrant", Color(0.8f, 0.12f, 0.1f));
    Material::Register("City Crate", Color(0.6f, 0.45f, 0.25f));
    Material::Register("City Dumpster", Color(0.1f, 0.4f, 0.3f));
    Material::Register("City Ramp", Color(0.75f, 0.55f, 0.15f));
    Material::Register("City Bark", Color(0.35f, 0.24f, 0.15f));
    Material::Register("City Leaves", Color(0.2f, 0.45f, 0.18f));
}

GameObject& BuildCity(engine::Scene& scene, const CityLayout& layout, const PropModels& props) {
    RegisterCityMaterials();
    props.RegisterMaterials();
    return CityAssembler(scene, layout, props).Run();
}

}  // namespace city
