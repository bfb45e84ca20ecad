#include "vehicles/vehicle_model_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

using engine::Color;
using engine::Mesh;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kDentCellsPerMetre = 2.5f;
// Lamps and grilles sit this far out of the face they are on, so they never fight it.
constexpr float kSkin = 0.012f;
// How far the wheel arches reach round a tyre, and how deep they go into the body.
constexpr float kArchClearance = 0.06f;
constexpr float kArchDepth = 0.3f;
// The cabin stands this far in from the sides of the lower body; the sill between is painted.
constexpr float kSill = 0.05f;
// The cabin's floor, above the body's bottom.
constexpr float kFloorThickness = 0.03f;

// A four-cornered face, P(s, t) = lerp(lerp(a, b, s), lerp(c, d, s), t), for s and t in 0..1.
struct Patch {
    Vector3 a, b, c, d;

    Vector3 At(float s, float t) const {
        return Vector3::Lerp(Vector3::Lerp(a, b, s), Vector3::Lerp(c, d, s), t);
    }
    Vector3 Centre() const { return (a + b + c + d) * 0.25f; }
    // The part between s0..s1 along the line at t0 and s0Top..s1Top along the line at t1.
    Patch Slice(float s0, float s1, float s0Top, float s1Top, float t0, float t1) const {
        return {At(s0, t0), At(s1, t0), At(s0Top, t1), At(s1Top, t1)};
    }
    // The part of the face between s0..s1 and t0..t1, lifted `lift` metres along `outward`.
    Patch Part(float s0, float s1, float t0, float t1, const Vector3& outward, float lift) const {
        const Vector3 up = outward.normalized() * lift;
        return {At(s0, t0) + up, At(s1, t0) + up, At(s0, t1) + up, At(s1, t1) + up};
    }
};

// Eight corners of a convex block, indexed x + 2y + 4z (0 the low side of each axis).
using Block = std::array<Vector3, 8>;

Block AxisBox(const Vector3& low, const Vector3& high) {
    Block corners;
    for (int i = 0; i < 8; ++i) {
        corners[i] =
            Vector3((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z);
    }
    return corners;
}

Vector3 BlockCentre(const Block& corners) {
    Vector3 sum;
    for (const Vector3& corner : corners) {
        sum += corner;
    }
    return sum * 0.125f;
}

// The six faces of a block: +x, -x, +y, -y, +z, -z.
std::array<Patch, 6> BlockFaces(const Block& k) {
    return {Patch{k[1], k[5], k[3], k[7]}, Patch{k[0], k[4], k[2], k[6]},
            Patch{k[2], k[3], k[6], k[7]}, Patch{k[0], k[1], k[4], k[5]},
            Patch{k[4], k[5], k[6], k[7]}, Patch{k[0], k[1], k[2], k[3]}};
}
enum Face { kRight, kLeft, kTop, kBottom, kFront, kBack };

int GridCells(float length, float cellsPerMetre) {
    return std::max(1, static_cast<int>(std::ceil(length * cellsPerMetre)));
}

// Writes faces into one mesh, each a flat grid coloured by one palette cell.
class MeshWriter {
  public:
    MeshWriter(Mesh& mesh, int paletteCells) : mesh_(mesh), cells_(paletteCells) {}

    // The face, turned to look along `outward`, as a grid of `cellsPerMetre` squares.
    void Add(const Patch& patch, int cell, const Vector3& outward,
             float cellsPerMetre = kDentCellsPerMetre) {
        Vector3 normal = Vector3::Cross(patch.d - patch.a, patch.c - patch.b).normalized();
        const bool flip = Vector3::Dot(normal, outward) < 0.0f;
        if (flip) {
            normal = normal * -1.0f;
        }
        const int columns = GridCells((patch.b - patch.a).magnitude(), cellsPerMetre);
        const int rows = GridCells((patch.c - patch.a).magnitude(), cellsPerMetre);
        const Vector2 uv((static_cast<float>(cell) + 0.5f) / static_cast<float>(cells_), 0.5f);
        const auto first = static_cast<uint32_t>(mesh_.vertices.size());
        for (int row = 0; row <= rows; ++row) {
            for (int column = 0; column <= columns; ++column) {
                mesh_.vertices.push_back(
                    patch.At(static_cast<float>(column) / columns, static_cast<float>(row) / rows));
                mesh_.normals.push_back(normal);
                mesh_.uvs.push_back(uv);
            }
        }
        const auto stride = static_cast<uint32_t>(columns + 1);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const uint32_t p = first + static_cast<uint32_t>(row) * stride + column;
                const uint32_t q = p + stride;
                if (flip) {
                    mesh_.triangles.insert(mesh_.triangles.end(), {p, q + 1, p + 1, p, q, q + 1});
                } else {
                    mesh_.triangles.insert(mesh_.triangles.end(), {p, p + 1, q + 1, p, q + 1, q});
                }
            }
        }
    }
    // A face of a block, turned away from the block's centre.
    void Add(const Block& block, Face face, int cell, float cellsPerMetre = kDentCellsPerMetre) {
        const Patch patch = BlockFaces(block)[face];
        Add(patch, cell, patch.Centre() - BlockCentre(block), cellsPerMetre);
    }
    void AddBlock(const Block& block, int cell, float cellsPerMetre = kDentCellsPerMetre) {
        for (int face = kRight; face <= kBack; ++face) {
            Add(block, static_cast<Face>(face), cell, cellsPerMetre);
        }
    }

  private:
    Mesh& mesh_;
    int cells_;
};

Vector3 FaceNormal(const Block& block, Face face) {
    return BlockFaces(block)[face].Centre() - BlockCentre(block);
}

int Cell(BodyCell cell) {
    return static_cast<int>(cell);
}
int Cell(LampCell cell) {
    return static_cast<int>(cell);
}
int Cell(WheelCell cell) {
    return static_cast<int>(cell);
}
constexpr int kBodyCells = static_cast<int>(BodyCell::Count);
constexpr int kLampCells = static_cast<int>(LampCell::Count);
constexpr int kWheelCells = static_cast<int>(WheelCell::Count);

struct CarFrame {
    float halfWidth, front, rear, noseTop, tailTop;
};

CarFrame FrameOf(const CarShape& shape) {
    const float nose = shape.cargoTop > shape.waist ? 0.05f : 0.15f;
    return {shape.width * 0.5f, shape.length * 0.5f, -shape.length * 0.5f,
            shape.length * 0.5f - nose, -shape.length * 0.5f + 0.08f};
}

// The opening in the body's side over one wheel, along z, up to `top`.
struct Opening {
    float rear, front, top;
};

std::vector<Opening> Openings(const CarShape& shape, const std::vector<WheelArch>& arches) {
    const CarFrame frame = FrameOf(shape);
    std::vector<Opening> openings;
    for (const WheelArch& arch : arches) {
        if (arch.mount.x <= 0.0f) {
            continue;  // one per axle: the right wheel stands for both sides
        }
        const float reach = arch.radius + kArchClearance;
        const float top = std::min(shape.waist - 0.06f, arch.mount.y + arch.radius);
        openings.push_back({arch.mount.z - reach, arch.mount.z + reach, top});
    }
    std::sort(openings.begin(), openings.end(),
              [](const Opening& p, const Opening& q) { return p.rear < q.rear; });
    // An opening must lie under the flat part of the side, clear of the last one, and below
    // the belt line; a wheel that does not fit gets no arch.
    std::vector<Opening> fitting;
    float clearFrom = frame.tailTop;
    for (const Opening& opening : openings) {
        if (opening.rear > clearFrom && opening.front < frame.noseTop &&
            opening.top > shape.floor && std::isfinite(opening.top)) {
            fitting.push_back(opening);
            clearFrom = opening.front;
        }
    }
    return fitting;
}

// One side of the lower body, cut round the wheel openings, with dark liners inside them.
void AddSide(MeshWriter& body, const CarShape& shape, const CarFrame& frame,
             const std::vector<Opening>& openings, float side) {
    const float x = frame.halfWidth * side;
    const float inner = (frame.halfWidth - kArchDepth) * side;
    const Vector3 out(side, 0, 0);
    const float bottom = shape.floor, top = shape.waist;
    float from = frame.rear;
    auto solid = [&](float to, bool last) {
        const float topFrom = from == frame.rear ? frame.tailTop : from;
        const float topTo = last ? frame.noseTop : to;
        body.Add(Patch{{x, bottom, from}, {x, bottom, to}, {x, top, topFrom}, {x, top, topTo}},
                 Cell(BodyCell::Paint), out);
    };
    for (const Opening& opening : openings) {
        solid(opening.rear, false);
        const float z0 = opening.rear, z1 = opening.front, y = opening.top;
        body.Add(Patch{{x, y, z0}, {x, y, z1}, {x, top, z0}, {x, top, z1}}, Cell(BodyCell::Paint),
                 out);
        body.Add(Patch{{inner, y, z0}, {x, y, z0}, {inner, y, z1}, {x, y, z1}},
                 Cell(BodyCell::Dark), Vector3(0, -1, 0));
        body.Add(Patch{{inner, bottom, z0}, {inner, y, z0}, {inner, bottom, z1}, {inner, y, z1}},
                 Cell(BodyCell::Dark), out);
        for (float end : {z0, z1}) {
            body.Add(Patch{{inner, bottom, end}, {x, bottom, end}, {inner, y, end}, {x, y, end}},
                     Cell(BodyCell::Dark), Vector3(0, 0, end == z0 ? 1.0f : -1.0f));
        }
        from = opening.front;
    }
    solid(frame.front, true);
}

// The front and rear faces of the lower body, with what sits on them.
void AddEnds(MeshWriter& body, MeshWriter& lamps, const CarShape& shape, const CarFrame& frame) {
    const float w = frame.halfWidth, bottom = shape.floor, top = shape.waist;
    const Patch nose{{-w, bottom, frame.front},
                     {w, bottom, frame.front},
                     {-w, top, frame.noseTop},
                     {w, top, frame.noseTop}};
    const Patch tail{{-w, bottom, frame.rear},
                     {w, bottom, frame.rear},
                     {-w, top, frame.tailTop},
                     {w, top, frame.tailTop}};
    const Vector3 forward(0, 0.3f, 1), backward(0, 0.3f, -1);
    body.Add(nose, Cell(BodyCell::Paint), forward);
    body.Add(tail, Cell(BodyCell::Paint), backward);
    body.Add(nose.Part(0.3f, 0.7f, 0.45f, 0.85f, forward, kSkin), Cell(BodyCell::Trim), forward,
             0.0f);
    for (auto [s0, s1] : {std::pair{0.05f, 0.25f}, std::pair{0.75f, 0.95f}}) {
        lamps.Add(nose.Part(s0, s1, 0.55f, 0.9f, forward, kSkin), Cell(LampCell::Head), forward);
        lamps.Add(tail.Part(s0, s1, 0.55f, 0.85f, backward, kSkin), Cell(LampCell::Tail), backward);
    }
    for (auto [s0, s1] : {std::pair{0.01f, 0.05f}, std::pair{0.95f, 0.99f}}) {
        lamps.Add(nose.Part(s0, s1, 0.55f, 0.9f, forward, kSkin), Cell(LampCell::Indicator),
                  forward);
    }
    // Bumpers, a little wider than the body.
    const float bumperTop = bottom + std::min(0.2f, (top - bottom) * 0.4f);
    body.AddBlock(AxisBox({-w - 0.03f, bottom, frame.front - 0.12f},
                          {w + 0.03f, bumperTop, frame.front + 0.07f}),
                  Cell(BodyCell::Trim));
    body.AddBlock(AxisBox({-w - 0.03f, bottom, frame.rear - 0.07f},
                          {w + 0.03f, bumperTop, frame.rear + 0.12f}),
                  Cell(BodyCell::Trim));
}

// The top of the lower body: bonnet and boot, or bonnet and an open bed behind the cabin.
void AddDeck(MeshWriter& body, const CarShape& shape, const CarFrame& frame) {
    const float w = frame.halfWidth, top = shape.waist;
    const Vector3 up(0, 1, 0);
    auto deck = [&](float rear, float front, BodyCell cell) {
        body.Add(Patch{{-w, top, rear}, {w, top, rear}, {-w, top, front}, {w, top, front}},
                 Cell(cell), up);
    };
    deck(shape.cabinFront, frame.noseTop, BodyCell::Paint);
    if (!shape.bed) {
        deck(frame.tailTop, shape.cabinRear, BodyCell::Paint);
        return;
    }
    constexpr float kWall = 0.08f;
    const float bedFloor = shape.floor + 0.3f;
    const float back = frame.tailTop + kWall, inner = w - kWall;
    body.Add(Patch{{-inner, bedFloor, back},
                   {inner, bedFloor, back},
                   {-inner, bedFloor, shape.cabinRear},
                   {inner, bedFloor, shape.cabinRear}},
             Cell(BodyCell::Dark), up);
    for (float side : {-1.0f, 1.0f}) {
        const float x = inner * side;
        body.Add(Patch{{x, bedFloor, back},
                       {x, bedFloor, shape.cabinRear},
                       {x, top, back},
                       {x, top, shape.cabinRear}},
                 Cell(BodyCell::Paint), Vector3(-side, 0, 0));
        body.Add(Patch{{x, top, frame.tailTop},
                       {w * side, top, frame.tailTop},
                       {x, top, shape.cabinRear},
                       {w * side, top, shape.cabinRear}},
                 Cell(BodyCell::Paint), up);
    }
    body.Add(Patch{{-inner, bedFloor, back},
                   {inner, bedFloor, back},
                   {-inner, top, back},
                   {inner, top, back}},
             Cell(BodyCell::Paint), Vector3(0, 0, 1));
    body.Add(
        Patch{{-w, top, frame.tailTop}, {w, top, frame.tailTop}, {-w, top, back}, {w, top, back}},
        Cell(BodyCell::Paint), up);
    body.Add(Patch{{-inner, bedFloor, shape.cabinRear},
                   {inner, bedFloor, shape.cabinRear},
                   {-inner, top, shape.cabinRear},
                   {inner, top, shape.cabinRear}},
             Cell(BodyCell::Paint), Vector3(0, 0, -1));
}

Block CabinBlock(const CarShape& shape, const CarFrame& frame) {
    const float base = frame.halfWidth - kSill, top = base - 0.12f;
    Block cabin;
    for (int i = 0; i < 8; ++i) {
        const bool high = (i & 2) != 0, right = (i & 1) != 0, front = (i & 4) != 0;
        const float x = (high ? top : base) * (right ? 1.0f : -1.0f);
        const float z = high ? (front ? shape.roofFront : shape.roofRear)
                             : (front ? shape.cabinFront : shape.cabinRear);
        cabin[i] = Vector3(x, high ? shape.roof : shape.waist, z);
    }
    return cabin;
}

// A window's place across a face of the cabin, from 0 to 1, along the window's bottom edge
// and along its top edge.
struct Pane {
    float s0, s1, s0Top, s1Top;
};
Pane Straight(float s0, float s1) {
    return {s0, s1, s0, s1};
}

// A painted piece of the cabin's shell, with its dark lining inside, so the far side's pillars
// hide what is behind them when seen through the near windows.
void AddShell(MeshWriter& body, const Patch& piece, const Vector3& out) {
    body.Add(piece, Cell(BodyCell::Paint), out);
    body.Add(piece, Cell(BodyCell::Dark), out * -1.0f, 0.0f);
}

// A face of the cabin cut round its panes (all between t0 and t1 up the face): the frame in
// paint, the panes in the glass mesh, so one sees into the cabin through them.
void AddGlazedFace(MeshWriter& body, MeshWriter& glass, const Patch& face, const Vector3& out,
                   const std::vector<Pane>& panes, float t0, float t1) {
    AddShell(body, face.Part(0.0f, 1.0f, 0.0f, t0, out, 0.0f), out);
    AddShell(body, face.Part(0.0f, 1.0f, t1, 1.0f, out, 0.0f), out);
    float from = 0.0f, fromTop = 0.0f;
    for (const Pane& pane : panes) {
        AddShell(body, face.Slice(from, pane.s0, fromTop, pane.s0Top, t0, t1), out);
        glass.Add(face.Slice(pane.s0, pane.s1, pane.s0Top, pane.s1Top, t0, t1), 0, out);
        from = pane.s1;
        fromTop = pane.s1Top;
    }
    AddShell(body, face.Slice(from, 1.0f, fromTop, 1.0f, t0, t1), out);
}

// How far up the cabin's sides their windows reach, from 0 (belt line) to 1 (roof).
constexpr float kSideGlassFrom = 0.1f, kSideGlassTo = 0.88f;
// Front seats: the backrest's foot stands this far behind the hips; a one-window side glazes
// the front door from this far behind the hips.
constexpr float kBackrestBehindHips = 0.13f;
constexpr float kDoorWindowBehindHips = 0.45f;

// Where the vertical line at root-local z crosses a cabin side, as a fraction from its rear
// (0) to its front (1), at the height fraction t.
float SideFraction(const CarShape& shape, float z, float t) {
    const float rear = shape.cabinRear + (shape.roofRear - shape.cabinRear) * t;
    const float front = shape.cabinFront + (shape.roofFront - shape.cabinFront) * t;
    return (z - rear) / (front - rear);
}

// The windows of a cabin side: the front and rear doors', or only the front door's.
std::vector<Pane> SidePanes(const CarShape& shape, const DriverSeat* seat) {
    if (!shape.frontWindowsOnly) {
        return {Straight(0.05f, 0.47f), Straight(0.53f, 0.95f)};
    }
    if (!seat) {
        return {Straight(0.53f, 0.95f)};
    }
    const float rearEdge = seat->hips.z - kDoorWindowBehindHips;
    auto at = [&](float t) { return std::clamp(SideFraction(shape, rearEdge, t), 0.05f, 0.9f); };
    return {{at(kSideGlassFrom), 0.95f, at(kSideGlassTo), 0.95f}};
}

// The cabin: a painted roof and pillars round its windows, a dark headliner and dashboard
// inside, and the door mirrors.
void AddCabin(MeshWriter& body, MeshWriter& glass, const CarShape& shape, const CarFrame& frame,
              const DriverSeat* seat) {
    const Block cabin = CabinBlock(shape, frame);
    const std::array<Patch, 6> faces = BlockFaces(cabin);
    auto out = [&cabin](Face face) { return FaceNormal(cabin, face); };
    body.Add(cabin, kTop, Cell(BodyCell::Paint));
    body.Add(faces[kTop], Cell(BodyCell::Dark), Vector3(0, -1, 0));
    AddGlazedFace(body, glass, faces[kFront], out(kFront), {Straight(0.06f, 0.94f)}, 0.06f, 0.92f);
    if (shape.cargoTop > shape.waist) {
        AddShell(body, faces[kBack], out(kBack));
    } else {
        AddGlazedFace(body, glass, faces[kBack], out(kBack), {Straight(0.08f, 0.92f)}, 0.1f, 0.88f);
    }
    // Both sides' faces run from the rear (s = 0) to the front.
    const std::vector<Pane> sidePanes = SidePanes(shape, seat);
    for (Face side : {kRight, kLeft}) {
        AddGlazedFace(body, glass, faces[side], out(side), sidePanes, kSideGlassFrom, kSideGlassTo);
    }
    // The dashboard stands just behind the windscreen.
    constexpr float kDashHeight = 0.18f;
    const float rise = std::min(1.0f, kDashHeight / (shape.roof - shape.waist));
    const float dashFront = shape.cabinFront + (shape.roofFront - shape.cabinFront) * rise - 0.02f;
    const float inside = frame.halfWidth - 0.12f;
    body.AddBlock(AxisBox({-inside, shape.waist, dashFront - 0.3f},
                          {inside, shape.waist + kDashHeight, dashFront}),
                  Cell(BodyCell::Trim), 0.0f);
    for (float side : {-1.0f, 1.0f}) {
        const float x = frame.halfWidth * side;
        const Vector3 low(std::min(x, x + 0.14f * side), shape.waist + 0.06f,
                          shape.cabinFront - 0.28f);
        const Vector3 high(std::max(x, x + 0.14f * side), shape.waist + 0.16f,
                           shape.cabinFront - 0.18f);
        body.AddBlock(AxisBox(low, high), Cell(BodyCell::Trim), 0.0f);
    }
}

float CabinFloor(const CarShape& shape) {
    return shape.floor + kFloorThickness;
}

// The cabin's length below the belt line, within the lower body's ends.
std::pair<float, float> WellRange(const CarShape& shape, const CarFrame& frame) {
    return {std::max(shape.cabinRear, frame.tailTop), std::min(shape.cabinFront, frame.noseTop)};
}

// The cabin below the belt line: a dark floor, door linings and end walls, the painted sills
// on top of the sides, and a wheel house over each wheel whose opening reaches under it.
void AddCabinWell(MeshWriter& body, const CarShape& shape, const CarFrame& frame,
                  const std::vector<Opening>& openings) {
    const float w = frame.halfWidth, inner = w - kSill;
    const float bottom = CabinFloor(shape), top = shape.waist;
    const auto [rear, front] = WellRange(shape, frame);
    const int dark = Cell(BodyCell::Dark);
    const Vector3 up(0, 1, 0);
    body.Add(Patch{{-inner, bottom, rear},
                   {inner, bottom, rear},
                   {-inner, bottom, front},
                   {inner, bottom, front}},
             dark, up, 0.0f);
    for (float side : {-1.0f, 1.0f}) {
        const float x = inner * side, outside = w * side;
        body.Add(Patch{{x, bottom, rear}, {x, bottom, front}, {x, top, rear}, {x, top, front}},
                 dark, Vector3(-side, 0, 0), 0.0f);
        body.Add(
            Patch{{x, top, rear}, {outside, top, rear}, {x, top, front}, {outside, top, front}},
            Cell(BodyCell::Paint), up);
    }
    for (float end : {rear, front}) {
        body.Add(
            Patch{
                {-inner, bottom, end}, {inner, bottom, end}, {-inner, top, end}, {inner, top, end}},
            dark, Vector3(0, 0, end == rear ? 1.0f : -1.0f), 0.0f);
    }
    for (const Opening& opening : openings) {
        const float z0 = std::max(opening.rear, rear), z1 = std::min(opening.front, front);
        if (z0 >= z1) {
            continue;
        }
        // Only the faces the cabin sees: from outside, the tyre shows through the arch.
        for (float side : {-1.0f, 1.0f}) {
            const float x0 = (w - kArchDepth) * side, x1 = inner * side;
            const Block house = AxisBox({std::min(x0, x1), bottom, z0},
                                        {std::max(x0, x1), opening.top + kFloorThickness, z1});
            body.Add(house, kTop, dark, 0.0f);
            body.Add(house, side > 0.0f ? kLeft : kRight, dark, 0.0f);
            if (z0 > rear) {
                body.Add(house, kBack, dark, 0.0f);
            }
            if (z1 < front) {
                body.Add(house, kFront, dark, 0.0f);
            }
        }
    }
}

// A seat's half width, the rear bench's distance behind the front seats, and how far the
// backrest leans back over its height; metres.
constexpr float kSeatHalfWidth = 0.23f;
constexpr float kRowPitch = 0.8f;
constexpr float kRecline = 0.05f;

// One seat (or a bench) for hips at `hips`, `halfWidth` to each side of them, with a headrest
// behind each of `heads` (root-local x).
void AddSeatBlocks(std::vector<Block>& blocks, const CarShape& shape, const Vector3& hips,
                   float halfWidth, std::initializer_list<float> heads) {
    const float top = hips.y - kHipsAboveCushion;
    const float bottom = std::min(CabinFloor(shape), top - 0.05f);
    const float back = hips.z - kBackrestBehindHips;
    blocks.push_back(AxisBox({hips.x - halfWidth, bottom, back - 0.01f},
                             {hips.x + halfWidth, top, hips.z + 0.36f}));
    const float backrestTop = hips.y + 0.5f;
    Block backrest;
    for (int i = 0; i < 8; ++i) {
        const bool high = (i & 2) != 0, front = (i & 4) != 0;
        const float half = high ? halfWidth - 0.02f : halfWidth;
        const float z = (front ? back : back - 0.13f) - (high ? kRecline : 0.0f);
        backrest[i] = Vector3(hips.x + ((i & 1) ? half : -half), high ? backrestTop : bottom, z);
    }
    blocks.push_back(backrest);
    // A small headrest, so the chase camera still sees the head round it.
    const float headFront = back - kRecline, headBack = headFront - 0.1f;
    const float headLow = hips.y + 0.58f, headHigh = hips.y + 0.7f;
    for (float x : heads) {
        blocks.push_back(AxisBox({x - 0.09f, headLow, headBack}, {x + 0.09f, headHigh, headFront}));
        for (float post : {-0.05f, 0.05f}) {
            blocks.push_back(AxisBox({x + post - 0.012f, backrestTop - 0.02f, headBack + 0.04f},
                                     {x + post + 0.012f, headLow, headFront - 0.04f}));
        }
    }
}

void AddExtras(MeshWriter& body, const CarShape& shape, const CarFrame& frame) {
    const float w = frame.halfWidth;
    if (shape.cargoTop > shape.waist) {
        body.AddBlock(AxisBox({-w, shape.waist, frame.rear}, {w, shape.cargoTop, shape.cargoFront}),
                      Cell(BodyCell::Cargo));
    }
    if (shape.scoop) {
        const float middle = (shape.cabinFront + frame.noseTop) * 0.5f;
        body.AddBlock(AxisBox({-0.25f, shape.waist, middle - 0.3f},
                              {0.25f, shape.waist + 0.1f, middle + 0.3f}),
                      Cell(BodyCell::Trim), 0.0f);
    }
    if (shape.spoiler) {
        const float rear = frame.tailTop + 0.05f;
        const float wingBottom = shape.waist + 0.16f;
        body.AddBlock(
            AxisBox({-w + 0.08f, wingBottom, rear}, {w - 0.08f, wingBottom + 0.05f, rear + 0.25f}),
            Cell(BodyCell::Trim), 0.0f);
        for (float side : {-1.0f, 1.0f}) {
            const float x = (w - 0.3f) * side;
            body.AddBlock(AxisBox({x - 0.03f, shape.waist, rear + 0.08f},
                                  {x + 0.03f, wingBottom, rear + 0.16f}),
                          Cell(BodyCell::Trim), 0.0f);
        }
    }
}

std::shared_ptr<Mesh> Finished(std::shared_ptr<Mesh> mesh) {
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<engine::Texture> Palette(const std::vector<Color>& cells) {
    auto texture = std::make_shared<engine::Texture>(static_cast<int>(cells.size()), 1);
    for (size_t i = 0; i < cells.size(); ++i) {
        texture->SetPixel(static_cast<int>(i), 0, cells[i]);
    }
    texture->wrap = engine::TextureWrap::Clamp;
    texture->filter = engine::TextureFilter::Point;
    return texture;
}

// A block between two points (a bar), `half` metres to each side of the line across x and
// along the line's own perpendicular in y-z.
Block Bar(const Vector3& from, const Vector3& to, float halfWidth, float halfDepth) {
    const Vector3 along = to - from;
    Vector3 across(0.0f, -along.z, along.y);
    across = across.normalized() * halfDepth;
    Block corners;
    for (int i = 0; i < 8; ++i) {
        const Vector3 end = (i & 4) ? to : from;
        corners[i] = end + Vector3((i & 1) ? halfWidth : -halfWidth, 0, 0) +
                     ((i & 2) ? across : across * -1.0f);
    }
    return corners;
}

}  // namespace

std::vector<Block> CarSeatBlocks(const CarShape& shape, const DriverSeat& seat) {
    std::vector<Block> blocks;
    const Vector3 driver = seat.hips;
    const Vector3 passenger(-driver.x, driver.y, driver.z);
    AddSeatBlocks(blocks, shape, driver, kSeatHalfWidth, {driver.x});
    AddSeatBlocks(blocks, shape, passenger, kSeatHalfWidth, {passenger.x});
    if (shape.rearSeats) {
        // No headrests on the bench: they would hide the driver from the chase camera.
        const Vector3 bench(0.0f, driver.y, driver.z - kRowPitch);
        AddSeatBlocks(blocks, shape, bench, std::fabs(driver.x) + kSeatHalfWidth, {});
    }
    return blocks;
}

bool InsideCabin(const CarShape& shape, const Vector3& point) {
    const CarFrame frame = FrameOf(shape);
    if (point.y < CabinFloor(shape) || point.y > shape.roof) {
        return false;
    }
    if (point.y <= shape.waist) {
        const auto [rear, front] = WellRange(shape, frame);
        return std::fabs(point.x) <= frame.halfWidth - kSill && point.z >= rear && point.z <= front;
    }
    const Block cabin = CabinBlock(shape, frame);
    for (int face = kRight; face <= kBack; ++face) {
        const Patch patch = BlockFaces(cabin)[face];
        Vector3 normal = Vector3::Cross(patch.b - patch.a, patch.c - patch.a);
        if (Vector3::Dot(normal, FaceNormal(cabin, static_cast<Face>(face))) < 0.0f) {
            normal = normal * -1.0f;
        }
        if (Vector3::Dot(point - patch.a, normal) > 0.0f) {
            return false;
        }
    }
    return true;
}

VehicleMeshes BuildCar(const CarShape& shape, const std::vector<WheelArch>& arches,
                       const DriverSeat* seat) {
    auto bodyMesh = std::make_shared<Mesh>();
    auto lampMesh = std::make_shared<Mesh>();
    auto glassMesh = std::make_shared<Mesh>();
    MeshWriter body(*bodyMesh, kBodyCells);
    MeshWriter lamps(*lampMesh, kLampCells);
    MeshWriter glass(*glassMesh, 1);
    const CarFrame frame = FrameOf(shape);
    const std::vector<Opening> openings = Openings(shape, arches);
    for (float side : {-1.0f, 1.0f}) {
        AddSide(body, shape, frame, openings, side);
    }
    AddEnds(body, lamps, shape, frame);
    AddDeck(body, shape, frame);
    AddCabinWell(body, shape, frame, openings);
    body.Add(Patch{{-frame.halfWidth, shape.floor, frame.rear},
                   {frame.halfWidth, shape.floor, frame.rear},
                   {-frame.halfWidth, shape.floor, frame.front},
                   {frame.halfWidth, shape.floor, frame.front}},
             Cell(BodyCell::Dark), Vector3(0, -1, 0), 0.0f);
    AddCabin(body, glass, shape, frame, seat);
    if (seat) {
        for (const Block& block : CarSeatBlocks(shape, *seat)) {
            body.AddBlock(block, Cell(BodyCell::Seat), 0.0f);
        }
    }
    AddExtras(body, shape, frame);
    return {Finished(bodyMesh), Finished(lampMesh), Finished(glassMesh)};
}

VehicleMeshes BuildBike(const std::vector<WheelArch>& wheels) {
    auto bodyMesh = std::make_shared<Mesh>();
    auto lampMesh = std::make_shared<Mesh>();
    MeshWriter body(*bodyMesh, kBodyCells);
    MeshWriter lamps(*lampMesh, kLampCells);
    Vector3 front(0, -0.4f, 0.75f), rear(0, -0.4f, -0.75f);
    float radius = 0.34f;
    for (const WheelArch& wheel : wheels) {
        const bool fits = std::fabs(wheel.mount.y) < 1.0f && std::fabs(wheel.mount.z) < 1.5f &&
                          wheel.radius > 0.1f && wheel.radius < 0.6f;
        if (!fits) {
            continue;  // the frame keeps its own wheel place
        }
        // At rest the wheels ride about 0.1 m below their mounts.
        (wheel.mount.z >= 0.0f ? front : rear) = Vector3(0, wheel.mount.y - 0.1f, wheel.mount.z);
        radius = wheel.radius;
    }
    const float axle = front.y;
    body.AddBlock(AxisBox({-0.15f, axle + 0.05f, -0.28f}, {0.15f, axle + 0.38f, 0.25f}),
                  Cell(BodyCell::Trim), 4.0f);
    Block tank;
    for (int i = 0; i < 8; ++i) {
        const bool high = (i & 2) != 0;
        const float x = ((i & 1) ? 1.0f : -1.0f) * (high ? 0.12f : 0.17f);
        const float z = (i & 4) ? (high ? 0.42f : 0.5f) : (high ? 0.0f : -0.05f);
        tank[i] = Vector3(x, high ? 0.33f : 0.05f, z);
    }
    body.AddBlock(tank, Cell(BodyCell::Paint));
    body.AddBlock(AxisBox({-0.14f, 0.12f, -0.68f}, {0.14f, 0.25f, 0.0f}), Cell(BodyCell::Trim));
    body.AddBlock(AxisBox({-0.12f, 0.02f, -0.92f}, {0.12f, 0.2f, -0.62f}), Cell(BodyCell::Paint));
    const Vector3 crown(0, 0.5f, 0.6f);
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 offset(0.09f * side, 0, 0);
        body.AddBlock(Bar(front + offset, crown + offset, 0.025f, 0.025f), Cell(BodyCell::Chrome),
                      4.0f);
        body.AddBlock(Bar(rear + offset, Vector3(0.1f * side, axle + 0.12f, -0.15f), 0.025f, 0.04f),
                      Cell(BodyCell::Chrome), 4.0f);
    }
    body.AddBlock(Bar(Vector3(0, axle + 0.3f, 0.2f), crown, 0.05f, 0.04f), Cell(BodyCell::Paint));
    body.AddBlock(AxisBox({0.16f, axle + 0.02f, -0.75f}, {0.24f, axle + 0.1f, 0.1f}),
                  Cell(BodyCell::Chrome), 4.0f);
    for (const Vector3& centre : {front, rear}) {
        const float over = centre.y + radius + 0.03f;
        body.AddBlock(
            AxisBox({-0.07f, over, centre.z - 0.22f}, {0.07f, over + 0.04f, centre.z + 0.2f}),
            Cell(BodyCell::Paint));
    }
    const Block lampHousing = AxisBox({-0.1f, 0.33f, 0.62f}, {0.1f, 0.48f, 0.74f});
    body.AddBlock(lampHousing, Cell(BodyCell::Trim), 0.0f);
    const Vector3 forward(0, 0, 1), backward(0, 0, -1);
    lamps.Add(BlockFaces(lampHousing)[kFront].Part(0.15f, 0.85f, 0.15f, 0.85f, forward, kSkin),
              Cell(LampCell::Head), forward);
    const Block tail = AxisBox({-0.12f, 0.02f, -0.92f}, {0.12f, 0.2f, -0.62f});
    lamps.Add(BlockFaces(tail)[kBack].Part(0.2f, 0.8f, 0.5f, 0.9f, backward, kSkin),
              Cell(LampCell::Tail), backward);
    return {Finished(bodyMesh), Finished(lampMesh), Finished(std::make_shared<Mesh>())};
}

std::shared_ptr<Mesh> BuildWheel() {
    constexpr int kSegments = 20;
    constexpr float kOuter = 0.5f, kRim = 0.34f, kSpokeOuter = 0.28f, kHub = 0.1f;
    constexpr float kHalf = 1.0f, kRecess = 0.75f;
    auto mesh = std::make_shared<Mesh>();
    MeshWriter wheel(*mesh, kWheelCells);
    auto point = [](float radius, float angle, float y) {
        return Vector3(std::sin(angle) * radius, y, std::cos(angle) * radius);
    };
    for (int k = 0; k < kSegments; ++k) {
        const float a0 = 2.0f * engine::Mathf::PI * static_cast<float>(k) / kSegments;
        const float a1 = 2.0f * engine::Mathf::PI * static_cast<float>(k + 1) / kSegments;
        const Vector3 radial = point(1.0f, (a0 + a1) * 0.5f, 0.0f);
        wheel.Add(Patch{point(kOuter, a0, -kHalf), point(kOuter, a1, -kHalf),
                        point(kOuter, a0, kHalf), point(kOuter, a1, kHalf)},
                  Cell(WheelCell::Tyre), radial, 0.0f);
        // Five spokes: two segments of every four open onto the dark hub behind them.
        const bool open = k % 4 >= 2;
        for (float face : {-1.0f, 1.0f}) {
            const Vector3 out(0, face, 0);
            const float y = kHalf * face, rimY = kRecess * face;
            auto ring = [&](float r0, float r1, float ringY, WheelCell cell) {
                wheel.Add(Patch{point(r0, a0, ringY), point(r0, a1, ringY), point(r1, a0, ringY),
                                point(r1, a1, ringY)},
                          Cell(cell), out, 0.0f);
            };
            ring(kRim, kOuter, y, WheelCell::Tyre);
            ring(kSpokeOuter, kRim, rimY, WheelCell::Rim);
            ring(kHub, kSpokeOuter, rimY, open ? WheelCell::Hub : WheelCell::Rim);
            ring(0.0f, kHub, rimY, WheelCell::Rim);
            // The tyre's inner lip, down to the rim.
            wheel.Add(Patch{point(kRim, a0, rimY), point(kRim, a1, rimY), point(kRim, a0, y),
                            point(kRim, a1, y)},
                      Cell(WheelCell::Tyre), radial * -1.0f, 0.0f);
        }
    }
    return Finished(mesh);
}

std::shared_ptr<Mesh> BuildPaintedPanel() {
    auto mesh = std::make_shared<Mesh>();
    MeshWriter(*mesh, kBodyCells)
        .AddBlock(AxisBox(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f)),
                  Cell(BodyCell::Paint), 0.0f);
    return Finished(mesh);
}

std::shared_ptr<engine::Texture> BodyPalette(const Color& paint, const Color& cargo) {
    std::vector<Color> cells(kBodyCells);
    cells[Cell(BodyCell::Paint)] = paint;
    cells[Cell(BodyCell::Trim)] = Color(0.1f, 0.1f, 0.11f);
    cells[Cell(BodyCell::Chrome)] = Color(0.72f, 0.74f, 0.77f);
    cells[Cell(BodyCell::Cargo)] = cargo;
    cells[Cell(BodyCell::Dark)] = Color(0.04f, 0.04f, 0.045f);
    cells[Cell(BodyCell::Seat)] = Color(0.5f, 0.36f, 0.22f);  // tan upholstery
    return Palette(cells);
}

std::shared_ptr<engine::Texture> LampPalette() {
    std::vector<Color> cells(kLampCells);
    cells[Cell(LampCell::Head)] = Color(1.0f, 0.97f, 0.85f);
    cells[Cell(LampCell::Tail)] = Color(0.8f, 0.04f, 0.03f);
    cells[Cell(LampCell::Indicator)] = Color(1.0f, 0.55f, 0.05f);
    return Palette(cells);
}

std::shared_ptr<engine::Texture> WheelPalette() {
    std::vector<Color> cells(kWheelCells);
    cells[Cell(WheelCell::Tyre)] = Color(0.06f, 0.06f, 0.065f);
    cells[Cell(WheelCell::Rim)] = Color(0.75f, 0.76f, 0.78f);
    cells[Cell(WheelCell::Hub)] = Color(0.16f, 0.16f, 0.17f);
    return Palette(cells);
}
