#pragma once
#include <cassert>

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"
#include "platform/math/vector4.h"

namespace engine {

// 4x4 transform, column-major like OpenGL: m[col * 4 + row], so data() can be uploaded as is.
// Column vectors: a * b applies b first, and the translation sits in column 3.
// Default-constructed matrices are all zero; start from identity() for a transform.
struct Matrix4x4 {
    float m[16] = {};

    static Matrix4x4 identity();
    // Scales, then rotates, then translates (metres).
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    // View space (+z forward in front of the camera) to OpenGL clip space, NDC z in [-1, 1]
    // from zNear to zFar. fovDegrees is the full vertical field of view; zNear and zFar in metres,
    // 0 < zNear < zFar.
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);

    float& operator()(int row, int col) {
        assert(row >= 0 && row < 4 && col >= 0 && col < 4);
        return m[col * 4 + row];
    }
    float operator()(int row, int col) const {
        assert(row >= 0 && row < 4 && col >= 0 && col < 4);
        return m[col * 4 + row];
    }
    const float* data() const { return m; }

    Vector4 GetColumn(int col) const {
        return {m[col * 4], m[col * 4 + 1], m[col * 4 + 2], m[col * 4 + 3]};
    }
    void SetColumn(int col, const Vector4& v);
    Vector4 GetRow(int row) const { return {m[row], m[4 + row], m[8 + row], m[12 + row]}; }

    float determinant() const;
    // General inverse; the zero matrix when this one is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;

    Matrix4x4 operator*(const Matrix4x4& b) const;
    Vector4 operator*(const Vector4& v) const;
    // Full projective transform of a point, divided by the resulting w.
    Vector3 MultiplyPoint(const Vector3& point) const;
    // Affine transform of a point, ignoring the bottom row (faster; fine for TRS matrices).
    Vector3 MultiplyPoint3x4(const Vector3& point) const;
    // Transforms a direction by the upper 3x3 only, without translation.
    Vector3 MultiplyVector(const Vector3& vector) const;
};

}  // namespace engine
