/*
 * Puts the player's outfit on the walking figure and its ragdoll copy, then removes the old
 * shapes.
 */
#include "game/combat/player_figure_look.h"

#include <vector>

#include "content/humanoid_outfits.h"
#include "platform/core/scene.h"
#include "platform/render/mesh_renderer.h"

namespace game {
namespace {

void DressOneFigure(engine::Scene& scene, engine::GameObject& figure) {
    // A figure that cannot be dressed keeps its shapes, so it stays visible.
    if (!content::DressFigure(figure, content::Outfit::Player)) {
        return;
    }
    std::vector<engine::GameObject*> shapes;
    for (auto* shape : figure.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        shapes.push_back(&shape->gameObject());
    }
    // Runs over objects gathered beforehand, as each renderer goes with its object.
    for (engine::GameObject* shape : shapes) {
        scene.DestroyImmediate(*shape);
    }
}

}  // namespace

void DressPlayerFigures(engine::Scene& scene) {
    for (const char* path : {"Player/Charcter", "Player/RagDoll"}) {
        if (engine::GameObject* figure = scene.Find(path)) {
            DressOneFigure(scene, *figure);
        }
    }
}

}  // namespace game
