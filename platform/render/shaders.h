/*
 * Holds GLSL program text as constants that pair up through the names of their varyings. The
 * surface and skinned vertex shaders emit the same four outputs, so either can feed the surface
 * fragment shader, which does lighting, shadow and fog. The fullscreen vertex shader supplies the
 * vUv that the sky and grading shaders read, and the overlay pair draws textured geometry given in
 * pixels. Renaming an output means changing each shader that reads it.
 */
#pragma once
// Private to the render module: GLSL sources shared by desktop GL 3.3 and ES 3.0 (the
// version line is added when compiling).

namespace engine::shaders {

// Places each vertex by a model matrix that arrives as an attribute. A mat4 attribute takes four
// consecutive locations, so aModel fills 4 to 7 and no other attribute may use those. The normal
// goes through the upper 3x3 alone, which keeps translation out of it, and the fragment shader
// restores its length.
inline constexpr const char* kSurfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(aModel) * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// Linear blend skinning: each vertex's bone matrices, weighted, from the palette (three texels
// a matrix, its top three rows, from the instance's base); without weight the last matrix of
// the instance, its rigid placement.
inline constexpr const char* kSkinnedVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in uvec4 aBones;
layout(location = 4) in vec4 aWeights;
layout(location = 5) in uint aPaletteBase;
uniform mat4 uViewProjection;
uniform highp sampler2D uPalette;
uniform int uBoneCount;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
const int kPaletteWidth = 1024;
vec4 PaletteRow(int matrix, int row) {
    int texel = matrix * 3 + row;
    return texelFetch(uPalette, ivec2(texel % kPaletteWidth, texel / kPaletteWidth), 0);
}
void main() {
    int base = int(aPaletteBase);
    vec4 row0 = vec4(0.0);
    vec4 row1 = vec4(0.0);
    vec4 row2 = vec4(0.0);
    float total = 0.0;
    for (int k = 0; k < 4; ++k) {
        int bone = int(aBones[k]);
        float weight = aWeights[k];
        if (weight > 0.0 && bone < uBoneCount) {
            row0 += PaletteRow(base + bone, 0) * weight;
            row1 += PaletteRow(base + bone, 1) * weight;
            row2 += PaletteRow(base + bone, 2) * weight;
            total += weight;
        }
    }
    if (total > 0.0) {
        row0 /= total;
        row1 /= total;
        row2 /= total;
    } else {
        row0 = PaletteRow(base + uBoneCount, 0);
        row1 = PaletteRow(base + uBoneCount, 1);
        row2 = PaletteRow(base + uBoneCount, 2);
    }
    vec4 local = vec4(aPosition, 1.0);
    vWorld = vec3(dot(row0, local), dot(row1, local), dot(row2, local));
    vNormal = vec3(dot(row0.xyz, aNormal), dot(row1.xyz, aNormal), dot(row2.xyz, aNormal));
    vUv = aUv;
    vColor = vec4(1.0);
    gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

// Light is summed, multiplied into the base colour, and only then is emission added, so emission
// shows in the dark; fog comes last and covers both. The hemisphere term follows normal.y: 1 gives
// uSkyLight, -1 uGroundLight, 0 an even mix. A point light's w is its range and its fade is
// squared, so half way out it gives 0.5 * 0.5 = 0.25. Places outside the shadow map count as lit.
// Half way through its range fog is 1 - 0.5 * 0.5 = 0.75 complete. The arrays limit the counts to
// 4 directional and 8 point lights.
inline constexpr const char* kSurfaceFragment = R"(
uniform vec4 uColor;
uniform vec4 uTint;
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform vec4 uTextureTransform;
uniform int uLit;
uniform vec3 uAmbient;
uniform vec3 uSkyLight;     // on surfaces facing up
uniform vec3 uGroundLight;  // on surfaces facing down
uniform int uDirectionalCount;
uniform vec3 uDirectionalDirection[4];
uniform vec3 uDirectionalColor[4];
uniform int uPointCount;
uniform vec4 uPointPosition[8];
uniform vec3 uPointColor[8];
uniform int uShadowed;
uniform mat4 uShadowMatrix;
uniform highp sampler2DShadow uShadowMap;
uniform vec3 uEye;
uniform vec4 uFogColor;  // alpha 1 with fog, 0 without
uniform vec2 uFogRange;  // metres from the eye where fog starts and where it is complete
uniform int uAdditive;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 base = uColor * uTint * vColor *
                texture(uTexture, vUv * uTextureTransform.xy + uTextureTransform.zw);
    vec3 color = base.rgb;
    if (uLit == 1) {
        vec3 normal = normalize(vNormal);
        vec3 light = uAmbient + mix(uGroundLight, uSkyLight, normal.y * 0.5 + 0.5);
        for (int i = 0; i < uDirectionalCount; ++i) {
            float facing = max(dot(normal, -uDirectionalDirection[i]), 0.0);
            float lit = 1.0;
            if (i == 0 && uShadowed == 1) {
                // The brightest directional light casts shadows from the shadow map.
                vec4 projected = uShadowMatrix * vec4(vWorld, 1.0);
                vec3 at = projected.xyz / projected.w * 0.5 + 0.5;
                if (all(greaterThan(at, vec3(0.0))) && all(lessThan(at, vec3(1.0)))) {
                    // 0.1 m facing the light to 0.4 m edge-on (the map is 200 m deep):
                    // enough against acne on texels of 3-4 cm, little enough that shadows
                    // stay at the feet that cast them.
                    float bias = 0.0005 + 0.0015 * (1.0 - facing);
                    lit = texture(uShadowMap, vec3(at.xy, at.z - bias));
                }
            }
            light += uDirectionalColor[i] * facing * lit;
        }
        for (int i = 0; i < uPointCount; ++i) {
            vec3 toLight = uPointPosition[i].xyz - vWorld;
            float distance = length(toLight);
            float fade = clamp(1.0 - distance / uPointPosition[i].w, 0.0, 1.0);
            light += uPointColor[i] * fade * fade *
                     max(dot(normal, toLight / max(distance, 0.0001)), 0.0);
        }
        color *= light;
    }
    color += uEmission;
    // Fog thickens quickly past its start and is complete at the far plane; light added on
    // top of the picture fades out instead of turning the fog's colour.
    float along = clamp((distance(vWorld, uEye) - uFogRange.x) /
                        max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    float fog = uFogColor.a * (1.0 - (1.0 - along) * (1.0 - along));
    color = mix(color, uAdditive == 1 ? vec3(0.0) : uFogColor.rgb, fog);
    fragColor = vec4(color, base.a);
}
)";

// For passes where only depth matters: the depth value is written by the fixed pipeline, so the
// colour is a constant. It declares no inputs, so it links with any of the vertex shaders here.
inline constexpr const char* kDepthFragment = R"(
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

// Covers the screen with one triangle made from gl_VertexID, without any vertex buffer. Vertices
// 0, 1 and 2 get corners (0,0), (2,0) and (0,2), which land at (-1,-1), (3,-1) and (-1,3). The
// parts beyond the screen are clipped, and vUv runs from 0 to 1 over what remains. Draw it with
// exactly three vertices.
inline constexpr const char* kFullscreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The sky behind a camera's view: each pixel's view ray from the inverse view-projection,
// coloured by how high it points, with the sun's disc and a glow around it.
inline constexpr const char* kSkyFragment = R"(
uniform mat4 uInverseViewProjection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDirection;  // towards the sun
uniform vec3 uSunColor;      // black without a sun
uniform float uSunCosine;    // cosine of the disc's radius
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec4 nearPoint = uInverseViewProjection * vec4(vUv * 2.0 - 1.0, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(vUv * 2.0 - 1.0, 1.0, 1.0);
    vec3 ray = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    vec3 color = ray.y >= 0.0 ? mix(uHorizon, uZenith, sqrt(ray.y))
                              : mix(uHorizon, uGround, min(-ray.y * 8.0, 1.0));
    float facing = dot(ray, uSunDirection);
    float disc = smoothstep(uSunCosine - 0.00002 - (1.0 - uSunCosine) * 0.1, uSunCosine, facing);
    color += uSunColor * (disc + 0.3 * pow(max(facing, 0.0), 200.0));
    fragColor = vec4(color, 1.0);
}
)";

// Exposure scales the colour before luminance is taken, so both ends of the mix are equally
// bright. Saturation 0 gives grey, 1 leaves the colour alone, and more than 1 pushes it away from
// grey. Pure red at exposure 1 and saturation 0 becomes 0.2126 in all three channels. The output
// is opaque whatever alpha the picture had.
inline constexpr const char* kGradingFragment = R"(
uniform sampler2D uPicture;
uniform float uSaturation;
uniform float uExposure;
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec3 color = texture(uPicture, vUv).rgb * uExposure;
    float luminance = dot(color, vec3(0.2126, 0.7152, 0.0722));
    fragColor = vec4(mix(vec3(luminance), color, uSaturation), 1.0);
}
)";

// Maps pixels to clip space with the origin at the bottom left: on an 800 by 600 uScreen, pixel
// (0,0) goes to (-1,-1) and (400,300) to (0,0). Depth is constant, so overlapping pieces rely on
// draw order.
inline constexpr const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPixel;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPixel / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The vertex colour tints the texture, alpha included, so a plain white texture shows the vertex
// colour unchanged.
inline constexpr const char* kOverlayFragment = R"(
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

}  // namespace engine::shaders
