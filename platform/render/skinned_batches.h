#pragma once
// Private to the render module: skinned renderers gathered into instanced draws, with every
// figure's bone matrices in one palette texture that the vertex shader reads.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/math/math.h"
#include "platform/render/gl_internal.h"
#include "platform/render/instance_batches.h"

namespace engine {

class Material;
class SkinnedMeshRenderer;

// Skinned renderers sharing a mesh, a material, a layer, shadow casting and a bone count,
// drawn as one instanced call. Per instance: where its matrices start in the palette, and a
// world sphere that holds every vertex however the bones bend it.
struct SkinnedGroup {
    const MeshEntry* mesh;
    const Material* material;
    int layer;
    bool castShadows;
    int boneCount;
    std::vector<uint32_t> paletteBases;
    std::vector<Vector4> spheres;
};

// Texels of the palette texture a row; a matrix takes three (its top three rows).
inline constexpr int kPaletteWidth = 1024;

class SkinnedBatcher {
  public:
    void Init();
    // Groups the renderers with a mesh, in the order given, and uploads their palette;
    // `fallback` stands in for a missing material. `frame` marks meshes used.
    const std::vector<SkinnedGroup>& Group(const std::vector<SkinnedMeshRenderer*>& renderers,
                                           const Material& fallback, int64_t frame);
    // Binds a group's mesh with the palette bases of `bases` as its instances.
    void Bind(const SkinnedGroup& group, const std::vector<uint32_t>& bases) const;
    GLuint paletteTexture() const { return paletteTexture_; }
    // Frees the GPU copies of meshes gone or not drawn for 120 frames.
    void DropUnused(int64_t frame);
    void Release();

  private:
    void AddToPalette(const std::vector<Matrix4x4>& matrices);
    void UploadPalette();

    GpuMeshCache meshes_;
    std::vector<SkinnedGroup> groups_;  // kept between frames so their lists keep capacity
    std::vector<float> palette_;        // four floats a texel
    std::vector<Matrix4x4> matrices_;
    GLuint paletteTexture_ = 0;
    GLuint instanceBuffer_ = 0;
    int paletteRows_ = 0;
    int maxPaletteRows_ = 0;
};

}  // namespace engine
