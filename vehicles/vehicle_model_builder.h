#pragma once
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
// enough to dent smoothly.

// Cells of a body palette texture, one texel each.
enum class BodyCell { Paint, Trim, Chrome, Cargo, Dark, Count };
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

VehicleMeshes BuildCar(const CarShape& shape, const std::vector<WheelArch>& arches);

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
