/*
 * Builds, inverts and applies 4x4 transforms for column vectors. Elements are stored column by
 * column, so (row, col) sits at m[col * 4 + row], and most operations work on whole columns. In a
 * product the right-hand matrix acts first. Points go through MultiplyPoint, which handles
 * projections, or the shorter MultiplyPoint3x4 for affine matrices, while directions use
 * MultiplyVector.
 */
#include "platform/math/matrix4x4.h"

#include <cmath>

namespace engine {

Matrix4x4 Matrix4x4::identity() {
    Matrix4x4 r;
    // Diagonal elements are 5 apart in column order. The rest are not written, so this relies on a
    // new Matrix4x4 starting as zeros, as Perspective does.
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

// Scales first, then rotates, then translates. The first three columns are the rotated axes times
// their scale, with w = 0 so translation leaves directions alone; the last is the position with w
// = 1.
Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation,
                         const Vector3& scale) {
    // Normalised so that a rotation that has drifted from unit length does not add scaling of its
    // own.
    Quaternion q = rotation.normalized();
    Matrix4x4 r;
    r.SetColumn(0, Vector4(q * Vector3::right() * scale.x, 0.0f));
    r.SetColumn(1, Vector4(q * Vector3::up() * scale.y, 0.0f));
    r.SetColumn(2, Vector4(q * Vector3::forward() * scale.z, 0.0f));
    r.SetColumn(3, Vector4(position, 1.0f));
    return r;
}

// The field of view is vertical, as aspect divides only the x term; 90 degrees gives focal 1.
// aspect must be non-zero and zNear must differ from zFar.
Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
    float focal = 1.0f / std::tan(fovDegrees * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 r;
    r(0, 0) = focal / aspect;
    r(1, 1) = focal;
    // The usual OpenGL projection looks down -z; these signs look down +z instead.
    r(2, 2) = (zFar + zNear) / (zFar - zNear);
    // With the entry above, maps zNear to -1 and zFar to 1 after the divide by w. For 1 and 3 the
    // entries are 2 and -3: z = 1 gives -1 / 1, z = 3 gives 3 / 3.
    r(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    // Copies view-space z into w, which makes the later divide shrink distant points.
    r(3, 2) = 1.0f;
    return r;
}

void Matrix4x4::SetColumn(int col, const Vector4& v) {
    assert(col >= 0 && col < 4);
    m[col * 4] = v.x;
    m[col * 4 + 1] = v.y;
    m[col * 4 + 2] = v.z;
    m[col * 4 + 3] = v.w;
}

namespace {

// 2x2 minors of the top two rows (s) and bottom two rows (c), shared by the determinant and
// the cofactor expansion of the inverse.
struct Minors {
    // Both arrays list column pairs in the order 01, 02, 03, 12, 13, 23, so s[i] and c[5 - i]
    // cover complementary columns.
    float s[6];
    float c[6];
};

Minors ComputeMinors(const Matrix4x4& a) {
    Minors n;
    n.s[0] = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    n.s[1] = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    n.s[2] = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    n.s[3] = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    n.s[4] = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    n.s[5] = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    n.c[0] = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    n.c[1] = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    n.c[2] = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    n.c[3] = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    n.c[4] = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    n.c[5] = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    return n;
}

// Laplace expansion along the top two rows: each top minor times the bottom minor of the other two
// columns, with alternating signs set by the column pair.
float Determinant(const Minors& n) {
    return n.s[0] * n.c[5] - n.s[1] * n.c[4] + n.s[2] * n.c[3] + n.s[3] * n.c[2] - n.s[4] * n.c[1] +
           n.s[5] * n.c[0];
}

}  // namespace

float Matrix4x4::determinant() const {
    return Determinant(ComputeMinors(*this));
}

// Adjugate divided by the determinant. The first two result columns use the bottom minors c, the
// last two the top minors s, so the index and sign patterns must stay in step with ComputeMinors.
Matrix4x4 Matrix4x4::inverse() const {
    const Matrix4x4& a = *this;
    Minors n = ComputeMinors(a);
    float det = Determinant(n);
    Matrix4x4 b;
    // Only an exactly zero determinant counts as singular; the matrix is then returned as
    // constructed, with nothing written to it.
    if (det == 0.0f)
        return b;
    const float* s = n.s;
    const float* c = n.c;
    b(0, 0) = a(1, 1) * c[5] - a(1, 2) * c[4] + a(1, 3) * c[3];
    b(0, 1) = -a(0, 1) * c[5] + a(0, 2) * c[4] - a(0, 3) * c[3];
    b(0, 2) = a(3, 1) * s[5] - a(3, 2) * s[4] + a(3, 3) * s[3];
    b(0, 3) = -a(2, 1) * s[5] + a(2, 2) * s[4] - a(2, 3) * s[3];
    b(1, 0) = -a(1, 0) * c[5] + a(1, 2) * c[2] - a(1, 3) * c[1];
    b(1, 1) = a(0, 0) * c[5] - a(0, 2) * c[2] + a(0, 3) * c[1];
    b(1, 2) = -a(3, 0) * s[5] + a(3, 2) * s[2] - a(3, 3) * s[1];
    b(1, 3) = a(2, 0) * s[5] - a(2, 2) * s[2] + a(2, 3) * s[1];
    b(2, 0) = a(1, 0) * c[4] - a(1, 1) * c[2] + a(1, 3) * c[0];
    b(2, 1) = -a(0, 0) * c[4] + a(0, 1) * c[2] - a(0, 3) * c[0];
    b(2, 2) = a(3, 0) * s[4] - a(3, 1) * s[2] + a(3, 3) * s[0];
    b(2, 3) = -a(2, 0) * s[4] + a(2, 1) * s[2] - a(2, 3) * s[0];
    b(3, 0) = -a(1, 0) * c[3] + a(1, 1) * c[1] - a(1, 2) * c[0];
    b(3, 1) = a(0, 0) * c[3] - a(0, 1) * c[1] + a(0, 2) * c[0];
    b(3, 2) = -a(3, 0) * s[3] + a(3, 1) * s[1] - a(3, 2) * s[0];
    b(3, 3) = a(2, 0) * s[3] - a(2, 1) * s[1] + a(2, 2) * s[0];
    float invDet = 1.0f / det;
    for (float& v : b.m)
        v *= invDet;
    return b;
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col)
            r(row, col) = (*this)(col, row);
    }
    return r;
}

// Transforms each column of b by this matrix, so (A * B) * v equals A * (B * v) apart from
// rounding.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const {
    Matrix4x4 r;
    for (int col = 0; col < 4; ++col)
        r.SetColumn(col, *this * b.GetColumn(col));
    return r;
}

Vector4 Matrix4x4::operator*(const Vector4& v) const {
    return GetColumn(0) * v.x + GetColumn(1) * v.y + GetColumn(2) * v.z + GetColumn(3) * v.w;
}

// Dividing by w completes a perspective projection, so w must not be zero; for a Perspective
// matrix w is the point's view-space z.
Vector3 Matrix4x4::MultiplyPoint(const Vector3& point) const {
    Vector4 r = *this * Vector4(point, 1.0f);
    return r.xyz() / r.w;
}

// Skips the bottom row and the divide, so it matches MultiplyPoint only when that row is 0, 0, 0,
// 1, as TRS produces.
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& point) const {
    return MultiplyVector(point) + GetColumn(3).xyz();
}

// Leaves out the translation column; rotation and scale still apply, so the length may change.
Vector3 Matrix4x4::MultiplyVector(const Vector3& vector) const {
    return GetColumn(0).xyz() * vector.x + GetColumn(1).xyz() * vector.y +
           GetColumn(2).xyz() * vector.z;
}

}  // namespace engine
