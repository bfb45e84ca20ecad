#include "world/world_assets.h"

#include <string>

#include "platform/core/assets.h"
#include "platform/render/material.h"
#include "vehicles/vehicle_assets.h"

namespace {

struct BodySize {
    const char* kind;
    engine::Vector3 size;  // metres, as the kind's template collider
};

// Must match the body sizes in scripts/make_car_templates.py.
constexpr BodySize kBodies[] = {
    {"Sedan", {1.8f, 0.8f, 4.4f}},    {"Hatchback", {1.75f, 0.85f, 3.8f}},
    {"Sports", {1.9f, 0.6f, 4.3f}},   {"Taxi", {1.8f, 0.85f, 4.4f}},
    {"Pickup", {1.95f, 1.0f, 5.0f}},  {"Truck", {2.1f, 1.5f, 5.6f}},
    {"Police", {1.85f, 0.85f, 4.5f}}, {"Muscle", {1.9f, 0.75f, 4.7f}},
};

constexpr float kDentCellsPerMetre = 2.5f;

void AddBody(const BodySize& body) {
    const std::string name = std::string("World ") + body.kind + " Body";
    if (engine::AssetLibrary<engine::Mesh>::Find(name)) {
        return;
    }
    std::shared_ptr<engine::Mesh> mesh = SubdividedBox(body.size, kDentCellsPerMetre);
    mesh->name = name;
    engine::AssetLibrary<engine::Mesh>::Add(name, mesh);
}

}  // namespace

void RegisterWorldAssets() {
    using engine::Color;
    using engine::Material;
    using engine::ShadingModel;
    Material::Register("World Paint Silver", Color(0.62f, 0.64f, 0.67f));
    Material::Register("World Paint Green", Color(0.12f, 0.5f, 0.2f));
    Material::Register("World Paint Yellow", Color(0.95f, 0.72f, 0.05f));
    Material::Register("World Paint Taxi", Color(1.0f, 0.8f, 0.1f));
    Material::Register("World Paint Orange", Color(0.85f, 0.35f, 0.08f));
    Material::Register("World Paint White", Color(0.88f, 0.88f, 0.86f));
    Material::Register("World Paint Police", Color(0.05f, 0.08f, 0.22f));
    Material::Register("World Paint Purple", Color(0.42f, 0.1f, 0.52f));
    Material::Register("World Sign White", Color(1.0f, 1.0f, 0.92f), ShadingModel::Unlit);
    Material::Register("World Light Red", Color(1.0f, 0.08f, 0.05f), ShadingModel::Unlit);
    Material::Register("World Light Blue", Color(0.1f, 0.3f, 1.0f), ShadingModel::Unlit);
    Material::Register("Menu Floor", Color(0.3f, 0.32f, 0.36f));
    Material::Register("World Pedestrian Shirt", Color(0.2f, 0.45f, 0.75f));
    Material::Register("World Pedestrian Trousers", Color(0.18f, 0.16f, 0.14f));
    Material::Register("World Pedestrian Skin", Color(0.85f, 0.65f, 0.5f));
    for (const BodySize& body : kBodies) {
        AddBody(body);
    }
}
