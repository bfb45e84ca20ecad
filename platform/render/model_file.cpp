/*
 * Turns a glTF file, text or binary, into a ModelFile of textures, materials, meshes and skins,
 * and can add them to the asset libraries. Load reads the bytes, ParseModel has tinygltf parse
 * them with file access routed through DataFiles, and BuildModel converts the result kind by kind.
 * Vertex data, indices and bind matrices pass through ReadAccessor, which checks ranges first.
 * Geometry, joint poses and bind matrices are all mirrored in x, so a change to that convention
 * must reach every one of them. Helpers report bad data by throwing ModelProblem, which Load turns
 * into a log line and nullptr.
 */
#include "platform/render/model_file.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/core/assets.h"
#include "platform/core/data_files.h"
#include "platform/core/log.h"

namespace engine {
namespace {

namespace tg = tinygltf;

// A malformed part of the file; caught once at the top so the file gets one error line.
struct ModelProblem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Files a .gltf names (buffers, images) are read through the data root like the file itself.
bool ModelFileExists(const std::string& path, void*) {
    std::string problem;
    // The answer is that of IsDataPath alone, and its reason is dropped here; a read that fails
    // later reports its own reason through ModelReadFile.
    return DataFiles::IsDataPath(path, problem);
}

// The path goes back unchanged, with no home folder or environment variable expanded.
std::string ModelExpandPath(const std::string& path, void*) {
    return path;
}

bool ModelReadFile(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                   void*) {
    std::string problem;
    if (!DataFiles::ReadBytes(path, *out, problem)) {
        *err += "cannot read \"" + path + "\": " + problem;
        return false;
    }
    return true;
}

bool ModelRefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&,
                      void*) {
    *err += "model files are read only";
    return false;
}

// Gives tinygltf the base folder for names inside the file: "props/car.gltf" yields "props", and a
// path without a slash yields an empty string.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsBinaryGltf(const std::vector<uint8_t>& bytes) {
    // The size is tested first so that a file shorter than the four-letter mark is not indexed
    // past its end.
    return bytes.size() >= 4 && bytes[0] == 'g' && bytes[1] == 'l' && bytes[2] == 'T' &&
           bytes[3] == 'F';
}

void ParseModel(const std::string& path, const std::vector<uint8_t>& bytes, tg::Model& model) {
    tg::TinyGLTF parser;
    parser.SetFsCallbacks(
        {&ModelFileExists, &ModelExpandPath, &ModelReadFile, &ModelRefuseWrite, nullptr});
    std::string error, warning;
    const auto length = static_cast<unsigned int>(bytes.size());
    const bool parsed =
        IsBinaryGltf(bytes)
            ? parser.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(), length,
                                          FolderOf(path))
            : parser.LoadASCIIFromString(&model, &error, &warning,
                                         reinterpret_cast<const char*>(bytes.data()), length,
                                         FolderOf(path));
    if (!parsed) {
        // tinygltf ends its messages with line breaks and may join several; removing them keeps
        // the report on one log line.
        error.erase(std::remove(error.begin(), error.end(), '\n'), error.end());
        throw ModelProblem(error.empty() ? "not a glTF file" : error);
    }
}

// Looks up an index taken from the file. tinygltf uses -1 for an absent reference, so a required
// one that is missing fails here too, as in "buffer view -1 does not exist". The result refers
// into the list and must not outlive it.
template <class T>
const T& Element(const std::vector<T>& list, int index, const char* what) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        throw ModelProblem(std::string(what) + " " + std::to_string(index) + " does not exist");
    }
    return list[static_cast<size_t>(index)];
}

// One accessor's elements, checked to lie inside their buffer.
struct AccessorView {
    // Points into the parsed model's buffer without owning it, so a view is valid only while that
    // model lives and its buffers stay unchanged.
    const uint8_t* first = nullptr;
    size_t count = 0;
    size_t stride = 0;
    int components = 0;
    int componentType = 0;
    bool normalized = false;
};

// Follows accessor, buffer view and buffer, and proves that the view lies in the buffer and the
// elements in the view before any pointer is formed. ReadComponent relies on this and does no
// range check of its own.
AccessorView ViewAccessor(const tg::Model& model, int index) {
    const tg::Accessor& accessor = Element(model.accessors, index, "accessor");
    const tg::BufferView& view = Element(model.bufferViews, accessor.bufferView, "buffer view");
    const tg::Buffer& buffer = Element(model.buffers, view.buffer, "buffer");
    const int componentSize =
        tg::GetComponentSizeInBytes(static_cast<uint32_t>(accessor.componentType));
    const int components = tg::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
    if (componentSize <= 0 || components <= 0) {
        throw ModelProblem("accessor " + std::to_string(index) + " has an unknown type");
    }
    const size_t elementSize = static_cast<size_t>(componentSize) * components;
    // A stride of 0 means the elements are tightly packed, so the step is then the element size
    // itself.
    const size_t stride = view.byteStride > 0 ? view.byteStride : elementSize;
    // The sum is compared with byteOffset below because an unsigned addition that wraps round
    // would give a smaller number and could look as if it fitted.
    const size_t viewEnd = view.byteOffset + view.byteLength;
    const bool viewInside = view.byteOffset <= buffer.data.size() && viewEnd >= view.byteOffset &&
                            viewEnd <= buffer.data.size();
    // The last element needs only its own bytes, not a full stride. Three 12-byte elements at
    // stride 16 span 2 * 16 + 12 = 44 bytes, not 48. An empty accessor spans 0, which also avoids
    // computing count - 1 from zero.
    const size_t span = accessor.count == 0 ? 0 : (accessor.count - 1) * stride + elementSize;
    // Every element takes at least one byte, so a count above the view's length cannot fit. The
    // offset is tested before the subtraction, which would otherwise wrap.
    const bool fits = accessor.count <= view.byteLength && accessor.byteOffset <= view.byteLength &&
                      span <= view.byteLength - accessor.byteOffset;
    if (!viewInside || !fits || stride < elementSize) {
        throw ModelProblem("accessor " + std::to_string(index) + " reaches outside its buffer");
    }
    return {buffer.data.data() + view.byteOffset + accessor.byteOffset,
            accessor.count,
            stride,
            components,
            accessor.componentType,
            accessor.normalized};
}

double ReadComponent(const AccessorView& view, size_t element, int component) {
    const uint8_t* at = view.first + element * view.stride;
    // The sample argument only carries the type to read; its value is unused. memcpy is used
    // because a file offset need not be aligned for that type.
    auto read = [&](auto sample, double scale) {
        decltype(sample) value;
        std::memcpy(&value, at + component * sizeof(value), sizeof(value));
        // Normalized integers map to 0..1, or -1..1 when signed. A byte of -128 gives -128 / 127,
        // a little below -1, and is clamped to -1; an unsigned 51 gives 51 / 255 = 0.2.
        return view.normalized ? std::max(value / scale, -1.0) : static_cast<double>(value);
    };
    switch (view.componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
            return read(int8_t{}, 127.0);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return read(uint8_t{}, 255.0);
        case TINYGLTF_COMPONENT_TYPE_SHORT:
            return read(int16_t{}, 32767.0);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return read(uint16_t{}, 65535.0);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            return read(uint32_t{}, 4294967295.0);
        // Floats are returned as stored, whatever the normalized flag says, since there is no
        // integer range to scale by.
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float value;
            std::memcpy(&value, at + component * sizeof(value), sizeof(value));
            return value;
        }
        default:
            throw ModelProblem("an accessor has an unsupported component type");
    }
}

// The accessor's elements as `components` numbers each; it must have exactly that many.
std::vector<double> ReadAccessor(const tg::Model& model, int index, int components) {
    const AccessorView view = ViewAccessor(model, index);
    if (view.components != components) {
        throw ModelProblem("accessor " + std::to_string(index) + " has " +
                           std::to_string(view.components) + " components, not " +
                           std::to_string(components));
    }
    // Values are laid out element after element, so component c of element e sits at e *
    // components + c. Doubles hold every 32-bit index exactly, which lets triangle indices share
    // this path with the float data.
    std::vector<double> values;
    values.reserve(view.count * static_cast<size_t>(components));
    for (size_t element = 0; element < view.count; ++element) {
        for (int component = 0; component < components; ++component) {
            const double value = ReadComponent(view, element, component);
            if (!std::isfinite(value)) {
                throw ModelProblem("accessor " + std::to_string(index) +
                                   " holds a non-finite value");
            }
            values.push_back(value);
        }
    }
    return values;
}

// Returns -1 when the primitive lacks the attribute; callers test for a negative number to tell
// optional data from required data.
int AttributeAccessor(const tg::Primitive& primitive, const char* name) {
    const auto it = primitive.attributes.find(name);
    return it == primitive.attributes.end() ? -1 : it->second;
}

// glTF is right-handed; mirroring x makes it left-handed and keeps the model facing +z.
Vector3 MirroredPoint(const std::vector<double>& values, size_t vertex) {
    return {static_cast<float>(-values[vertex * 3]), static_cast<float>(values[vertex * 3 + 1]),
            static_cast<float>(values[vertex * 3 + 2])};
}

// Applies the x mirror on both sides of the matrix, so that it takes mirrored points to mirrored
// points. Entries with exactly one of row and column equal to 0 change sign: the x translation at
// (0, 3) flips, while (0, 0) would flip twice and stays.
Matrix4x4 MirroredMatrix(const Matrix4x4& matrix) {
    Matrix4x4 mirrored = matrix;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            if ((row == 0) != (col == 0)) {
                mirrored(row, col) = -matrix(row, col);
            }
        }
    }
    return mirrored;
}

// Returns indices counted from the primitive's own first vertex, in the file's winding;
// AppendPrimitive adds the base and reverses the order.
std::vector<uint32_t> PrimitiveTriangles(const tg::Model& model, const tg::Primitive& primitive,
                                         size_t vertexCount) {
    std::vector<uint32_t> indices;
    // Without an index list the vertices are used in sequence, three to a triangle.
    if (primitive.indices < 0) {
        for (size_t i = 0; i < vertexCount; ++i) {
            indices.push_back(static_cast<uint32_t>(i));
        }
    } else {
        for (double index : ReadAccessor(model, primitive.indices, 1)) {
            // Checked against this primitive's vertices, not the whole mesh, since adding the base
            // could otherwise make a bad index land on another primitive's vertex.
            if (index < 0 || index >= static_cast<double>(vertexCount)) {
                throw ModelProblem("a triangle names vertex " + std::to_string(index) + " of " +
                                   std::to_string(vertexCount));
            }
            indices.push_back(static_cast<uint32_t>(index));
        }
    }
    // AppendPrimitive reads indices i, i + 1 and i + 2 in steps of three, so a leftover one or two
    // would take it past the end.
    if (indices.size() % 3 != 0) {
        throw ModelProblem("a primitive's index count is not a multiple of 3");
    }
    return indices;
}

void AppendBoneWeights(const tg::Model& model, const tg::Primitive& primitive, size_t vertexCount,
                       Mesh& mesh) {
    const int jointsAccessor = AttributeAccessor(primitive, "JOINTS_0");
    const int weightsAccessor = AttributeAccessor(primitive, "WEIGHTS_0");
    // Joints without weights, or the reverse, count as no skinning at all; the mesh is left
    // untouched and PadAttributes fills the gap.
    if (jointsAccessor < 0 || weightsAccessor < 0) {
        return;
    }
    const std::vector<double> joints = ReadAccessor(model, jointsAccessor, 4);
    const std::vector<double> weights = ReadAccessor(model, weightsAccessor, 4);
    // Both lists hold four numbers per vertex, and the loop below indexes them by vertex without
    // further checks.
    if (joints.size() != vertexCount * 4 || weights.size() != vertexCount * 4) {
        throw ModelProblem("a primitive's joints or weights do not match its vertices");
    }
    for (size_t vertex = 0; vertex < vertexCount; ++vertex) {
        BoneWeight weight;
        for (size_t k = 0; k < 4; ++k) {
            weight.bones[k] = static_cast<int>(joints[vertex * 4 + k]);
            weight.weights[k] = static_cast<float>(weights[vertex * 4 + k]);
        }
        mesh.boneWeights.push_back(weight);
    }
}

// Primitives without an attribute others have get defaults, so every list stays one per vertex.
void PadAttributes(Mesh& mesh, size_t vertexCount) {
    // Taking the larger size means the lists can only grow here, so data already read is kept.
    mesh.normals.resize(std::max(mesh.normals.size(), vertexCount));
    mesh.uvs.resize(std::max(mesh.uvs.size(), vertexCount));
    BoneWeight rigid;
    // All four weights are set to zero, so a padded vertex is pulled by no bone.
    rigid.weights = {0.0f, 0.0f, 0.0f, 0.0f};
    mesh.boneWeights.resize(std::max(mesh.boneWeights.size(), vertexCount), rigid);
}

// Records which attributes at least one primitive supplied. After padding the lists are full
// either way, so their sizes can no longer tell BuildMesh this.
struct MeshAttributesSeen {
    bool normals = false;
    bool uvs = false;
    bool boneWeights = false;
};

// Adds one primitive's vertices, attributes and triangles to the end of the mesh. Each call leaves
// the attribute lists as long as the vertex list, which is what the next call builds on.
void AppendPrimitive(const tg::Model& model, const tg::Primitive& primitive, Mesh& mesh,
                     MeshAttributesSeen& seen) {
    const int positionAccessor = AttributeAccessor(primitive, "POSITION");
    if (positionAccessor < 0) {
        throw ModelProblem("a primitive has no POSITION");
    }
    const std::vector<double> positions = ReadAccessor(model, positionAccessor, 3);
    const size_t vertexCount = positions.size() / 3;
    // Taken before any vertex is added: it is both the offset for this primitive's indices and the
    // length the attribute lists should have at this point.
    const size_t base = mesh.vertices.size();
    for (size_t vertex = 0; vertex < vertexCount; ++vertex) {
        mesh.vertices.push_back(MirroredPoint(positions, vertex));
    }
    if (const int normalAccessor = AttributeAccessor(primitive, "NORMAL"); normalAccessor >= 0) {
        const std::vector<double> normals = ReadAccessor(model, normalAccessor, 3);
        if (normals.size() != positions.size()) {
            throw ModelProblem("a primitive's normals do not match its vertices");
        }
        mesh.normals.resize(base);
        for (size_t vertex = 0; vertex < vertexCount; ++vertex) {
            // A mirror does not change lengths, so negating x serves directions as well as points
            // and unit normals stay unit length.
            mesh.normals.push_back(MirroredPoint(normals, vertex));
        }
        seen.normals = true;
    }
    if (const int uvAccessor = AttributeAccessor(primitive, "TEXCOORD_0"); uvAccessor >= 0) {
        const std::vector<double> uvs = ReadAccessor(model, uvAccessor, 2);
        if (uvs.size() != vertexCount * 2) {
            throw ModelProblem("a primitive's texture coordinates do not match its vertices");
        }
        mesh.uvs.resize(base);
        // glTF images start at the top row; ours at the bottom.
        for (size_t vertex = 0; vertex < vertexCount; ++vertex) {
            mesh.uvs.emplace_back(static_cast<float>(uvs[vertex * 2]),
                                  static_cast<float>(1.0 - uvs[vertex * 2 + 1]));
        }
        seen.uvs = true;
    }
    const size_t weightsBefore = mesh.boneWeights.size();
    mesh.boneWeights.resize(std::min(weightsBefore, base));
    AppendBoneWeights(model, primitive, vertexCount, mesh);
    // AppendBoneWeights returns nothing, so growth past base shows whether it added weights. This
    // has to come before PadAttributes, which would lengthen the list in any case.
    seen.boneWeights = seen.boneWeights || mesh.boneWeights.size() > base;
    PadAttributes(mesh, mesh.vertices.size());
    // Mirroring turns the winding over, so each triangle is taken the other way round.
    const std::vector<uint32_t> indices = PrimitiveTriangles(model, primitive, vertexCount);
    for (size_t i = 0; i < indices.size(); i += 3) {
        // The second and third corners trade places: with base 4, the file's triangle (0, 1, 2)
        // becomes (4, 6, 5).
        mesh.triangles.push_back(static_cast<uint32_t>(base + indices[i]));
        mesh.triangles.push_back(static_cast<uint32_t>(base + indices[i + 2]));
        mesh.triangles.push_back(static_cast<uint32_t>(base + indices[i + 1]));
    }
}

// In tinygltf a mode of -1 means unset, and glTF then assumes triangles. BuildMesh passes over
// points, lines, strips and fans without an error.
bool IsTriangleList(const tg::Primitive& primitive) {
    return primitive.mode == TINYGLTF_MODE_TRIANGLES || primitive.mode == -1;
}

// Joins all triangle primitives of a glTF mesh into one Mesh. One with no such primitive still
// comes back, empty, so the list of meshes keeps the file's numbering.
std::shared_ptr<Mesh> BuildMesh(const tg::Model& model, const tg::Mesh& source) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = source.name;
    MeshAttributesSeen seen;
    for (const tg::Primitive& primitive : source.primitives) {
        if (IsTriangleList(primitive)) {
            AppendPrimitive(model, primitive, *mesh, seen);
        }
    }
    // If no primitive had texture coordinates, the list holds nothing but padding and is emptied;
    // bone weights are treated likewise.
    if (!seen.uvs) {
        mesh->uvs.clear();
    }
    if (!seen.boneWeights) {
        mesh->boneWeights.clear();
    }
    if (!seen.normals) {
        // Runs after every primitive is in, because it needs the finished vertices and triangles.
        mesh->RecalculateNormals();
    }
    mesh->RecalculateBounds();
    return mesh;
}

// The image channel our RGBA channel comes from: grey spreads over red, green and blue;
// -1 where there is none (alpha then reads opaque).
int SourceChannel(int components, int channel) {
    // Colour images map straight across: channel 3 of an RGB image is outside its three components
    // and gives -1, which ImageChannel reads as 255.
    if (components >= 3) {
        return channel < components ? channel : -1;
    }
    if (channel < 3) {
        return 0;
    }
    // A two-component image is grey plus alpha, so alpha comes from component 1; a single grey
    // component has none.
    return components == 2 ? 1 : -1;
}

uint8_t ImageChannel(const tg::Image& image, size_t texel, int channel) {
    const int source = SourceChannel(image.component, channel);
    if (source < 0) {
        return 255;
    }
    const size_t bytesPerChannel = static_cast<size_t>(image.bits / 8);
    // Channels are interleaved by texel. In an 8-bit grey and alpha image, the alpha of texel 3 is
    // at (3 * 2 + 1) * 1 = 7.
    const size_t at = (texel * static_cast<size_t>(image.component) + source) * bytesPerChannel;
    // 16-bit channels keep their high byte (little-endian).
    return image.image[at + bytesPerChannel - 1];
}

// Converts a decoded image to four 8-bit channels per texel and takes wrap, filter and mipmap
// settings from the sampler. Without a sampler the Texture keeps its defaults.
std::shared_ptr<Texture> BuildTexture(const tg::Model& model, const tg::Texture& source) {
    const tg::Image& image = Element(model.images, source.source, "image");
    const bool supported =
        (image.bits == 8 || image.bits == 16) && image.component >= 1 && image.component <= 4;
    if (!supported || image.width < 1 || image.height < 1 || image.width > Texture::kMaxSize ||
        image.height > Texture::kMaxSize) {
        throw ModelProblem("image " + std::to_string(source.source) + " has an unsupported format");
    }
    const size_t texels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // ImageChannel indexes the pixel data unchecked, so the byte count must match width, height,
    // components and depth exactly.
    if (image.image.size() != texels * static_cast<size_t>(image.component * image.bits / 8)) {
        throw ModelProblem("image " + std::to_string(source.source) + " has the wrong size");
    }
    auto texture = std::make_shared<Texture>(image.width, image.height);
    std::vector<uint8_t>& bytes = texture->mutableBytes();
    for (int y = 0; y < image.height; ++y) {
        // Rows are stored bottom first to match the 1 - v applied to texture coordinates in
        // AppendPrimitive; the two must change together. In an image 4 high, row 0 goes to row 3.
        const int flippedRow = image.height - 1 - y;
        for (int x = 0; x < image.width; ++x) {
            const size_t texel = static_cast<size_t>(y) * image.width + x;
            const size_t target = (static_cast<size_t>(flippedRow) * image.width + x) * 4;
            for (int channel = 0; channel < 4; ++channel) {
                bytes[target + channel] = ImageChannel(image, texel, channel);
            }
        }
    }
    if (source.sampler >= 0) {
        const tg::Sampler& sampler = Element(model.samplers, source.sampler, "sampler");
        if (sampler.wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE) {
            texture->wrap = TextureWrap::Clamp;
        }
        if (sampler.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) {
            texture->filter = TextureFilter::Point;
        }
        // The four mipmapped filters have constants from this one upwards, while plain nearest,
        // plain linear and tinygltf's unset -1 are lower and turn mipmaps off.
        texture->mipmaps = sampler.minFilter >= TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST;
    }
    return texture;
}

// Channels that the list lacks read as 1, so an empty factor gives opaque white and three numbers
// give an opaque colour.
Color ColorOf(const std::vector<double>& factor) {
    const auto channel = [&](size_t i, double fallback) {
        return static_cast<float>(i < factor.size() ? factor[i] : fallback);
    };
    return {channel(0, 1.0), channel(1, 1.0), channel(2, 1.0), channel(3, 1.0)};
}

// The textures must be in the file's texture order, since the material refers to them by index.
std::shared_ptr<Material> BuildMaterial(const tg::Material& source,
                                        const std::vector<std::shared_ptr<Texture>>& textures) {
    const bool unlit = source.extensions.count("KHR_materials_unlit") > 0;
    auto material = Material::Create(ColorOf(source.pbrMetallicRoughness.baseColorFactor),
                                     unlit ? ShadingModel::Unlit : ShadingModel::Lit);
    material->name = source.name;
    // Only BLEND changes the blend mode; any other alpha mode keeps the material opaque.
    if (source.alphaMode == "BLEND") {
        material->blend = BlendMode::Transparent;
    }
    const int textureIndex = source.pbrMetallicRoughness.baseColorTexture.index;
    if (textureIndex >= 0) {
        material->SetMainTexture(Element(textures, textureIndex, "texture"));
    }
    const Color emission = ColorOf(source.emissiveFactor);
    // The size test is needed because ColorOf fills gaps with 1, which would make a material
    // without an emissive factor glow white. Black is left unset too, as it adds nothing.
    if (source.emissiveFactor.size() >= 3 && (emission.r > 0 || emission.g > 0 || emission.b > 0)) {
        material->SetColor("_EmissionColor", Color(emission.r, emission.g, emission.b));
    }
    return material;
}

// Appends one joint's local position, rotation and scale, mirrored like the vertices. glTF gives a
// node either a matrix or separate parts, and parts that are absent keep their starting values.
void PoseJoint(const tg::Node& node, ModelSkin& skin) {
    Vector3 position, scale{1.0f, 1.0f, 1.0f};
    Quaternion rotation = Quaternion::identity();
    if (node.matrix.size() == 16) {
        Matrix4x4 matrix;
        for (size_t i = 0; i < 16; ++i) {
            matrix.m[i] = static_cast<float>(node.matrix[i]);
        }
        matrix = MirroredMatrix(matrix);
        // The transformed axes carry both rotation and scale: their lengths become the scale, and
        // the directions of forward and up rebuild the rotation.
        const Vector3 right = matrix.MultiplyVector({1, 0, 0});
        const Vector3 up = matrix.MultiplyVector({0, 1, 0});
        const Vector3 forward = matrix.MultiplyVector({0, 0, 1});
        position = matrix.MultiplyPoint3x4(Vector3::zero());
        scale = {right.magnitude(), up.magnitude(), forward.magnitude()};
        rotation = Quaternion::LookRotation(forward.normalized(), up.normalized());
    } else {
        if (node.translation.size() == 3) {
            position = MirroredPoint(node.translation, 0);
        }
        if (node.rotation.size() == 4) {
            // Mirroring x reverses turns about y and z but not about x, so those two components
            // change sign. A quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0,
            // 0.707).
            rotation = Quaternion(static_cast<float>(node.rotation[0]),
                                  static_cast<float>(-node.rotation[1]),
                                  static_cast<float>(-node.rotation[2]),
                                  static_cast<float>(node.rotation[3]))
                           .normalized();
        }
        if (node.scale.size() == 3) {
            // Scale has no sign change: a mirror leaves the stretch along each axis as it was.
            scale = {static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]),
                     static_cast<float>(node.scale[2])};
        }
    }
    skin.localPositions.push_back(position);
    skin.localRotations.push_back(rotation);
    skin.localScales.push_back(scale);
}

// Returns the parent's position in the skin's joint list, not its node number: with joints {7, 9}
// and node 9 a child of node 7, the result for 9 is 0. A root, or a joint whose parent is outside
// the skin, gives -1.
int JointParent(const tg::Model& model, const std::vector<int>& joints, int node) {
    for (size_t j = 0; j < joints.size(); ++j) {
        const std::vector<int>& children = model.nodes[static_cast<size_t>(joints[j])].children;
        if (std::find(children.begin(), children.end(), node) != children.end()) {
            return static_cast<int>(j);
        }
    }
    return -1;
}

std::vector<Matrix4x4> ReadBindPoses(const tg::Model& model, const tg::Skin& source) {
    // glTF lets a skin leave out its inverse bind matrices, which then count as identity.
    std::vector<Matrix4x4> poses(source.joints.size(), Matrix4x4::identity());
    if (source.inverseBindMatrices < 0) {
        return poses;
    }
    const std::vector<double> values = ReadAccessor(model, source.inverseBindMatrices, 16);
    if (values.size() != poses.size() * 16) {
        throw ModelProblem("a skin's bind matrices do not match its joints");
    }
    for (size_t j = 0; j < poses.size(); ++j) {
        for (size_t i = 0; i < 16; ++i) {
            poses[j].m[i] = static_cast<float>(values[j * 16 + i]);
        }
        // The vertices these matrices act on are already mirrored, so the matrices need the same
        // change or skinned parts would be displaced.
        poses[j] = MirroredMatrix(poses[j]);
    }
    return poses;
}

// The name, parent, pose and bind lists are parallel, one entry per joint in the skin's own order,
// and that order is what the vertices' bone numbers refer to.
ModelSkin BuildSkin(const tg::Model& model, const tg::Skin& source) {
    ModelSkin skin;
    skin.name = source.name;
    for (int joint : source.joints) {
        const tg::Node& node = Element(model.nodes, joint, "node");
        skin.jointNames.push_back(node.name);
        skin.jointParents.push_back(JointParent(model, source.joints, joint));
        PoseJoint(node, skin);
    }
    skin.bindPoses = ReadBindPoses(model, source);
    return skin;
}

// The order matters: materials look up finished textures by index, and meshes look up finished
// materials. Each list keeps the file's order so that those indices hold.
std::shared_ptr<ModelFile> BuildModel(const tg::Model& model) {
    auto file = std::make_shared<ModelFile>();
    for (const tg::Texture& texture : model.textures) {
        file->textures.push_back(BuildTexture(model, texture));
    }
    for (const tg::Material& material : model.materials) {
        file->materials.push_back(BuildMaterial(material, file->textures));
    }
    for (const tg::Mesh& mesh : model.meshes) {
        file->meshes.push_back(BuildMesh(model, mesh));
        // The primitives are merged into one mesh, so a single material stands for them all: that
        // of the first primitive, or nullptr if it names none.
        const int material = mesh.primitives.empty() ? -1 : mesh.primitives.front().material;
        file->meshMaterials.push_back(
            material < 0 ? nullptr : Element(file->materials, material, "material"));
    }
    for (const tg::Skin& skin : model.skins) {
        file->skins.push_back(BuildSkin(model, skin));
    }
    return file;
}

// Adds each asset under the file's path, a slash and its own name, or its kind and position when
// unnamed: the second unnamed mesh ends in "/mesh1".
template <class T>
void RegisterAll(const std::string& path, const std::vector<std::shared_ptr<T>>& assets,
                 const char* kind) {
    for (size_t i = 0; i < assets.size(); ++i) {
        const std::string& own = assets[i]->name;
        AssetLibrary<T>::Add(path + "/" + (own.empty() ? kind + std::to_string(i) : own),
                             assets[i]);
    }
}

}  // namespace

namespace ModelFiles {

std::shared_ptr<ModelFile> Load(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!DataFiles::ReadBytes(path, bytes, problem)) {
        Log::Error("model: cannot read \"" + path + "\": " + problem);
        return nullptr;
    }
    // ModelProblem is the only exception turned into nullptr here, so helpers that find bad data
    // need to throw that type.
    try {
        tg::Model model;
        ParseModel(path, bytes, model);
        return BuildModel(model);
    } catch (const ModelProblem& error) {
        Log::Error("model: cannot read \"" + path + "\": " + error.what());
        return nullptr;
    }
}

// Registers nothing unless the whole file loaded, so a failure part way leaves no stray entries in
// the libraries.
std::shared_ptr<ModelFile> LoadAndRegister(const std::string& path) {
    std::shared_ptr<ModelFile> file = Load(path);
    if (!file) {
        return nullptr;
    }
    RegisterAll(path, file->meshes, "mesh");
    RegisterAll(path, file->materials, "material");
    // BuildTexture sets no name, so textures are registered by position.
    for (size_t i = 0; i < file->textures.size(); ++i) {
        AssetLibrary<Texture>::Add(path + "/texture" + std::to_string(i), file->textures[i]);
    }
    // The bare path stands for the first mesh and its material, so simple files can be named
    // without knowing what is inside. meshMaterials has one entry per mesh, which makes its front
    // valid here.
    if (!file->meshes.empty()) {
        AssetLibrary<Mesh>::Add(path, file->meshes.front());
        if (file->meshMaterials.front()) {
            AssetLibrary<Material>::Add(path, file->meshMaterials.front());
        }
    }
    return file;
}

}  // namespace ModelFiles

}  // namespace engine
