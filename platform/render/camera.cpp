/*
 * Turns an object's transform and lens fields into the matrices that carry world points to the
 * screen, and picks the scene's main camera. The fields are public and can be filled without a
 * setter, so the projection reads them through the safe getters, which substitute usable values
 * and leave the field as it was. The plane setters check against those same getters. A world point
 * passes through the view matrix, then the projection, then the viewport. Enabling and disabling
 * add the camera to and take it from the render system.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/render_system.h"

namespace engine {

void Camera::OnEnable() {
    RenderSystem::Register(*this);
}

void Camera::OnDisable() {
    RenderSystem::Unregister(*this);
}

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("viewport", &Camera::viewport)
        .Field("skyZenithColor", &Camera::skyZenithColor)
        .Field("skyHorizonColor", &Camera::skyHorizonColor)
        .Field("skyGroundColor", &Camera::skyGroundColor)
        .Field("sunSize", &Camera::sunSize)
        .Field("skyLight", &Camera::skyLight)
        .Field("fog", &Camera::fog)
        .Field("fogColor", &Camera::fogColor)
        .Field("fogStart", &Camera::fogStart);
}

void Camera::SetFieldOfView(float degrees) {
    // NaN fails every ordered comparison, so without the isfinite test it would slip past both
    // range checks and be stored.
    if (!std::isfinite(degrees) || degrees <= 0.0f || degrees > 179.0f) {
        Log::Warning("camera: ignored field of view " + std::to_string(degrees));
        return;
    }
    fieldOfView = degrees;
}

void Camera::SetFarClipPlane(float metres) {
    if (!std::isfinite(metres) || metres <= safeNear()) {
        Log::Warning("camera: ignored far clip plane " + std::to_string(metres));
        return;
    }
    farClipPlane = metres;
}

void Camera::SetNearClipPlane(float metres) {
    // The bound is the far plane in use now, so order matters when moving both: going from 0.3 and
    // 1000 to 2000 and 5000, set the far plane first, or 2000 is refused.
    if (!std::isfinite(metres) || metres <= 0.0f || metres >= safeFar()) {
        Log::Warning("camera: ignored near clip plane " + std::to_string(metres));
        return;
    }
    nearClipPlane = metres;
}

float Camera::safeFieldOfView() const {
    return std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 0.1f, 179.0f) : 60.0f;
}

float Camera::safeNear() const {
    return std::isfinite(nearClipPlane) && nearClipPlane > 0.0f ? nearClipPlane : 0.3f;
}

float Camera::safeFar() const {
    const float near = safeNear();
    // The fallback has to stay beyond the near plane: near 600 with far 500 gives max(1000, 1200)
    // = 1200.
    return std::isfinite(farClipPlane) && farClipPlane > near ? farClipPlane
                                                              : std::max(1000.0f, near * 2.0f);
}

float Camera::safeSunSize() const {
    return std::isfinite(sunSize) ? std::clamp(sunSize, 0.0f, 20.0f) : 1.5f;
}

float Camera::safeFogStart() const {
    return std::isfinite(fogStart) ? std::clamp(fogStart, 0.0f, 0.99f) : 0.1f;
}

float Camera::safeSkyLight() const {
    return std::isfinite(skyLight) ? std::clamp(skyLight, 0.0f, 4.0f) : 0.0f;
}

Camera* Camera::main() {
    Scene* scene = Scene::Current();
    if (!scene) {
        return nullptr;
    }
    Camera* tagged = nullptr;
    Camera* lowest = nullptr;
    scene->ForEachObjectOfType<Camera>([&](Camera& camera) {
        // The walk goes on after a tagged camera is found, so this test keeps the first one. With
        // equal depths the strict comparison below also keeps the first.
        if (tagged || !camera.isActiveAndEnabled()) {
            return;
        }
        if (camera.CompareTag("MainCamera")) {
            tagged = &camera;
        } else if (!lowest || camera.depth < lowest->depth) {
            lowest = &camera;
        }
    });
    return tagged ? tagged : lowest;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Unit scale keeps the object's own scale from stretching the view.
    return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix(float aspect) const {
    const float safeAspect = std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f;
    return Matrix4x4::Perspective(safeFieldOfView(), safeAspect, safeNear(), safeFar());
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world, int screenWidth, int screenHeight) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    // Pixel size of the viewport, not of the screen. On an 800 pixel wide screen with viewport x
    // 0.5 and width 0.5, a point at the centre of the view lands at 400 + 0.5 * 400 = 600.
    const float width = static_cast<float>(screenWidth) * viewport.z;
    const float height = static_cast<float>(screenHeight) * viewport.w;
    const Vector4 clip = projectionMatrix(width / height) * Vector4(view.x, view.y, view.z, 1.0f);
    // Avoids dividing by zero for a point in the camera's own plane.
    const float w = clip.w != 0.0f ? clip.w : 1e-6f;
    return Vector3(screenWidth * viewport.x + (clip.x / w * 0.5f + 0.5f) * width,
                   screenHeight * viewport.y + (clip.y / w * 0.5f + 0.5f) * height, view.z);
}

}  // namespace engine
