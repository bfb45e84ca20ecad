#pragma once
#include <array>
#include <memory>
#include <vector>

#include "platform/core/mesh.h"
#include "platform/core/reflection.h"
#include "platform/math/math.h"
#include "platform/render/texture.h"

// Procedural vehicle models. A model is three meshes in the vehicle root's frame (metres, +z
// to the front, +x to the right, y up): the body (paint, trim, cargo and the dark cabin inside,
// coloured through a palette texture so one material draws it all), the lamps (head and tail
// lights, drawn unlit through the shared lamp palette) and the windows. Faces are grids fine
// enough to dent smoothly. A car's cabin is open down to a floor near the body's bottom, with
// seats in it, so a seated figure fits between floor and roof.

// Cells of a body palette texture, one texel each.
enum class BodyCell { Paint, Trim, Chrome, Cargo, Dark, Seat, Count };
// Cells of the lamp palette texture.
enum class LampCell { Head, Tail, Indicator, Count };
// Cells of the wheel palette texture.
enum class WheelCell { Tyre, Rim, Hub, Count };

// A car's outline. Heights are root-local y, lengths root-local z; all in metres.
struct CarShape {
    float length = 4.2f;
    float width = 1.8f;
    float floor = -0.3f;      // bottom of the body
    float waist = 0.2f;       // belt line: the top of the lower body, where the windows start
    float roof = 0.92f;       // top of the cabin
    float cabinFront = 0.9f;  // z where the windscreen meets the bonnet
    float cabinRear = -1.2f;  // z where the rear window meets the boot (or the bed)
    float roofFront = 0.3f;   // z of the roof's front edge (the windscreen's top)
    float roofRear = -0.9f;   // z of the roof's rear edge
    bool bed = false;         // an open load bed behind the cabin
    float cargoFront = 0.0f;  // z where a cargo box starts (used when cargoTop > waist)
    float cargoTop = 0.0f;    // top of a cargo box behind the cab; <= waist: none
    bool scoop = false;       // an air scoop on the bonnet
    bool spoiler = false;     // a wing over the boot
    bool rearSeats = false;   // a rear bench behind the front seats
    // Each side has the front door's window only, ending just behind the front seats; behind
    // it the side is a closed panel (a van's load space). Otherwise two windows a side.
    bool frontWindowsOnly = false;

    static void Describe(engine::TypeBuilder<CarShape>& type);
};

// A wheel of the vehicle as its arch sees it: root-local centre at full compression and the
// tyre's radius, metres.
struct WheelArch {
    engine::Vector3 mount;
    float radius = 0.36f;
};

struct VehicleMeshes {
    std::shared_ptr<engine::Mesh> body;
    std::shared_ptr<engine::Mesh> lamps;
    std::shared_ptr<engine::Mesh> glass;  // the windows, drawn in a see-through material
};

// Where the seated driver's hips are, root-local metres, x > 0 (the right-hand seat).
struct DriverSeat {
    engine::Vector3 hips;
};

// The seat blocks of a car: each the eight corners of a convex block, indexed x + 2y + 4z (0
// the low side of each axis). The front seats stand under and behind the driver's hips and
// their mirror image, cushion top kHipsAboveCushion below the hips; a rear bench follows when
// the shape has one.
constexpr float kHipsAboveCushion = 0.13f;  // metres: a seated figure's thighs rest on it
std::vector<std::array<engine::Vector3, 8>> CarSeatBlocks(const CarShape& shape,
                                                          const DriverSeat& seat);

// Whether a root-local point lies in a car's cabin: under the roof, behind the windscreen,
// before the rear window, inside the sides, and above the cabin floor.
bool InsideCabin(const CarShape& shape, const engine::Vector3& point);

// A car's model; with a driver's seat its cabin has seats (none without).
VehicleMeshes BuildCar(const CarShape& shape, const std::vector<WheelArch>& arches,
                       const DriverSeat* seat = nullptr);

// A motorbike over two wheels on the centre line (the arches give their mounts): frame, tank,
// seat, engine, forks, mudguards and exhaust, with a headlight and a tail light.
VehicleMeshes BuildBike(const std::vector<WheelArch>& wheels);

// A wheel the size of the built-in cylinder (radius 0.5, 2 tall along y) so the templates'
// tyre scales fit it: a tyre round a lighter rim with five spokes, which show it turning.
std::shared_ptr<engine::Mesh> BuildWheel();

// A unit cube coloured by the body palette's paint cell: a door panel in the body's material.
std::shared_ptr<engine::Mesh> BuildPaintedPanel();

// Palette textures, one texel a cell, sampled at texel centres.
std::shared_ptr<engine::Texture> BodyPalette(const engine::Color& paint,
                                             const engine::Color& cargo);
std::shared_ptr<engine::Texture> LampPalette();
std::shared_ptr<engine::Texture> WheelPalette();
