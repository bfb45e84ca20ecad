/*
 * Checks the generated city plan as plain data, with no scene involved: the random source it draws
 * from, repeatability, size and content, and the rules on where things may stand. Each test
 * generates its own layout from a fixed seed, so a failure can be reproduced exactly. Placement is
 * judged mostly by asking which block, if any, contains a point; a point in no block counts as
 * road.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "world/city/city_layout.h"
#include "world/city/city_random.h"

namespace {

using city::CityLayout;
using city::CitySettings;
using city::GroundRect;

CityLayout Generate(uint64_t seed) {
    CitySettings settings;
    settings.seed = seed;
    return city::GenerateCity(settings);
}

// True if the area overlaps at least one road piece, junctions included.
bool OnAnyRoad(const CityLayout& layout, const GroundRect& area) {
    return std::any_of(layout.roads.begin(), layout.roads.end(),
                       [&](const city::RoadPiece& road) { return road.area.Overlaps(area); });
}

// Equal seeds must give equal draws and different seeds different ones, since city generation can
// only be repeated if its random source can.
TEST(CityRandomTest, FixedSequenceAndRanges) {
    city::CityRandom a(42), b(42), c(43);
    const uint64_t first = a.NextBits();
    EXPECT_EQ(first, b.NextBits());
    EXPECT_NE(first, c.NextBits());
    // splitmix64's published first output for seed 0, so every platform draws the same.
    EXPECT_EQ(city::CityRandom(0).NextBits(), 0xE220A8397B1DCDAFull);
    city::CityRandom draws(5);
    for (int i = 0; i < 10000; ++i) {
        // The integer range excludes its upper end, so this gives 3 to 6. The float range below
        // may return either end.
        const int n = draws.Range(3, 7);
        ASSERT_GE(n, 3);
        ASSERT_LT(n, 7);
        const float f = draws.Range(-2.0f, 2.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 2.0f);
    }
    // An empty integer range returns its lower bound instead of failing.
    EXPECT_EQ(draws.Range(4, 4), 4);
}

TEST(CityLayoutTest, SameSeedSameCityOtherSeedOtherCity) {
    const CityLayout a = Generate(11);
    const CityLayout b = Generate(11);
    // The fingerprint condenses a layout into one comparable value, so a difference can be noticed
    // without comparing each list.
    EXPECT_EQ(city::LayoutFingerprint(a), city::LayoutFingerprint(b));
    EXPECT_EQ(a.buildings.size(), b.buildings.size());
    EXPECT_NE(city::LayoutFingerprint(a), city::LayoutFingerprint(Generate(12)));
}

TEST(CityLayoutTest, CoversAtLeastFourHundredMetresAndHasEveryKindOfPlace) {
    const CityLayout layout = Generate(3);
    EXPECT_GE(layout.bounds.width(), 400.0f);
    EXPECT_GE(layout.bounds.depth(), 400.0f);
    // n blocks a side are bounded by n + 1 roads in each direction, so 4 blocks a side make 16
    // blocks and 25 junctions.
    const int n = layout.settings.blocksPerSide;
    EXPECT_EQ(static_cast<int>(layout.blocks.size()), n * n);
    EXPECT_EQ(static_cast<int>(layout.junctionCenters.size()), (n + 1) * (n + 1));
    EXPECT_NE(layout.FindBlock(city::BlockKind::Park), nullptr);
    EXPECT_NE(layout.FindBlock(city::BlockKind::CarPark), nullptr);
    EXPECT_GE(layout.alleys.size(), 2u);
    EXPECT_GE(layout.ramps.size(), 2u);
    EXPECT_GT(layout.coverYard.width(), 5.0f);
    EXPECT_GT(layout.buildings.size(), 100u);
    EXPECT_GT(layout.streetLights.size(), 100u);
    EXPECT_GT(layout.parkingSpots.size(), 50u);
    EXPECT_GT(layout.crossings.size(), 50u);
    // Positions and yaws are parallel lists: entry i of one belongs to entry i of the other, so
    // the sizes must match.
    EXPECT_EQ(layout.streetLights.size(), layout.streetLightYaws.size());
    const int covers = std::count_if(layout.props.begin(), layout.props.end(), [](const auto& p) {
        return p.kind == city::PropKind::CoverWall;
    });
    EXPECT_GE(covers, 4);
}

// Buildings of varied size stand inside their block's lot, off the pavement, roads, alleys
// and yards, and never in one another.
TEST(CityLayoutTest, BuildingsStandInsideLotsApartFromEachOther) {
    // Several seeds are tried because a placement rule could hold by chance in a single city.
    for (uint64_t seed : {1u, 2u, 77u}) {
        const CityLayout layout = Generate(seed);
        float lowest = 1e9f, highest = 0.0f;
        for (size_t i = 0; i < layout.buildings.size(); ++i) {
            const GroundRect& f = layout.buildings[i].footprint;
            const city::Block* block = layout.BlockAt(f.Center().x, f.Center().z);
            // Asserted, not just expected, as the block is dereferenced on the next line. A null
            // result means the centre of the building lies outside all blocks.
            ASSERT_NE(block, nullptr) << "building " << i << " of seed " << seed;
            // Shrinking the block by the pavement width on each side leaves the lot, and the whole
            // footprint has to fit in it, not just its centre.
            EXPECT_TRUE(block->area.Inset(layout.settings.pavementWidth).ContainsRect(f));
            EXPECT_FALSE(OnAnyRoad(layout, f));
            for (const GroundRect& alley : layout.alleys) {
                EXPECT_FALSE(alley.Overlaps(f));
            }
            for (const GroundRect& yard : layout.yards) {
                EXPECT_FALSE(yard.Overlaps(f));
            }
            // Starting at i + 1 tests each pair once and never compares a building with itself.
            for (size_t j = i + 1; j < layout.buildings.size(); ++j) {
                EXPECT_FALSE(layout.buildings[j].footprint.Overlaps(f)) << i << " and " << j;
            }
            EXPECT_GE(f.width(), 6.0f);
            EXPECT_GE(f.depth(), 6.0f);
            lowest = std::min(lowest, layout.buildings[i].height);
            highest = std::max(highest, layout.buildings[i].height);
        }
        // With a lowest building of 6 m the highest must exceed 18 m. If there were no buildings,
        // the starting values 1e9 and 0 would make this fail too.
        EXPECT_GT(highest, lowest * 3.0f) << "heights should vary";
    }
}

// Lights and kerbside props stand on pavements; parked cars and lanes lie on roads, lanes
// keep to the right of the centre line and run between the junctions they name.
TEST(CityLayoutTest, StreetFurnitureOnPavementsCarsAndLanesOnRoads) {
    const CityLayout layout = Generate(9);
    for (const engine::Vector3& light : layout.streetLights) {
        // Roads belong to no block, so a non-null result means the light is off the road. The
        // height check then puts its foot at kerb level.
        EXPECT_NE(layout.BlockAt(light.x, light.z), nullptr);
        EXPECT_FLOAT_EQ(light.y, layout.settings.kerbHeight);
    }
    for (const city::Prop& prop : layout.props) {
        EXPECT_NE(layout.BlockAt(prop.position.x, prop.position.z), nullptr);
    }
    int kerbside = 0;
    for (const city::ParkingSpot& spot : layout.parkingSpots) {
        // Spots outside all blocks are the ones along the road, and their height must be 0, the
        // road surface. Spots inside a block are skipped here.
        if (layout.BlockAt(spot.position.x, spot.position.z) == nullptr) {
            ++kerbside;
            EXPECT_FLOAT_EQ(spot.position.y, 0.0f);
        }
    }
    EXPECT_GT(kerbside, 20);
    for (const city::Lane& lane : layout.lanes) {
        EXPECT_EQ(layout.BlockAt(lane.from.x, lane.from.z), nullptr);
        EXPECT_EQ(layout.BlockAt(lane.to.x, lane.to.z), nullptr);
        const engine::Vector3 heading = (lane.to - lane.from).normalized();
        // Up crossed with the heading gives the driver's right: a lane heading towards +z has its
        // right at +x.
        const engine::Vector3 right = engine::Vector3::Cross(engine::Vector3::up(), heading);
        // Points from the lane's end to the centre of the junction, and is then split into a part
        // along the heading and a part across it. With a 10 m road, an offset of 2.5 and a
        // junction at the origin, a lane heading +z ends at (2.5, 0, -5), which gives 5 along and
        // -2.5 across.
        const engine::Vector3 toJunction = layout.junctionCenters[lane.toJunction] - lane.to;
        // The lane ends half a road short of its junction's centre, offset to the right.
        EXPECT_NEAR(engine::Vector3::Dot(toJunction, heading), layout.settings.roadWidth * 0.5f,
                    0.01f);
        // Negative because a lane on the right-hand side has the centre line to its left.
        EXPECT_NEAR(engine::Vector3::Dot(toJunction, right), -layout.settings.laneOffset, 0.01f);
    }
}

// Blocks are clamped to the supported range instead of failing to place the special blocks.
TEST(CityLayoutTest, TooFewBlocksAreClampedToFour) {
    CitySettings settings;
    settings.blocksPerSide = 1;
    const CityLayout layout = city::GenerateCity(settings);
    // One block a side is raised to four, and 4 * 4 makes 16.
    EXPECT_EQ(layout.blocks.size(), 16u);
    EXPECT_NE(layout.FindBlock(city::BlockKind::Park), nullptr);
}

}  // namespace
