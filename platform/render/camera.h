#pragma once
#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/math/math.h"

namespace engine {

// What a camera clears before drawing: the colour and depth, only the depth (drawing over
// cameras with a lower depth), nothing, or the depth with the sky painted behind everything.
enum class CameraClear { SolidColor, DepthOnly, Nothing, Sky };

template <>
struct EnumNames<CameraClear> {
    static constexpr std::array<std::string_view, 4> names{"solidColor", "depthOnly", "nothing",
                                                           "sky"};
};

// A view into the scene from its object's transform, looking along +z. Every enabled camera
// on an active object draws each frame, in order of depth (lower first) into its viewport
// (x, y, width, height as fractions of the screen). The main camera is the first live camera
// tagged "MainCamera", else the live camera with the lowest depth.
class Camera : public Component {
    SANDBOX_COMPONENT(Camera, Component)

  public:
    static void Describe(TypeBuilder<Camera>& t);

    void OnEnable() override;
    void OnDisable() override;

    float fieldOfView = 60.0f;     // vertical, degrees, in (0, 179]
    float nearClipPlane = 0.3f;    // metres, > 0
    float farClipPlane = 1000.0f;  // metres, > nearClipPlane
    float depth = 0.0f;
    CameraClear clearFlags = CameraClear::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    LayerMask cullingMask = LayerMask::All();
    Vector4 viewport{0.0f, 0.0f, 1.0f, 1.0f};

    // The sky of CameraClear::Sky: `skyGroundColor` below the horizon, `skyHorizonColor` at
    // it, rising to `skyZenithColor` overhead, and the sun's disc where the brightest
    // directional light comes from, in its colour, `sunSize` degrees in radius ([0, 20]).
    Color skyZenithColor{0.22f, 0.44f, 0.80f, 1.0f};
    Color skyHorizonColor{0.72f, 0.82f, 0.93f, 1.0f};
    Color skyGroundColor{0.42f, 0.44f, 0.47f, 1.0f};
    float sunSize = 1.5f;
    // Light from the sky on the lit surfaces this camera draws, in [0, 4]: surfaces facing up
    // get the sky's colour (halfway between horizon and zenith), surfaces facing down the
    // ground's, walls a blend, times this; added to the render system's flat ambient and
    // never shadowed, so the shaded side of a wall reads as shade, not black. 0: none.
    float skyLight = 0.0f;
    // Distance fog: surfaces fade into `fogColor` from `fogStart` times the far clip plane
    // (a fraction in [0, 1)) to the far clip plane, so the draw distance sets how far the
    // fog lies and nothing is seen cut off at the far plane.
    bool fog = false;
    Color fogColor{0.72f, 0.82f, 0.93f, 1.0f};
    float fogStart = 0.1f;

    // Setters refuse non-finite or out-of-range values (logged) and keep the old value.
    void SetFieldOfView(float degrees);
    void SetFarClipPlane(float metres);
    void SetNearClipPlane(float metres);

    static Camera* main();
    // World to view (+z forward) and view to clip space for a viewport of this aspect.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix(float aspect) const;
    // A world point in screen pixels (x, y from the bottom-left) and depth in metres (z).
    Vector3 WorldToScreenPoint(const Vector3& world, int screenWidth, int screenHeight) const;
    // Usable values (a scene file may hold anything): clamped copies of the fields.
    float safeFieldOfView() const;
    float safeNear() const;
    float safeFar() const;
    float safeSunSize() const;
    float safeFogStart() const;
    float safeSkyLight() const;
};

}  // namespace engine
