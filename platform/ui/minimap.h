#pragma once
#include <memory>
#include <vector>

#include "platform/render/texture.h"
#include "platform/ui/widget.h"

namespace engine {

// A point shown on a minimap: where it is in world x and z (metres), its colour and its size
// in canvas units (> 0).
struct MinimapMarker {
    Vector2 position;
    Color color = Color::white();
    float size = 18.0f;
};

// A north-up map of the area around a centre point, drawn into the widget's rectangle: a
// background, the road rectangles and the markers, `metresAcross` metres across the shorter
// side; what falls outside the widget is cut off. Gameplay feeds it through SetRoads (once,
// from whatever knows the streets), SetMarkers and SetCentre (as things move). Rectangles are
// in world x and z: x, y the corner of least x and z, width along x, height along z.
class Minimap : public Widget {
    SANDBOX_COMPONENT(Minimap, Widget)

  public:
    static void Describe(TypeBuilder<Minimap>& t);
    Minimap() { drawBackground = true; }

    float metresAcross = 160.0f;  // > 0
    Color roadColor{0.55f, 0.57f, 0.62f, 0.9f};
    Color frameColor{1.0f, 1.0f, 1.0f, 0.6f};
    std::shared_ptr<Texture> markerTexture;  // a round dot; square markers without one

    void SetRoads(std::vector<Rect> roads) { roads_ = std::move(roads); }
    void SetMarkers(std::vector<MinimapMarker> markers) { markers_ = std::move(markers); }
    void SetCentre(const Vector2& centre) { centre_ = centre; }
    const std::vector<Rect>& roads() const { return roads_; }
    const std::vector<MinimapMarker>& markers() const { return markers_; }
    Vector2 centre() const { return centre_; }

    // Where a world point (x, z) is drawn on a widget at `pixels`.
    Vector2 ToScreen(const Vector2& world, const Rect& pixels) const;

    void Draw(Painter2D& painter, const Rect& pixels, float scale) override;

  private:
    std::vector<Rect> roads_;
    std::vector<MinimapMarker> markers_;
    Vector2 centre_;
};

}  // namespace engine
