#include "platform/animation/humanoid_body.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/humanoid.h"
#include "platform/core/assets.h"

namespace engine::Humanoid {
namespace {

constexpr float kTau = 6.2831853f;

// One cross-section of a part: an ellipse around `centre` spanned by the part's two axes.
struct Ring {
    Vector3 centre;
    float radiusA;  // metres along the part's first axis
    float radiusB;  // metres along its second axis
    BoneWeight weight;
};

BoneWeight OneBone(Bone bone) {
    BoneWeight weight;
    weight.bones = {bone, 0, 0, 0};
    weight.weights = {1.0f, 0.0f, 0.0f, 0.0f};
    return weight;
}

// `from` fading into `to`: the share of `to` is `t`, 0..1.
BoneWeight Blend(Bone from, Bone to, float t) {
    const float share = std::clamp(t, 0.0f, 1.0f);
    BoneWeight weight;
    weight.bones = {from, to, 0, 0};
    weight.weights = {1.0f - share, share, 0.0f, 0.0f};
    return weight;
}

// Where a bone stands in the rest pose, in root space.
Vector3 RestPosition(int bone) {
    Vector3 position;
    for (int at = bone; at >= 0; at = Bones()[at].parent) {
        position = position + Bones()[at].restPosition;
    }
    return position;
}

// A closed tube through `rings` (the part runs from the first ring to the last along
// cross(axisA, axisB)), `segments` vertices a ring, its regions chosen per vertex. Each ring
// with a zero radius closes the tube there.
template <class RegionOf>
void AddTube(Mesh& mesh, const std::vector<Ring>& rings, const Vector3& axisA, const Vector3& axisB,
             int segments, RegionOf regionOf) {
    const auto first = static_cast<uint32_t>(mesh.vertices.size());
    const auto stride = static_cast<uint32_t>(segments + 1);
    for (const Ring& ring : rings) {
        for (int i = 0; i <= segments; ++i) {
            const float angle = kTau * static_cast<float>(i) / static_cast<float>(segments);
            const Vector3 offset =
                axisA * (std::cos(angle) * ring.radiusA) + axisB * (std::sin(angle) * ring.radiusB);
            mesh.vertices.push_back(ring.centre + offset);
            mesh.uvs.push_back(RegionUv(regionOf(ring.centre + offset, offset)));
            mesh.boneWeights.push_back(ring.weight);
        }
    }
    for (uint32_t k = 0; k + 1 < rings.size(); ++k) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
            const uint32_t a = first + k * stride + i;
            const uint32_t c = a + stride;
            mesh.triangles.insert(mesh.triangles.end(), {a, a + 1, c, a + 1, c + 1, c});
        }
    }
}

void AddTube(Mesh& mesh, const std::vector<Ring>& rings, const Vector3& axisA, const Vector3& axisB,
             int segments, BodyRegion region) {
    AddTube(mesh, rings, axisA, axisB, segments,
            [region](const Vector3&, const Vector3&) { return region; });
}

// Rings rounding off a tube's end at `centre` over `length` metres towards `outward`, from
// radii (a, b) down to a point; listed from the tube's side to the tip.
std::vector<Ring> RoundEnd(const Vector3& centre, const Vector3& outward, float length, float a,
                           float b, const BoneWeight& weight) {
    std::vector<Ring> rings;
    constexpr int kSteps = 4;
    for (int step = 1; step <= kSteps; ++step) {
        const float angle = 0.25f * kTau * static_cast<float>(step) / kSteps;
        const float scale = std::cos(angle);
        rings.push_back(
            {centre + outward * (length * std::sin(angle)), a * scale, b * scale, weight});
    }
    return rings;
}

std::vector<Ring> Capped(std::vector<Ring> body, const Vector3& along, float startLength,
                         float endLength) {
    const Ring& head = body.front();
    std::vector<Ring> start =
        RoundEnd(head.centre, along * -1.0f, startLength, head.radiusA, head.radiusB, head.weight);
    const Ring& tail = body.back();
    std::vector<Ring> end =
        RoundEnd(tail.centre, along, endLength, tail.radiusA, tail.radiusB, tail.weight);
    std::vector<Ring> rings(start.rbegin(), start.rend());
    rings.insert(rings.end(), body.begin(), body.end());
    rings.insert(rings.end(), end.begin(), end.end());
    return rings;
}

const Vector3 kUp(0, 1, 0);
const Vector3 kX(1, 0, 0);
const Vector3 kZ(0, 0, 1);

// Hips to the base of the neck: trousers, a belt, then the shirt, the hips' weight passing to
// the spine and the chest on the way up.
void AddTorso(Mesh& mesh) {
    const float waist = RestPosition(Spine).y;
    const float chest = RestPosition(Chest).y;
    const float neck = RestPosition(Neck).y;
    auto at = [](float y, float halfWidth, float halfDepth, BoneWeight weight) {
        return Ring{{0, y, 0}, halfDepth, halfWidth, weight};
    };
    const std::vector<Ring> trousers = {
        at(0.84f, 0.15f, 0.1f, OneBone(Hips)),
        at(0.9f, 0.165f, 0.11f, OneBone(Hips)),
        at(0.97f, 0.16f, 0.105f, Blend(Hips, Spine, 0.2f)),
    };
    AddTube(mesh, Capped(trousers, kUp, 0.06f, 0.0f), kZ, kX, 16, BodyRegion::Trousers);
    // The end cap above is flat; the belt and shirt overlap it, so it never shows.
    AddTube(mesh,
            {at(0.97f, 0.162f, 0.107f, Blend(Hips, Spine, 0.2f)),
             at(waist + 0.02f, 0.152f, 0.102f, Blend(Hips, Spine, 0.6f))},
            kZ, kX, 16, BodyRegion::Belt);
    const std::vector<Ring> shirt = {
        at(waist + 0.02f, 0.15f, 0.1f, Blend(Hips, Spine, 0.6f)),
        at(waist + 0.1f, 0.148f, 0.1f, Blend(Spine, Chest, 0.3f)),
        at(chest + 0.03f, 0.17f, 0.115f, Blend(Spine, Chest, 0.8f)),
        at(chest + 0.12f, 0.18f, 0.115f, OneBone(Chest)),
        at(neck - 0.06f, 0.2f, 0.1f, OneBone(Chest)),
        at(neck - 0.02f, 0.17f, 0.08f, OneBone(Chest)),
    };
    AddTube(mesh, Capped(shirt, kUp, 0.0f, 0.05f), kZ, kX, 16, BodyRegion::Shirt);
}

// The neck and the head: a skin face with hair over the crown and the back, eyes and a nose.
void AddHead(Mesh& mesh) {
    const float neck = RestPosition(Neck).y;
    const float head = RestPosition(Head).y;
    AddTube(mesh,
            {{{0, neck - 0.04f, 0}, 0.05f, 0.055f, OneBone(Chest)},
             {{0, neck + 0.03f, 0}, 0.048f, 0.05f, Blend(Chest, Neck, 0.8f)},
             {{0, head + 0.02f, 0}, 0.05f, 0.052f, Blend(Neck, Head, 0.7f)}},
            kZ, kX, 12, BodyRegion::Skin);
    const Vector3 centre(0, head + 0.1f, 0.01f);
    std::vector<Ring> skull;
    constexpr int kRings = 10;
    for (int i = 0; i <= kRings; ++i) {
        const float angle = 0.5f * kTau * static_cast<float>(i) / kRings;
        const float scale = std::sin(angle);
        skull.push_back({centre + kUp * (-0.115f * std::cos(angle)), 0.105f * scale, 0.085f * scale,
                         OneBone(Head)});
    }
    AddTube(mesh, skull, kZ, kX, 16, [centre](const Vector3& point, const Vector3&) {
        const Vector3 from = point - centre;
        const bool crown = from.y > 0.045f - 0.03f * std::max(0.0f, -from.z) / 0.1f;
        const bool back = from.z < -0.03f && from.y > -0.06f;
        return crown || back ? BodyRegion::Hair : BodyRegion::Skin;
    });
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 eye = centre + Vector3(0.033f * side, 0.012f, 0.088f);
        AddTube(mesh, Capped({{eye, 0.012f, 0.014f, OneBone(Head)}}, kZ, 0.004f, 0.006f), kX, kUp,
                8, BodyRegion::Eyes);
    }
    const Vector3 nose = centre + Vector3(0, -0.02f, 0.09f);
    AddTube(mesh, Capped({{nose, 0.012f, 0.018f, OneBone(Head)}}, kZ, 0.005f, 0.02f), kX, kUp, 8,
            BodyRegion::Skin);
}

// One arm hanging from the shoulder: sleeve, forearm and hand, bending at the elbow and wrist.
void AddArm(Mesh& mesh, Bone upper, Bone fore, Bone hand) {
    const Vector3 shoulder = RestPosition(upper);
    const Vector3 elbow = RestPosition(fore);
    const Vector3 wrist = RestPosition(hand);
    const Vector3 down(0, -1, 0);
    auto ring = [](const Vector3& at, float radius, BoneWeight weight) {
        return Ring{at, radius, radius * 0.95f, weight};
    };
    const std::vector<Ring> sleeve = {
        ring(shoulder + Vector3(0, 0.02f, 0), 0.062f, Blend(Chest, upper, 0.6f)),
        ring(shoulder + down * 0.08f, 0.055f, OneBone(upper)),
        ring(elbow + down * -0.02f, 0.045f, Blend(upper, fore, 0.3f)),
    };
    AddTube(mesh, Capped(sleeve, down, 0.05f, 0.0f), kX, kZ, 12, BodyRegion::Shirt);
    AddTube(mesh,
            {ring(elbow + down * -0.02f, 0.043f, Blend(upper, fore, 0.3f)),
             ring(elbow + down * 0.03f, 0.041f, Blend(upper, fore, 0.8f)),
             ring(elbow + down * 0.12f, 0.04f, OneBone(fore)),
             ring(wrist + down * -0.01f, 0.03f, Blend(fore, hand, 0.4f))},
            kX, kZ, 12, BodyRegion::Sleeves);
    const std::vector<Ring> palm = {
        {wrist + down * -0.01f, 0.028f, 0.024f, Blend(fore, hand, 0.4f)},
        {wrist + down * 0.04f, 0.022f, 0.042f, OneBone(hand)},
    };
    AddTube(mesh, Capped(palm, down, 0.0f, 0.05f), kX, kZ, 10, BodyRegion::Hands);
}

// One leg: thigh and shin in the trousers, bending at the knee, and a shoe along +z.
void AddLeg(Mesh& mesh, Bone thigh, Bone shin, Bone foot) {
    const Vector3 hip = RestPosition(thigh);
    const Vector3 knee = RestPosition(shin);
    const Vector3 ankle = RestPosition(foot);
    const Vector3 down(0, -1, 0);
    auto ring = [](const Vector3& at, float radius, BoneWeight weight) {
        return Ring{at, radius, radius, weight};
    };
    AddTube(mesh,
            {ring(hip + Vector3(0, 0.02f, 0), 0.085f, Blend(Hips, thigh, 0.5f)),
             ring(hip + down * 0.1f, 0.08f, OneBone(thigh)),
             ring(knee + down * -0.06f, 0.058f, Blend(thigh, shin, 0.2f)),
             ring(knee + down * 0.04f, 0.055f, Blend(thigh, shin, 0.8f)),
             ring(knee + down * 0.14f, 0.055f, OneBone(shin)),
             ring(ankle + Vector3(0, 0.06f, 0), 0.042f, Blend(shin, foot, 0.3f)),
             ring(ankle + Vector3(0, 0.03f, 0), 0.04f, Blend(shin, foot, 0.6f))},
            kX, kZ, 12, BodyRegion::Trousers);
    const std::vector<Ring> shoe = {
        {Vector3(ankle.x, 0.05f, -0.05f), 0.045f, 0.045f, OneBone(foot)},
        {Vector3(ankle.x, 0.055f, 0.02f), 0.05f, 0.05f, OneBone(foot)},
        {Vector3(ankle.x, 0.04f, 0.12f), 0.048f, 0.035f, OneBone(foot)},
    };
    AddTube(mesh, Capped(shoe, kZ, 0.03f, 0.05f), kX, kUp, 12, BodyRegion::Shoes);
}

std::shared_ptr<Mesh> BuildBody() {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Humanoid Body";
    AddTorso(*mesh);
    AddHead(*mesh);
    AddArm(*mesh, LeftUpperArm, LeftForearm, LeftHand);
    AddArm(*mesh, RightUpperArm, RightForearm, RightHand);
    AddLeg(*mesh, LeftThigh, LeftShin, LeftFoot);
    AddLeg(*mesh, RightThigh, RightShin, RightFoot);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

Vector2 RegionUv(BodyRegion region) {
    constexpr auto kCount = static_cast<float>(BodyRegion::kRegionCount);
    return Vector2((static_cast<float>(region) + 0.5f) / kCount, 0.5f);
}

std::shared_ptr<Mesh> BodyMesh() {
    static const std::shared_ptr<Mesh> body = [] {
        std::shared_ptr<Mesh> built = BuildBody();
        AssetLibrary<Mesh>::Add(built->name, built);
        return built;
    }();
    return body;
}

std::vector<Matrix4x4> BodyBindPoses() {
    std::vector<Matrix4x4> poses;
    for (int bone = 0; bone < kBoneCount; ++bone) {
        poses.push_back(
            Matrix4x4::TRS(RestPosition(bone) * -1.0f, Quaternion::identity(), Vector3(1, 1, 1)));
    }
    return poses;
}

}  // namespace engine::Humanoid
