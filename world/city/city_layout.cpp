/*
 * Lays out a city from its settings and seed as plain data: roads with lanes and markings, blocks,
 * buildings, yards, props, ramps and starting points. GenerateCity runs one CityGenerator, whose
 * steps append to a single layout and draw from a single random stream, so the order of steps and
 * draws is part of the result. Roads come first, then blocks, whose special kinds are picked
 * before any block is filled. Kerb lights and the player start come last and read those kinds. The
 * finished layout offers point lookups, and LayoutFingerprint hashes selected fields of it.
 */
#include "world/city/city_layout.h"

#include <algorithm>
#include <cmath>

#include "world/city/city_random.h"

namespace city {
namespace {

using engine::Vector3;

constexpr float kCrossingWidth = 4.0f;  // metres along the road
constexpr float kCrossingGap = 1.0f;    // from the junction's edge
constexpr float kStripeWidth = 0.5f;    // zebra stripes and their gaps
constexpr float kDashLength = 3.0f;     // centre-line dashes and their gaps
constexpr float kLineWidth = 0.15f;
constexpr float kAlleyWidth = 5.0f;
constexpr float kParkPathWidth = 3.0f;
constexpr float kLightSpacing = 24.0f;
constexpr float kParkingPitch = 7.0f;  // kerbside spots, metres apart
constexpr float kBayWidth = 2.8f;      // car park bays
constexpr float kBayDepth = 5.5f;
// Walls draw their palette index from this count. The car park deck takes the value itself, 6, as
// its index, so whatever reads Building::palette has to accept it as well.
constexpr int kWallPalettes = 6;

// Rounds to whole storeys but keeps at least one, so no building ends up with zero height. With
// 3.2 m storeys, 20 m is 6.25 storeys and becomes 6, or 19.2 m. The storey height must be above
// zero.
float RoundToStoreys(float height, float storey) {
    return std::max(1.0f, std::round(height / storey)) * storey;
}

// Good for one city: Run moves the layout out at the end. An added or removed random draw shifts
// the results of the draws after it, so even a small change in one step can alter the rest of the
// city for a given seed.
class CityGenerator {
  public:
    explicit CityGenerator(const CitySettings& settings) : s_(settings), rng_(settings.seed) {
        // The park, the car park and two alleys need four inner blocks: four a side at least.
        s_.blocksPerSide = std::clamp(s_.blocksPerSide, 4, 16);
        // Stored after the clamp, so that RoadCenter and CitySize on the finished layout agree
        // with the roads laid here. A request for 2 blocks a side is stored as 4, which makes the
        // default city 4 * 68 + 12 = 284 m wide.
        layout_.settings = s_;
        const float half = s_.CitySize() * 0.5f;
        layout_.bounds = {-half, -half, half, half};
    }

    CityLayout Run() {
        LayRoads();
        LayBlocks();
        PickSpecialBlocks();
        // FillBlock holds a reference into the blocks vector, so the fill steps may append to the
        // other lists but must not add blocks. The index passed along is what alleyBlocks_ and
        // coverBlock_ are compared with.
        for (size_t i = 0; i < layout_.blocks.size(); ++i) {
            FillBlock(layout_.blocks[i], static_cast<int>(i));
        }
        EnsureCoverYard();
        for (const Block& block : layout_.blocks) {
            LineBlockEdges(block);
        }
        PlacePlayerStart();
        // The layout is a member, so without the explicit move this return would copy all its
        // lists.
        return std::move(layout_);
    }

  private:
    // Matches the order in which LayRoads appends junction centres, with z running fastest. With 6
    // blocks a side there are 7 junctions per road, so junction (2, 3) is 2 * 7 + 3 = 17. Lanes
    // store these indices, so both places must change together.
    int JunctionIndex(int i, int j) const { return i * (s_.blocksPerSide + 1) + j; }
    // The outermost roads, 0 and blocksPerSide, have blocks on one side only, so a crossing there
    // would lead out of the city.
    bool InteriorRoad(int index) const { return index > 0 && index < s_.blocksPerSide; }

    void LayRoads() {
        const int n = s_.blocksPerSide;
        const float half = s_.roadWidth * 0.5f;
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; j <= n; ++j) {
                const float x = s_.RoadCenter(i), z = s_.RoadCenter(j);
                layout_.junctionCenters.push_back({x, 0.0f, z});
                // Junction squares are entries of their own and segments stop at their edges, so
                // the road pieces do not overlap. The alongZ flag is set here too, but traffic
                // crosses a junction both ways.
                layout_.roads.push_back({{x - half, z - half, x + half, z + half}, true, true});
            }
        }
        // One more road than there are segments along each: 7 roads of 6 segments in each
        // direction give 84 segments in the default city.
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; j < n; ++j) {
                LaySegment(i, j, true);
                LaySegment(i, j, false);
            }
        }
    }

    // The road piece of road `road` between junctions `step` and `step + 1`: along z for
    // north-south roads, along x for east-west ones.
    void LaySegment(int road, int step, bool alongZ) {
        // The segment runs between the facing edges of two junction squares. By default road
        // centres are 68 m apart and 6 m comes off each end, which leaves 56 m, the length of a
        // block's side.
        const float half = s_.roadWidth * 0.5f;
        const float centre = s_.RoadCenter(road);
        const float start = s_.RoadCenter(step) + half;
        const float end = s_.RoadCenter(step + 1) - half;
        const GroundRect area = Oriented(alongZ, centre - half, start, centre + half, end);
        layout_.roads.push_back({area, alongZ, false});
        PaintCentreLine(alongZ, centre, start, end);
        if (InteriorRoad(road)) {
            AddCrossing(alongZ, centre, start + kCrossingGap);
            // The start of the crossing is passed, so its width comes off as well as the gap. On a
            // 56 m segment the two crossings cover 1 to 5 m and 51 to 55 m.
            AddCrossing(alongZ, centre, end - kCrossingGap - kCrossingWidth);
        }
        // A north-south road has a fixed x index and steps along z, an east-west road the reverse,
        // hence the swapped arguments.
        const int first = alongZ ? JunctionIndex(road, step) : JunctionIndex(step, road);
        const int second = alongZ ? JunctionIndex(road, step + 1) : JunctionIndex(step + 1, road);
        AddLanes(alongZ, centre, start, end, first, second);
        AddKerbParking(alongZ, centre, start, end);
    }

    // A rectangle given across the road (a0..a1) and along it (b0..b1).
    static GroundRect Oriented(bool alongZ, float a0, float b0, float a1, float b1) {
        // Lets the road steps be written once for both directions. Across -6 to 6 and along 10 to
        // 66 on an east-west road gives x 10 to 66 and z -6 to 6. Callers pass the smaller value
        // first in each pair, which keeps min <= max.
        return alongZ ? GroundRect{a0, b0, a1, b1} : GroundRect{b0, a0, b1, a1};
    }
    static Vector3 OrientedPoint(bool alongZ, float across, float along, float y = 0.0f) {
        return alongZ ? Vector3(across, y, along) : Vector3(along, y, across);
    }

    void PaintCentreLine(bool alongZ, float centre, float start, float end) {
        // Keeps dashes 2 m away from the crossings. On a 56 m segment clear is 7 m, and dashes
        // start at 7, 13 and so on to 43 m: seven in all, the last ending at 46 m. Outer roads
        // keep the same clearance although they have no crossings.
        const float clear = kCrossingGap + kCrossingWidth + 2.0f;
        for (float b = start + clear; b + kDashLength <= end - clear; b += 2.0f * kDashLength) {
            layout_.markings.push_back({Oriented(alongZ, centre - kLineWidth * 0.5f, b,
                                                 centre + kLineWidth * 0.5f, b + kDashLength)});
        }
    }

    void AddCrossing(bool alongZ, float centre, float along) {
        const float half = s_.roadWidth * 0.5f;
        layout_.crossings.push_back(
            {Oriented(alongZ, centre - half, along, centre + half, along + kCrossingWidth),
             alongZ});
        // Starts one gap in from the kerb and steps by a stripe and a gap. Across a 12 m road the
        // stripes start at -5.5, -4.5 and so on to 5.5 m from the centre, twelve in all, the last
        // touching the far kerb.
        for (float a = centre - half + kStripeWidth; a + kStripeWidth <= centre + half;
             a += 2.0f * kStripeWidth) {
            layout_.markings.push_back(
                {Oriented(alongZ, a, along, a + kStripeWidth, along + kCrossingWidth)});
        }
    }

    // Right-hand traffic: heading +z the right is +x; heading +x the right is -z.
    void AddLanes(bool alongZ, float centre, float start, float end, int first, int second) {
        // The sign flips with the direction because the right-hand side does. For a centre line at
        // 0, the lane heading +z lies at x = 1.75 and the lane heading +x at z = -1.75. The second
        // lane mirrors the offset and swaps both its end points and its junctions.
        const float forwardSide = alongZ ? s_.laneOffset : -s_.laneOffset;
        layout_.lanes.push_back({OrientedPoint(alongZ, centre + forwardSide, start),
                                 OrientedPoint(alongZ, centre + forwardSide, end), first, second});
        layout_.lanes.push_back({OrientedPoint(alongZ, centre - forwardSide, end),
                                 OrientedPoint(alongZ, centre - forwardSide, start), second,
                                 first});
    }

    void AddKerbParking(bool alongZ, float centre, float start, float end) {
        const float forwardSide = alongZ ? s_.parkingOffset : -s_.parkingOffset;
        const float forwardYaw = alongZ ? 0.0f : 90.0f;
        // Spot centres stay 3 m beyond the crossings. On a 56 m segment they fall at 8, 15, 22,
        // 29, 36 and 43 m.
        const float clear = kCrossingGap + kCrossingWidth + 3.0f;
        for (float b = start + clear; b <= end - clear; b += kParkingPitch) {
            // Each side has its own draw, so a position can hold two cars, one or none. Cars on
            // the far side are turned by 180 degrees to face the way their lane runs.
            if (rng_.Chance(0.3f)) {
                layout_.parkingSpots.push_back(
                    {OrientedPoint(alongZ, centre + forwardSide, b), forwardYaw});
            }
            if (rng_.Chance(0.3f)) {
                layout_.parkingSpots.push_back(
                    {OrientedPoint(alongZ, centre - forwardSide, b), forwardYaw + 180.0f});
            }
        }
    }

    void LayBlocks() {
        const float half = s_.roadWidth * 0.5f;
        for (int column = 0; column < s_.blocksPerSide; ++column) {
            for (int row = 0; row < s_.blocksPerSide; ++row) {
                Block block;
                block.area = {s_.RoadCenter(column) + half, s_.RoadCenter(row) + half,
                              s_.RoadCenter(column + 1) - half, s_.RoadCenter(row + 1) - half};
                block.column = column;
                block.row = row;
                // Rows run fastest, so a block's index is column * blocksPerSide + row.
                // DrawInnerBlock computes the index the same way.
                layout_.blocks.push_back(block);
            }
        }
    }

    // A block of buildings away from the edge, other than `besides`.
    int DrawInnerBlock(int besides = -1) {
        // Leaves out the outer ring. With 6 blocks a side the columns and rows drawn are 1 to 4,
        // and with the minimum of 4 they are 1 and 2.
        const int inner = std::max(1, s_.blocksPerSide - 2);
        const int offset = s_.blocksPerSide > 2 ? 1 : 0;
        // Draws again until a block fits, so at least one must be left. On the smallest city the
        // park and the car park take two of four inner blocks, and the second alley still has one
        // to find after the first is ruled out.
        for (;;) {
            const int column = offset + rng_.Range(0, inner);
            const int row = offset + rng_.Range(0, inner);
            const int index = column * s_.blocksPerSide + row;
            if (layout_.blocks[index].kind == BlockKind::Buildings && index != besides) {
                return index;
            }
        }
    }

    void PickSpecialBlocks() {
        // Each kind is written before the next draw, because DrawInnerBlock rejects blocks by
        // their kind. That is what keeps the car park, the cover yard and the alleys off the park.
        layout_.blocks[DrawInnerBlock()].kind = BlockKind::Park;
        layout_.blocks[DrawInnerBlock()].kind = BlockKind::CarPark;
        // The cover block keeps its Buildings kind, so it may be drawn for an alley too.
        // FillBuildingBlock then puts the cover yard in the first half only.
        coverBlock_ = DrawInnerBlock();
        // Two alleys at least, more by chance; four inner blocks leave two for them.
        alleyBlocks_.push_back(DrawInnerBlock());
        alleyBlocks_.push_back(DrawInnerBlock(alleyBlocks_.front()));
    }

    void FillBlock(const Block& block, int index) {
        // The lot is the block without its pavement ring: 49 m of a default 56 m block.
        const GroundRect lot = block.area.Inset(s_.pavementWidth);
        switch (block.kind) {
            case BlockKind::Park:
                FillPark(lot);
                break;
            case BlockKind::CarPark:
                FillCarPark(lot);
                break;
            case BlockKind::Buildings:
                FillBuildingBlock(lot, index);
                break;
        }
    }

    void FillBuildingBlock(const GroundRect& lot, int index) {
        const bool chosen =
            std::find(alleyBlocks_.begin(), alleyBlocks_.end(), index) != alleyBlocks_.end();
        const bool forceYard = index == coverBlock_;
        // A chosen block always gets its alley and skips the 20% draw, which other building blocks
        // make.
        if (!(chosen || rng_.Chance(0.2f))) {
            FillLot(lot, forceYard);
            return;
        }
        // An alley through the middle, between the pavements of two opposite sides.
        const bool alongZ = rng_.Chance(0.5f);
        const Vector3 middle = lot.Center();
        // The alley is centred, so a 49 m lot splits into two halves 22 m wide with 5 m between
        // them.
        const float a = (alongZ ? middle.x : middle.z) - kAlleyWidth * 0.5f;
        const float b = a + kAlleyWidth;
        GroundRect alley, first, second;
        if (alongZ) {
            // Reaches over the pavement at both ends, so the alley meets the kerbs instead of
            // stopping at the lot's edge. The halves keep to the lot.
            alley = {a, lot.minZ - s_.pavementWidth, b, lot.maxZ + s_.pavementWidth};
            first = {lot.minX, lot.minZ, a, lot.maxZ};
            second = {b, lot.minZ, lot.maxX, lot.maxZ};
        } else {
            alley = {lot.minX - s_.pavementWidth, a, lot.maxX + s_.pavementWidth, b};
            first = {lot.minX, lot.minZ, lot.maxX, a};
            second = {lot.minX, b, lot.maxX, lot.maxZ};
        }
        layout_.alleys.push_back(alley);
        FurnishAlley(alley, alongZ);
        FillLot(first, forceYard);
        FillLot(second, false);
    }

    void FurnishAlley(const GroundRect& alley, bool alongZ) {
        const Vector3 c = alley.Center(s_.kerbHeight);
        // Puts props 0.8 m in from the alley's side, 1.7 m from its middle. Two dumpsters stand a
        // quarter of the length either way on the low side and the bin at mid-length on the other,
        // so no two face each other across the way.
        const float side = kAlleyWidth * 0.5f - 0.8f;
        const float span = (alongZ ? alley.depth() : alley.width()) * 0.25f;
        for (float along : {-span, span}) {
            const Vector3 at = alongZ ? Vector3(c.x - side, c.y, c.z + along)
                                      : Vector3(c.x + along, c.y, c.z - side);
            layout_.props.push_back({PropKind::Dumpster, at, alongZ ? 90.0f : 0.0f});
        }
        const Vector3 bin = alongZ ? Vector3(c.x + side, c.y, c.z) : Vector3(c.x, c.y, c.z + side);
        layout_.props.push_back({PropKind::Bin, bin, 0.0f});
    }

    // Cells along the lot's long side, one or two rows deep; each a building or a yard.
    void FillLot(const GroundRect& lot, bool forceYard) {
        const bool longX = lot.width() >= lot.depth();
        const float length = longX ? lot.width() : lot.depth();
        const float across = longX ? lot.depth() : lot.width();
        // A 49 m lot gets two rows of 24.5 m, while the 22 m half beside an alley gets one.
        const int rows = across > 34.0f ? 2 : 1;
        float start = 0.0f;
        bool first = true;
        // The tolerance stops rounding in the running sum from adding a sliver of a cell at the
        // end.
        while (start < length - 0.01f) {
            float part = rng_.Range(12.0f, 20.0f);
            // A remainder under 10 m joins the current cell, so cells stay at least 10 m and under
            // 30 m long. On 49 m, draws of 16 and 15 leave 18; a draw of 12 would then leave 6, so
            // the last cell takes all 18. A draw longer than what is left is cut the same way.
            if (length - start - part < 10.0f) {
                part = length - start;
            }
            for (int r = 0; r < rows; ++r) {
                const float a0 = r * across / rows, a1 = (r + 1) * across / rows;
                const GroundRect cell = longX ? GroundRect{lot.minX + start, lot.minZ + a0,
                                                           lot.minX + start + part, lot.minZ + a1}
                                              : GroundRect{lot.minX + a0, lot.minZ + start,
                                                           lot.minX + a1, lot.minZ + start + part};
                // Only the lot's first cell becomes the cover yard, since coverYard holds a single
                // rectangle.
                FillCell(cell, forceYard && first);
                first = false;
            }
            start += part;
        }
    }

    void FillCell(const GroundRect& cell, bool forceYard) {
        if (forceYard) {
            layout_.yards.push_back(cell);
            layout_.coverYard = cell;
            FurnishCoverYard(cell);
            return;
        }
        if (rng_.Chance(0.12f)) {
            layout_.yards.push_back(cell);
            FurnishYard(cell);
            return;
        }
        Building building;
        // Braces evaluate left to right, so the margins are drawn in the order minX, minZ, maxX,
        // maxZ. Neighbours in adjoining cells end up 1 to 4 m apart, and a 12 m cell keeps a
        // building of at least 8 m.
        building.footprint = {
            cell.minX + rng_.Range(0.5f, 2.0f), cell.minZ + rng_.Range(0.5f, 2.0f),
            cell.maxX - rng_.Range(0.5f, 2.0f), cell.maxZ - rng_.Range(0.5f, 2.0f)};
        const Vector3 c = cell.Center();
        const float half = s_.CitySize() * 0.5f;
        // Runs from 1 in the middle of the city to 0 at half its width; the inner min keeps
        // corners, which lie farther out, from going negative. Halfway out the factor below is
        // 1.8, so a draw of 10 m gives 18 m, rounded to 6 storeys or 19.2 m.
        const float centrality = 1.0f - std::min(1.0f, std::sqrt(c.x * c.x + c.z * c.z) / half);
        float height = rng_.Range(9.0f, 22.0f) * (1.0f + 1.6f * centrality);
        if (rng_.Chance(0.12f)) {
            height *= 1.7f;
        }
        // Clamped before rounding: a tall draw near the middle can pass 97 m and is cut to 80 m,
        // which is 25 storeys of 3.2 m.
        building.height = RoundToStoreys(std::clamp(height, 6.0f, 80.0f), s_.storeyHeight);
        building.palette = rng_.Range(0, kWallPalettes);
        layout_.buildings.push_back(building);
    }

    void FurnishYard(const GroundRect& yard) {
        const Vector3 c = yard.Center(s_.kerbHeight);
        const int crates = rng_.Range(2, 5);
        for (int i = 0; i < crates; ++i) {
            // Offsets are at most 0.3 of the yard's size from its centre, so crate centres keep a
            // fifth of the yard clear at each edge. Crates are not kept apart from each other.
            const Vector3 at(c.x + rng_.Range(-0.3f, 0.3f) * yard.width(), c.y,
                             c.z + rng_.Range(-0.3f, 0.3f) * yard.depth());
            layout_.props.push_back({PropKind::Crate, at, rng_.Range(0.0f, 90.0f)});
        }
    }

    // Low walls in two staggered rows, to crouch behind.
    void FurnishCoverYard(const GroundRect& yard) {
        const Vector3 c = yard.Center(s_.kerbHeight);
        const bool longX = yard.width() >= yard.depth();
        const float along = (longX ? yard.width() : yard.depth()) * 0.25f;
        const float across = (longX ? yard.depth() : yard.width()) * 0.2f;
        const float yaw = longX ? 0.0f : 90.0f;
        for (int i = -1; i <= 1; i += 2) {
            for (int j = -1; j <= 1; j += 2) {
                // The row on the positive side is shifted by 0.4 of the spacing, so its walls
                // cover the gaps of the other row. In a 24 by 16 m yard one row stands at -6 and 6
                // m, the other at -3.6 and 8.4 m, with 6.4 m between the rows.
                const float a = along * i + (j > 0 ? along * 0.4f : 0.0f);
                const float b = across * j;
                const Vector3 at =
                    longX ? Vector3(c.x + a, c.y, c.z + b) : Vector3(c.x + b, c.y, c.z + a);
                layout_.props.push_back({PropKind::CoverWall, at, yaw});
            }
        }
    }

    void EnsureCoverYard() {
        // FillCell sets this rectangle when it makes the cover yard; until then it has its default
        // width of zero.
        if (layout_.coverYard.width() > 0.0f) {
            return;
        }
        // Every block of buildings holds at least one cell, so this only guards odd settings.
        const Block& block = layout_.blocks[coverBlock_];
        layout_.coverYard = block.area.Inset(s_.pavementWidth);
        layout_.yards.push_back(layout_.coverYard);
    }

    void FillPark(const GroundRect& lot) {
        const Vector3 c = lot.Center(s_.kerbHeight);
        layout_.parkCenter = c;
        const float w = kParkPathWidth * 0.5f;
        layout_.parkPaths.push_back({lot.minX, c.z - w, lot.maxX, c.z + w});
        layout_.parkPaths.push_back({c.x - w, lot.minZ, c.x + w, lot.maxZ});
        const float pitch = 7.0f;
        // Trees start on a 7 m grid and are moved up to 1.5 m each way. The uneven limits, 3 m at
        // the low edge and 2 m at the high one, still keep trunks inside the lot after the move.
        for (float x = lot.minX + 3.0f; x < lot.maxX - 2.0f; x += pitch) {
            for (float z = lot.minZ + 3.0f; z < lot.maxZ - 2.0f; z += pitch) {
                const Vector3 at(x + rng_.Range(-1.5f, 1.5f), c.y, z + rng_.Range(-1.5f, 1.5f));
                // Tested after the move, so a shifted tree cannot end up on a path: its centre
                // stays 2 m or more from the path's edge. The 30% thinning draw is made only for
                // trees that pass both path tests.
                if (std::abs(at.x - c.x) < w + 2.0f || std::abs(at.z - c.z) < w + 2.0f ||
                    rng_.Chance(0.3f)) {
                    continue;
                }
                layout_.props.push_back({PropKind::Tree, at, rng_.Range(0.0f, 360.0f)});
            }
        }
        // Benches stand 0.8 m off the path's edge, 12 m either side of the crossing of the paths,
        // and are turned to face the path.
        for (float d : {-12.0f, 12.0f}) {
            layout_.props.push_back({PropKind::Bench, {c.x + d, c.y, c.z + w + 0.8f}, 180.0f});
            layout_.props.push_back({PropKind::Bench, {c.x + w + 0.8f, c.y, c.z + d}, 270.0f});
        }
    }

    // Rows of bays, a deck with a ramp up to it in one corner and a low jump ramp.
    void FillCarPark(const GroundRect& lot) {
        layout_.carParkCenter = lot.Center(s_.kerbHeight);
        const float deckWidth = 16.0f, deckDepth = 14.0f, deckHeight = 3.0f;
        Building deck;
        deck.footprint = {lot.maxX - deckWidth, lot.maxZ - deckDepth, lot.maxX, lot.maxZ};
        deck.height = deckHeight;
        deck.palette = kWallPalettes;  // bare concrete
        layout_.buildings.push_back(deck);
        const float rampLength = 15.0f;
        // The foot lies exactly one ramp length before the deck's edge and on the block's top,
        // from which the deck's height is also measured, so the ramp's high end meets the deck: 3
        // m up over 15 m.
        layout_.ramps.push_back(
            {{lot.maxX - deckWidth * 0.5f, s_.kerbHeight, lot.maxZ - deckDepth - rampLength},
             0.0f,
             6.0f,
             rampLength,
             deckHeight});
        layout_.ramps.push_back(
            {{lot.minX + 8.0f, s_.kerbHeight, lot.maxZ - 6.0f}, 90.0f, 4.0f, 7.0f, 1.1f});
        // Bays end 2 m before the foot of the deck's ramp, so cars can reach it. In a 49 m lot
        // that is 18 m from the near edge: one row fits, from 2 to 7.5 m, as the next would start
        // at 19 m. That row holds 16 bays.
        const float rowsEnd = lot.maxZ - deckDepth - rampLength - 2.0f;
        for (float z = lot.minZ + 2.0f; z + kBayDepth <= rowsEnd; z += kBayDepth * 2.0f + 6.0f) {
            for (float x = lot.minX + 2.0f; x + kBayWidth <= lot.maxX - 2.0f; x += kBayWidth) {
                layout_.markings.push_back({{x, z, x + kLineWidth, z + kBayDepth}});
                layout_.parkingSpots.push_back(
                    {{x + kBayWidth * 0.5f, s_.kerbHeight, z + kBayDepth * 0.5f}, 0.0f});
            }
        }
    }

    // Street lights on every block's kerb, and benches, bins and hydrants between them.
    void LineBlockEdges(const Block& block) {
        const GroundRect& a = block.area;
        const float inset = 0.6f;
        struct Edge {
            float x0, z0, x1, z1, yaw;  // along the kerb; the yaw looks over the road
        };
        const Edge edges[] = {
            {a.minX, a.minZ + inset, a.maxX, a.minZ + inset, 180.0f},
            {a.minX, a.maxZ - inset, a.maxX, a.maxZ - inset, 0.0f},
            {a.minX + inset, a.minZ, a.minX + inset, a.maxZ, 270.0f},
            {a.maxX - inset, a.minZ, a.maxX - inset, a.maxZ, 90.0f},
        };
        for (const Edge& e : edges) {
            // Edges follow an axis, so one difference is zero and the larger is the length.
            // Dividing by it gives a unit direction, and t counts metres along the kerb.
            const float length = std::max(std::abs(e.x1 - e.x0), std::abs(e.z1 - e.z0));
            const float dx = (e.x1 - e.x0) / length, dz = (e.z1 - e.z0) / length;
            // Lights keep 10 m from the corners. A 56 m edge gets them at 10 and 34 m, with places
            // for props at 22 and 46 m.
            for (float t = 10.0f; t <= length - 10.0f; t += kLightSpacing) {
                layout_.streetLights.push_back({e.x0 + dx * t, s_.kerbHeight, e.z0 + dz * t});
                // Must follow each pole that is added: entry i of the yaws belongs to entry i of
                // the lights.
                layout_.streetLightYaws.push_back(e.yaw);
                const float mid = t + kLightSpacing * 0.5f;
                if (block.kind != BlockKind::Buildings || mid > length - 10.0f) {
                    continue;
                }
                // 0 to 2 index the kinds below, and 3 leaves the place empty.
                const int pick = rng_.Range(0, 4);
                if (pick == 3) {
                    continue;
                }
                const PropKind kinds[] = {PropKind::Bench, PropKind::Bin, PropKind::Hydrant};
                layout_.props.push_back({kinds[pick],
                                         {e.x0 + dx * mid, s_.kerbHeight, e.z0 + dz * mid},
                                         e.yaw + 180.0f});
            }
        }
    }

    // On the pavement of the block nearest the middle, beside the road to its east.
    void PlacePlayerStart() {
        const Block* best = nullptr;
        float bestDistance = 1e30f;
        for (const Block& block : layout_.blocks) {
            const Vector3 c = block.area.Center();
            const float d = c.x * c.x + c.z * c.z;
            // With an even number of blocks the four around the middle are equally near; the
            // strict comparison keeps the first in block order. At most two blocks are not
            // Buildings, so one is always found.
            if (block.kind == BlockKind::Buildings && d < bestDistance) {
                best = &block;
                bestDistance = d;
            }
        }
        const Vector3 c = best->area.Center();
        // In the default city the first middle block ends at x = -6, so the player stands at x =
        // -7.75, halfway across the pavement. The road's centre is at x = 0 and the car goes to x
        // = -4.5, 8 m further along z.
        layout_.playerStart = {best->area.maxX - s_.pavementWidth * 0.5f, s_.kerbHeight, c.z};
        layout_.playerStartYaw = 0.0f;
        const float road = best->area.maxX + s_.roadWidth * 0.5f;
        layout_.carSpawnPoint = {road - s_.parkingOffset, 1.0f, c.z + 8.0f};
    }

    CitySettings s_;
    CityRandom rng_;
    CityLayout layout_;
    int coverBlock_ = -1;
    std::vector<int> alleyBlocks_;
};

// A 64-bit FNV-1a hash. Values are chained without lengths or separators, so the order of the
// calls matters.
class Fingerprint {
  public:
    // Rounding to hundredths hides tiny floating-point differences, so 1.2341 and 1.2339 both
    // count as 123. It also makes 0 and -0 equal.
    void Add(float value) { AddInt(static_cast<int64_t>(std::llround(value * 100.0f))); }
    void Add(const Vector3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const GroundRect& r) {
        Add(r.minX);
        Add(r.minZ);
        Add(r.maxX);
        Add(r.maxZ);
    }
    void AddInt(int64_t value) {
        // Takes bytes from the lowest up by shifting, so the result does not depend on the
        // machine's byte order.
        for (int i = 0; i < 8; ++i) {
            hash_ = (hash_ ^ static_cast<uint8_t>(value >> (8 * i))) * 0x100000001B3ull;
        }
    }
    uint64_t value() const { return hash_; }

  private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

}  // namespace

// Gives the first match in block order, or null. The pointer goes into the blocks list and lasts
// only while the layout lives and that list is unchanged.
const Block* CityLayout::FindBlock(BlockKind kind) const {
    for (const Block& block : blocks) {
        if (block.kind == kind) {
            return &block;
        }
    }
    return nullptr;
}

// Edges count as inside, so a point exactly on the kerb line belongs to the block. Points outside
// the city give null as well.
const Block* CityLayout::BlockAt(float x, float z) const {
    for (const Block& block : blocks) {
        if (block.area.Contains(x, z)) {
            return &block;
        }
    }
    return nullptr;
}

float CityLayout::GroundHeight(float x, float z) const {
    // Knows only block tops and the road: ramps, the car park deck and roofs are not included, and
    // outside the city the answer is 0.
    return BlockAt(x, z) ? settings.kerbHeight : 0.0f;
}

CityLayout GenerateCity(const CitySettings& settings) {
    return CityGenerator(settings).Run();
}

uint64_t LayoutFingerprint(const CityLayout& layout) {
    // Covers the fields below only, so a change to lanes, markings, ramps or street lights alone
    // gives the same value. Reordering these loops changes the fingerprint of every layout.
    Fingerprint f;
    for (const Block& b : layout.blocks) {
        f.Add(b.area);
        f.AddInt(static_cast<int>(b.kind));
    }
    for (const Building& b : layout.buildings) {
        f.Add(b.footprint);
        f.Add(b.height);
        f.AddInt(b.palette);
    }
    for (const Prop& p : layout.props) {
        f.AddInt(static_cast<int>(p.kind));
        f.Add(p.position);
        f.Add(p.yaw);
    }
    for (const ParkingSpot& p : layout.parkingSpots) {
        f.Add(p.position);
    }
    for (const GroundRect& r : layout.alleys) {
        f.Add(r);
    }
    for (const GroundRect& r : layout.yards) {
        f.Add(r);
    }
    f.Add(layout.playerStart);
    return f.value();
}

}  // namespace city
