#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/math.h"

namespace city {

// A rectangle on the ground (x and z, metres), min <= max.
struct GroundRect {
    float minX = 0.0f;
    float minZ = 0.0f;
    float maxX = 0.0f;
    float maxZ = 0.0f;

    float width() const { return maxX - minX; }
    float depth() const { return maxZ - minZ; }
    engine::Vector3 Center(float y = 0.0f) const {
        return {(minX + maxX) * 0.5f, y, (minZ + maxZ) * 0.5f};
    }
    // Shrunk by `margin` on every side (a negative margin grows it).
    GroundRect Inset(float margin) const {
        return {minX + margin, minZ + margin, maxX - margin, maxZ - margin};
    }
    bool Contains(float x, float z) const {
        return x >= minX && x <= maxX && z >= minZ && z <= maxZ;
    }
    bool ContainsRect(const GroundRect& other) const {
        return other.minX >= minX && other.maxX <= maxX && other.minZ >= minZ && other.maxZ <= maxZ;
    }
    // True when the insides overlap (touching edges do not count).
    bool Overlaps(const GroundRect& other) const {
        return minX < other.maxX && other.minX < maxX && minZ < other.maxZ && other.minZ < maxZ;
    }
};

// How a city is laid out. Sizes in metres; the city is square and centred on the origin.
struct CitySettings {
    uint64_t seed = 1;
    int blocksPerSide = 6;       // [4, 16]; values outside are clamped
    float blockSize = 56.0f;     // a block with its pavement, > 2 * pavementWidth + 20
    float roadWidth = 12.0f;     // two lanes and a parking strip each side, >= 8
    float pavementWidth = 3.5f;  // > 0
    float kerbHeight = 0.15f;    // blocks stand this high above the road, >= 0
    float laneOffset = 1.75f;    // lane centre from the road's centre line
    float parkingOffset = 4.5f;  // parked car centre from the road's centre line
    float storeyHeight = 3.2f;   // > 0

    // The whole city's side: blocks and the roads around and between them.
    float CitySize() const { return blocksPerSide * (blockSize + roadWidth) + roadWidth; }
    // The centre line of road `index` (0..blocksPerSide), on x for north-south roads and on
    // z for east-west ones.
    float RoadCenter(int index) const {
        return -CitySize() * 0.5f + roadWidth * 0.5f + index * (blockSize + roadWidth);
    }
};

enum class BlockKind { Buildings, Park, CarPark };

struct Block {
    GroundRect area;  // with its pavement
    int column = 0;   // 0..blocksPerSide-1 along x
    int row = 0;      // along z
    BlockKind kind = BlockKind::Buildings;
};

struct Building {
    GroundRect footprint;
    float height = 10.0f;  // metres above the block's top
    int palette = 0;       // index of its wall colour
};

// A road between two junctions or a junction square; `alongZ` roads carry traffic along z.
struct RoadPiece {
    GroundRect area;
    bool alongZ = true;
    bool junction = false;
};

// A zebra crossing from kerb to kerb; `alongZ` when its road runs along z.
struct Crossing {
    GroundRect area;
    bool alongZ = true;
};

// Painted road markings, drawn flat over the road.
struct Marking {
    GroundRect area;
};

enum class PropKind { Bench, Bin, Hydrant, Tree, Crate, Dumpster, CoverWall, Bollard };

struct Prop {
    PropKind kind = PropKind::Bench;
    engine::Vector3 position;  // on the ground it stands on
    float yaw = 0.0f;          // degrees about up
};

// A straight ramp from the ground up to `rise` metres over `length`, facing `yaw`.
struct Ramp {
    engine::Vector3 foot;  // middle of the low edge, on the ground
    float yaw = 0.0f;      // degrees; the ramp climbs towards this heading
    float width = 6.0f;
    float length = 12.0f;
    float rise = 2.0f;
};

// A place a car stands: position on the road or car park surface, heading in degrees.
struct ParkingSpot {
    engine::Vector3 position;
    float yaw = 0.0f;
};

// One lane of a road piece between two junctions, driven from `from` to `to`.
struct Lane {
    engine::Vector3 from;
    engine::Vector3 to;
    int fromJunction = 0;  // index into CityLayout::junctionCenters
    int toJunction = 0;
};

struct CityLayout {
    CitySettings settings;
    GroundRect bounds;
    std::vector<Block> blocks;
    std::vector<RoadPiece> roads;
    std::vector<engine::Vector3> junctionCenters;
    std::vector<Crossing> crossings;
    std::vector<Marking> markings;
    std::vector<GroundRect> alleys;
    std::vector<GroundRect> yards;
    GroundRect coverYard;  // the yard with low walls to fight from
    std::vector<GroundRect> parkPaths;
    std::vector<Building> buildings;
    std::vector<engine::Vector3> streetLights;  // foot of each pole, on the pavement
    std::vector<float> streetLightYaws;         // degrees; the arm reaches over the road
    std::vector<Prop> props;
    std::vector<Ramp> ramps;
    std::vector<ParkingSpot> parkingSpots;
    std::vector<Lane> lanes;
    engine::Vector3 playerStart;    // on a pavement near the middle
    float playerStartYaw = 0.0f;    // degrees, looking along the street
    engine::Vector3 carSpawnPoint;  // in the parking strip beside the player start
    engine::Vector3 parkCenter;
    engine::Vector3 carParkCenter;

    const Block* FindBlock(BlockKind kind) const;
    // The block under the point, or nullptr on a road.
    const Block* BlockAt(float x, float z) const;
    // The height of the walking or driving surface at the point (block top or road).
    float GroundHeight(float x, float z) const;
};

// Lays out a city: the same settings always give the same city.
CityLayout GenerateCity(const CitySettings& settings);

// A fingerprint of a layout from its values rounded to centimetres, for telling cities apart
// and checking that a seed builds the same city everywhere.
uint64_t LayoutFingerprint(const CityLayout& layout);

}  // namespace city
