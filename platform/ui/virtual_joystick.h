#pragma once
#include <memory>
#include <string>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/render/texture.h"
#include "platform/ui/widget.h"

namespace engine {

// An on-screen joystick: this widget is the base, `thumb` the object moved under the finger.
// It tracks one finger, the first to go down on the base, until that finger lifts. The thumb
// sits at the finger's offset from the base's centre, at most movementRange canvas units
// away. Raw axes are that offset / movementRange (each in [-1, 1]), zero while its length is
// below deadZone; smoothed axes move towards the raw ones at smoothSpeed per second. Both go
// to the scene's virtual-input axes each frame; lifting or disabling recentres the thumb and
// zeroes the axes.
class VirtualJoystick : public Widget {
    SANDBOX_COMPONENT(VirtualJoystick, Widget)

  public:
    static void Describe(TypeBuilder<VirtualJoystick>& t);

    Handle<Transform> thumb;
    std::shared_ptr<Texture> texture;  // the base's look (a ring), tinted by color
    float movementRange = 100.0f;      // canvas units, > 0
    float deadZone = 0.1f;             // fraction of movementRange, 0..1
    float smoothSpeed = 5.0f;          // axis units per second, > 0
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    Vector2 raw() const { return raw_; }
    Vector2 smoothed() const { return smoothed_; }
    bool tracking() const { return trackedPointer_ >= 0; }

    void OnPointerDown(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnUpdate() override;
    void OnDisable() override;
    void Draw(Painter2D& painter, const Rect& pixels, float scale) override;

  private:
    void Follow(const PointerEventData& event);
    void Recentre();
    void Publish();

    int trackedPointer_ = -1;
    Vector2 raw_;
    Vector2 smoothed_;
};

}  // namespace engine
