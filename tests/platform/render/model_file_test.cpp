/*
 * Builds small glTF files in a temporary folder, loads them through ModelFiles and checks the
 * meshes, materials, textures and skins that come out, then that broken or missing files are
 * refused with one logged error. GltfWriter gathers the binary data and the JSON side by side, and
 * Text() joins them, so it is called after the last accessor is added. The fixture points
 * DataFiles at its own folder while a test runs, which lets Write() and the loader use the same
 * relative paths.
 */
#include "platform/render/model_file.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/assets.h"
#include "platform/core/data_files.h"
#include "platform/core/log.h"
#include "tests/support/readable_param_name.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Component type codes as an accessor stores them. The code passed to Accessor() must match its
// element type T, as nothing there compares the two.
constexpr int kFloat = 5126;
constexpr int kUnsignedByte = 5121;
constexpr int kUnsignedShort = 5123;

// Reads three bytes as one 24-bit number and writes it as four digits of six bits. Bytes missing
// at the end count as zero and their digits become '=': the single byte 255 gives "/w==". Empty
// input gives an empty string.
std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t chunk = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                               (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += digits[(chunk >> 18) & 63];
        text += digits[(chunk >> 12) & 63];
        text += i + 1 < bytes.size() ? digits[(chunk >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? digits[chunk & 63] : '=';
    }
    return text;
}

// A glTF document whose one buffer is embedded as base64; accessors are added with their data.
class GltfWriter {
  public:
    GltfWriter() { document_ = {{"asset", {{"version", "2.0"}}}}; }

    template <class T>
    int Accessor(const std::vector<T>& values, int componentType, const char* type, size_t count) {
        // Accessor data has to start at a multiple of its component size. The triangle's three
        // ushort indices end at byte 102, so data added after them starts at 104.
        while (buffer_.size() % 4 != 0) {
            buffer_.push_back(0);
        }
        const size_t offset = buffer_.size();
        buffer_.resize(offset + values.size() * sizeof(T));
        std::memcpy(buffer_.data() + offset, values.data(), values.size() * sizeof(T));
        // The first push_back turns the still absent entry into an array, so no empty arrays need
        // setting up.
        document_["bufferViews"].push_back(
            {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
        const int view = static_cast<int>(document_["bufferViews"].size()) - 1;
        document_["accessors"].push_back({{"bufferView", view},
                                          {"componentType", componentType},
                                          {"count", count},
                                          {"type", type}});
        return static_cast<int>(document_["accessors"].size()) - 1;
    }
    // A reference, so tests can add to the JSON or spoil it in place before calling Text().
    json& document() { return document_; }
    std::string Text() {
        // The buffer entry goes into a copy. The writer's own document stays without it, and the
        // length always fits the bytes gathered so far.
        json out = document_;
        out["buffers"] =
            json::array({{{"byteLength", buffer_.size()},
                          {"uri", "data:application/octet-stream;base64," + Base64(buffer_)}}});
        return out.dump();
    }

  private:
    json document_;
    std::vector<uint8_t> buffer_;
};

// One triangle in the xy plane facing +z (glTF's axes), its vertices named by ushort indices.
int AddTriangleMesh(GltfWriter& gltf, const char* name, json extraAttributes = json::object()) {
    // In a fresh writer the four accessors get the indices 0 positions, 1 normals, 2 uvs and 3
    // vertex indices. The broken files below count on these numbers, so keep the order.
    const int positions =
        gltf.Accessor(std::vector<float>{0, 0, 0, 1, 0, 0, 0.5f, 1, 0}, kFloat, "VEC3", 3);
    const int normals =
        gltf.Accessor(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}, kFloat, "VEC3", 3);
    const int uvs = gltf.Accessor(std::vector<float>{0, 0, 1, 0, 0, 1}, kFloat, "VEC2", 3);
    const int indices = gltf.Accessor(std::vector<uint16_t>{0, 1, 2}, kUnsignedShort, "SCALAR", 3);
    json attributes = {{"POSITION", positions}, {"NORMAL", normals}, {"TEXCOORD_0", uvs}};
    // Extra attributes name accessors by index, so they must have been added to this same writer
    // beforehand.
    attributes.update(extraAttributes);
    gltf.document()["meshes"].push_back(
        {{"name", name},
         {"primitives", json::array({{{"attributes", attributes}, {"indices", indices}}})}});
    return static_cast<int>(gltf.document()["meshes"].size()) - 1;
}

// Appends instead of assigning, so the picture comes out whole even if the encoder delivers it in
// pieces. The context is the vector given to stbi_write_png_to_func.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A 2x2 PNG: top row red, green; bottom row blue, white (PNG rows run top first).
std::string PngDataUri() {
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::vector<uint8_t> png;
    // The last argument is the length of a row in bytes: 2 pixels of 4 channels make 8.
    stbi_write_png_to_func(&AppendBytes, &png, 2, 2, 4, pixels, 8);
    return "data:image/png;base64," + Base64(png);
}

// Gives each test a data folder named after it and puts the previous data root back afterwards,
// since the root is static state shared with other tests.
class ModelFileTest : public ::testing::Test {
  protected:
    ModelFileTest() {
        previous_ = DataFiles::Root();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::path(::testing::TempDir()) / (std::string("model_file_") + test->name());
        // The name of a parameterized test contains a slash, which makes its folder a nested one;
        // create_directories also makes the levels in between.
        fs::create_directories(root_ / "models");
        DataFiles::SetRoot(root_.string());
    }
    ~ModelFileTest() override {
        DataFiles::SetRoot(previous_);
        // With an error_code remove_all reports failure without throwing, which matters in a
        // destructor.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    void Write(const std::string& relative, const std::string& text) {
        // Binary mode keeps line ends as given. The temporary stream closes at the end of the
        // statement, so the file is complete before a test loads it.
        std::ofstream(root_ / relative, std::ios::binary) << text;
    }

    fs::path root_;
    std::string previous_;
};

TEST_F(ModelFileTest, TriangleComesMirroredIntoOurAxesFacingTheSameWayAndIsRegistered) {
    GltfWriter gltf;
    AddTriangleMesh(gltf, "Triangle");
    Write("models/tri.gltf", gltf.Text());
    // Emptied first, so what Find() returns below can only come from this load.
    AssetLibrary<Mesh>::Clear();

    auto model = ModelFiles::LoadAndRegister("models/tri.gltf");

    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->meshes.size(), 1u);
    const Mesh& mesh = *model->meshes[0];
    ASSERT_EQ(mesh.vertices.size(), 3u);
    // The file has this vertex at x = 1: the loader changes axes by negating x.
    EXPECT_EQ(mesh.vertices[1], Vector3(-1, 0, 0));
    EXPECT_EQ(mesh.vertices[2], Vector3(-0.5f, 1, 0));
    ASSERT_EQ(mesh.triangles.size(), 3u);
    // Negating x alone would turn the triangle round: taken in the order 0, 1, 2 the mirrored
    // corners give a cross product with z = -1, against the normal. The check goes through the
    // index list, so it passes only if the winding was flipped as well.
    const Vector3 a = mesh.vertices[mesh.triangles[0]];
    const Vector3 facing =
        Vector3::Cross(mesh.vertices[mesh.triangles[1]] - a, mesh.vertices[mesh.triangles[2]] - a);
    EXPECT_GT(Vector3::Dot(facing, mesh.normals[0]), 0.0f);
    EXPECT_EQ(mesh.normals[0], Vector3(0, 0, 1));
    // glTF's v runs down the image, ours up.
    EXPECT_EQ(mesh.uvs[2], Vector2(0, 0));
    EXPECT_EQ(mesh.uvs[0], Vector2(0, 1));
    EXPECT_TRUE(mesh.boneWeights.empty());
    // The mirrored x values are 0, -1 and -0.5. A box computed before mirroring would have its
    // maximum at 1.
    EXPECT_EQ(mesh.bounds().max().x, 0.0f);
    // The one mesh is found under the file's path and under the path plus its own name, as the
    // same object.
    EXPECT_EQ(AssetLibrary<Mesh>::Find("models/tri.gltf"), model->meshes[0]);
    EXPECT_EQ(AssetLibrary<Mesh>::Find("models/tri.gltf/Triangle"), model->meshes[0]);
}

TEST_F(ModelFileTest, MaterialKeepsItsBaseColourAndTextureWithRowsBottomFirst) {
    GltfWriter gltf;
    AddTriangleMesh(gltf, "Box");
    json& doc = gltf.document();
    doc["meshes"][0]["primitives"][0]["material"] = 0;
    doc["materials"] = json::array(
        {{{"name", "Painted"},
          {"alphaMode", "BLEND"},
          {"pbrMetallicRoughness",
           {{"baseColorFactor", {0.5, 0.25, 1.0, 0.75}}, {"baseColorTexture", {{"index", 0}}}}}}});
    doc["images"] = json::array({{{"uri", PngDataUri()}}});
    // The sampler's two codes must come back as point filtering and clamped wrapping, checked at
    // the end of the test.
    doc["samplers"] = json::array({{{"magFilter", 9728}, {"wrapS", 33071}}});
    doc["textures"] = json::array({{{"source", 0}, {"sampler", 0}}});
    Write("models/box.gltf", gltf.Text());
    AssetLibrary<Material>::Clear();

    auto model = ModelFiles::LoadAndRegister("models/box.gltf");

    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->materials.size(), 1u);
    const auto& material = model->materials[0];
    EXPECT_EQ(model->meshMaterials[0], material);
    EXPECT_EQ(material->color(), Color(0.5f, 0.25f, 1.0f, 0.75f));
    EXPECT_EQ(material->blend, BlendMode::Transparent);
    EXPECT_EQ(material->shading, ShadingModel::Lit);
    const auto texture = material->mainTexture();
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->width(), 2);
    // Row 0 is the bottom one, so the PNG's second row, blue and white, is expected here and its
    // first row at y = 1.
    EXPECT_EQ(texture->GetPixel(0, 0), Color(0, 0, 1, 1));
    EXPECT_EQ(texture->GetPixel(1, 0), Color(1, 1, 1, 1));
    EXPECT_EQ(texture->GetPixel(0, 1), Color(1, 0, 0, 1));
    EXPECT_EQ(texture->GetPixel(1, 1), Color(0, 1, 0, 1));
    EXPECT_EQ(texture->filter, TextureFilter::Point);
    EXPECT_EQ(texture->wrap, TextureWrap::Clamp);
    EXPECT_EQ(AssetLibrary<Material>::Find("models/box.gltf/Painted"), material);
    EXPECT_EQ(AssetLibrary<Material>::Find("models/box.gltf"), material);
    // The texture has no name in the file, so it is registered under "texture" and a number.
    EXPECT_EQ(AssetLibrary<Texture>::Find("models/box.gltf/texture0"), texture);
}

TEST_F(ModelFileTest, SkinGivesJointsTheirParentsPosesAndTheMeshItsWeights) {
    GltfWriter gltf;
    // Four joint slots for each of the three vertices. Vertex 1 is shared by joints 0 and 1 with
    // weights 0.25 and 0.75, while vertex 2 hangs on joint 1 through its first slot.
    const int joints = gltf.Accessor(std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0},
                                     kUnsignedByte, "VEC4", 3);
    const int weights = gltf.Accessor(
        std::vector<float>{1, 0, 0, 0, 0.25f, 0.75f, 0, 0, 1, 0, 0, 0}, kFloat, "VEC4", 3);
    AddTriangleMesh(gltf, "Arm", {{"JOINTS_0", joints}, {"WEIGHTS_0", weights}});
    // Joint 1 sits at (0.5, 1, 0) in glTF's axes, so its inverse bind moves by the opposite.
    std::vector<float> inverseBinds = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,     0,  0, 1,
                                       1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5f, -1, 0, 1};
    // Each matrix is stored column by column, so its translation is in the 13th to 15th numbers.
    const int binds = gltf.Accessor(inverseBinds, kFloat, "MAT4", 2);
    json& doc = gltf.document();
    // Only the parent's "children" list links the two joints, so the loader has to turn it round
    // to get the parents -1 and 0. Rotations are written x, y, z, w; 0.7071068 for both y and w is
    // a quarter turn about y.
    doc["nodes"] = json::array({{{"name", "Shoulder"}, {"children", {1}}},
                                {{"name", "Hand"},
                                 {"translation", {0.5, 1, 0}},
                                 {"rotation", {0, 0.7071068, 0, 0.7071068}}},
                                {{"name", "Body"}, {"mesh", 0}, {"skin", 0}}});
    doc["skins"] =
        json::array({{{"name", "Rig"}, {"joints", {0, 1}}, {"inverseBindMatrices", binds}}});
    Write("models/arm.gltf", gltf.Text());

    auto model = ModelFiles::Load("models/arm.gltf");

    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->skins.size(), 1u);
    const ModelSkin& skin = model->skins[0];
    EXPECT_EQ(skin.jointNames, (std::vector<std::string>{"Shoulder", "Hand"}));
    EXPECT_EQ(skin.jointParents, (std::vector<int>{-1, 0}));
    EXPECT_EQ(skin.localPositions[1], Vector3(-0.5f, 1, 0));
    // A quarter turn about y in glTF's axes is a quarter turn the other way in ours.
    EXPECT_NEAR(Quaternion::Angle(skin.localRotations[1], Quaternion::Euler(0, -90, 0)), 0.0f,
                0.1f);
    // The file's inverse bind moves by (-0.5, -1, 0), which mirrored is (0.5, -1, 0). It takes the
    // joint's own place to the origin: -0.5 + 0.5 and 1 - 1.
    EXPECT_EQ(skin.bindPoses[1].MultiplyPoint3x4(Vector3(-0.5f, 1, 0)), Vector3(0, 0, 0));
    EXPECT_EQ(skin.bindPoses[0].MultiplyPoint3x4(Vector3(1, 2, 3)), Vector3(1, 2, 3));
    const Mesh& mesh = *model->meshes[0];
    ASSERT_EQ(mesh.boneWeights.size(), 3u);
    EXPECT_EQ(mesh.boneWeights[1].bones[1], 1);
    EXPECT_FLOAT_EQ(mesh.boneWeights[1].weights[0], 0.25f);
    EXPECT_FLOAT_EQ(mesh.boneWeights[1].weights[1], 0.75f);
    EXPECT_EQ(mesh.boneWeights[2].bones[0], 1);
}

// One unusable file. The text is a function, so the document is built when its test runs, not when
// the cases are registered.
struct BrokenModel {
    const char* name;
    std::string (*text)();
};
// googletest finds this overload by argument type and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const BrokenModel& model, std::ostream* out) {
    *out << model.name;
}

std::string NotJson() {
    return "{ this is not glTF";
}
std::string IndexPastTheVertices() {
    GltfWriter gltf;
    AddTriangleMesh(gltf, "Bad");
    // The fifth accessor, hence index 4 below. It names vertex 7 where only 0 to 2 exist.
    gltf.Accessor(std::vector<uint16_t>{0, 1, 7}, kUnsignedShort, "SCALAR", 3);
    gltf.document()["meshes"][0]["primitives"][0]["indices"] = 4;
    return gltf.Text();
}
std::string AccessorOutsideItsBuffer() {
    GltfWriter gltf;
    AddTriangleMesh(gltf, "Bad");
    // Accessor 0 holds the positions. 3000 of them would need 36000 bytes, and their buffer view
    // has 36.
    gltf.document()["accessors"][0]["count"] = 3000;
    return gltf.Text();
}
std::string MissingMaterial() {
    GltfWriter gltf;
    AddTriangleMesh(gltf, "Bad");
    // The document has no materials at all, so index 3 leads nowhere.
    gltf.document()["meshes"][0]["primitives"][0]["material"] = 3;
    return gltf.Text();
}

class BrokenModelTest : public ModelFileTest, public ::testing::WithParamInterface<BrokenModel> {};

TEST_P(BrokenModelTest, IsRefusedWithOneLineNamingTheFile) {
    Write("models/broken.gltf", GetParam().text());
    // Capturing starts after the file is written, so the count of one covers just the load.
    LogCapture log;

    EXPECT_EQ(ModelFiles::LoadAndRegister("models/broken.gltf"), nullptr);

    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("models/broken.gltf", LogLevel::Error));
    // A refused file must not leave a mesh behind under its path.
    EXPECT_EQ(AssetLibrary<Mesh>::Find("models/broken.gltf"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenModelTest,
    ::testing::Values(BrokenModel{"NotJson", &NotJson},
                      BrokenModel{"IndexPastTheVertices", &IndexPastTheVertices},
                      BrokenModel{"AccessorOutsideItsBuffer", &AccessorOutsideItsBuffer},
                      BrokenModel{"MissingMaterial", &MissingMaterial}),
    testsupport::ReadableParamName());

TEST_F(ModelFileTest, MissingFileIsRefusedWithOneLine) {
    LogCapture log;
    EXPECT_EQ(ModelFiles::Load("models/none.glb"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("models/none.glb", LogLevel::Error));
}

}  // namespace
}  // namespace engine
