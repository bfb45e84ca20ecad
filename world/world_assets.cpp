/*
 * Registers plain coloured materials under fixed names. The sign and light colours are unlit, so
 * scene lighting does not dim them; the floor and pedestrian materials leave the shading model to
 * the default of Register.
 */
#include "world/world_assets.h"

#include "platform/render/material.h"

void RegisterWorldAssets() {
    using engine::Color;
    using engine::Material;
    using engine::ShadingModel;
    Material::Register("World Sign White", Color(1.0f, 1.0f, 0.92f), ShadingModel::Unlit);
    Material::Register("World Light Red", Color(1.0f, 0.08f, 0.05f), ShadingModel::Unlit);
    Material::Register("World Light Blue", Color(0.1f, 0.3f, 1.0f), ShadingModel::Unlit);
    Material::Register("Menu Floor", Color(0.3f, 0.32f, 0.36f));
    Material::Register("World Pedestrian Shirt", Color(0.2f, 0.45f, 0.75f));
    Material::Register("World Pedestrian Trousers", Color(0.18f, 0.16f, 0.14f));
    Material::Register("World Pedestrian Skin", Color(0.85f, 0.65f, 0.5f));
}
