/*
 * Checks Matrix4x4: building from position, rotation and scale, memory layout, multiplication
 * order, inversion and perspective projection. A table of poses is shared by the tests that
 * compare a matrix with its inverse and with the same transform done by quaternion. Inverses are
 * judged by multiplying back to the identity, for which IsIdentity names the first element that is
 * off.
 */
#include <gtest/gtest.h>

#include "tests/platform/math/math_test_util.h"

namespace engine {
namespace {

using test::Near;

::testing::AssertionResult IsIdentity(const Matrix4x4& m, float tolerance = 1e-5f) {
    Matrix4x4 id = Matrix4x4::identity();
    // i runs through the storage order, column by column, so a report of element 12 means the x
    // translation.
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(m.m[i] - id.m[i]) > tolerance) {
            return ::testing::AssertionFailure() << "element " << i << " is " << m.m[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// Position, Euler angles in degrees and scale, from which each test builds its matrix.
struct Pose {
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
};

// The third pose combines a far position, a pitch near the pole and uneven scale. The fourth
// mirrors x, which makes its determinant negative: -1 * 2 * 1 = -2.
const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {10, 20, 30}, {2, 3, 4}},
    {{-50, 0.5f, 1000}, {89.9f, -120, 45}, {0.1f, 1, 10}},
    {{3, -4, 5}, {0, 90, 0}, {-1, 2, 1}},
};

TEST(Matrix4x4Test, TrsTimesInverseIsIdentity) {
    for (const Pose& p : kPoses) {
        Matrix4x4 m = Matrix4x4::TRS(p.position, Quaternion::Euler(p.euler), p.scale);
        SCOPED_TRACE(::testing::PrintToString(p.position));
        // Far translations leave float rounding in the translation column.
        const float tolerance = 1e-4f * (1.0f + p.position.magnitude() / 100.0f);
        // Both orders are tried, since an error in the inverse may show on one side only. For the
        // pose about 1001 units away the tolerance grows to 1e-4 * 11, about 1.1e-3.
        EXPECT_TRUE(IsIdentity(m * m.inverse(), tolerance));
        EXPECT_TRUE(IsIdentity(m.inverse() * m, tolerance));
        // Rotation and translation leave volume unchanged, so only the product of the scales
        // remains.
        EXPECT_NEAR(m.determinant(), p.scale.x * p.scale.y * p.scale.z, 1e-3f);
    }
}

TEST(Matrix4x4Test, TrsMatchesQuaternionRotation) {
    const Vector3 v{0.3f, -2, 1.5f};
    for (const Pose& p : kPoses) {
        Quaternion q = Quaternion::Euler(p.euler);
        Matrix4x4 m = Matrix4x4::TRS(p.position, q, p.scale);
        // Computes the expected result without a matrix: scale first, then rotate, with the
        // position added in the checks below.
        Vector3 rotated = q * Vector3::Scale(p.scale, v);
        // A direction ignores the translation, a point includes it. The two point functions agree
        // here because the bottom row is (0, 0, 0, 1), so dividing by w changes nothing.
        EXPECT_TRUE(Near(m.MultiplyVector(v), rotated, 1e-4f));
        EXPECT_TRUE(Near(m.MultiplyPoint3x4(v), p.position + rotated, 1e-4f));
        EXPECT_TRUE(Near(m.MultiplyPoint(v), p.position + rotated, 1e-4f));
        EXPECT_TRUE(Near(m.inverse().MultiplyPoint(p.position + rotated), v, 1e-3f));
    }
}

TEST(Matrix4x4Test, LayoutIsColumnMajor) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::identity(), {4, 5, 6});
    // Element (row, column) is stored at row + 4 * column, which puts the translation at 12, 13
    // and 14.
    const float expected[16] = {4, 0, 0, 0, 0, 5, 0, 0, 0, 0, 6, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.data()[i], expected[i]) << i;
    EXPECT_EQ(m(0, 3), 1.0f);
    EXPECT_EQ(m.GetColumn(3), Vector4(1, 2, 3, 1));
    EXPECT_EQ(m.GetRow(0), Vector4(4, 0, 0, 1));
    EXPECT_EQ(m.transpose().GetRow(3), Vector4(1, 2, 3, 1));

    m.SetColumn(1, {7, 8, 9, 0});
    // Column 1 occupies elements 4 to 7, so its third component, 9, lands at 6.
    EXPECT_EQ(m.m[4], 7.0f);
    EXPECT_EQ(m.m[6], 9.0f);
}

TEST(Matrix4x4Test, ProductAppliesRightOperandFirst) {
    // Swapping the operands would be noticed: a first gives (2, 1, 0), and b then turns that into
    // (4, 2, 2) instead of (5, 2, 0).
    Matrix4x4 a = Matrix4x4::TRS({1, 0, 0}, Quaternion::Euler(0, 90, 0), Vector3::one());
    Matrix4x4 b = Matrix4x4::TRS({0, 0, 2}, Quaternion::identity(), {2, 2, 2});
    Vector3 p{0, 1, 1};
    EXPECT_TRUE(Near((a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p))));
    // b: (0, 2, 4); a turns forward to right then shifts x by one.
    EXPECT_TRUE(Near((a * b).MultiplyPoint(p), {5, 2, 0}));
}

TEST(Matrix4x4Test, GeneralInverse) {
    Matrix4x4 m;
    // Listed column by column, so the bottom row is (3, 0, 1, 5). An inverse that takes the matrix
    // for a plain position, rotation and scale would fail on it.
    const float values[16] = {2, 1, 0, 3, -1, 4, 2, 0, 0.5f, 0, 3, 1, 1, -2, 0, 5};
    for (int i = 0; i < 16; ++i)
        m.m[i] = values[i];
    EXPECT_TRUE(IsIdentity(m * m.inverse()));
    EXPECT_TRUE(IsIdentity(m.inverse() * m));
    EXPECT_TRUE(IsIdentity(m.transpose().transpose() * m.inverse()));

    // Zero scale flattens y and cannot be undone. The inverse is then all zeros rather than
    // infinities or NaN.
    Matrix4x4 singular = Matrix4x4::TRS({1, 2, 3}, Quaternion::identity(), {1, 0, 1});
    EXPECT_EQ(singular.determinant(), 0.0f);
    for (float v : singular.inverse().m)
        EXPECT_EQ(v, 0.0f);
}

TEST(Matrix4x4Test, PerspectiveMapsForwardFrustumToNdc) {
    const float fov = 60;
    const float aspect = 1.5f;
    const float zNear = 0.1f;
    const float zFar = 100;
    Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, zNear, zFar);
    // Depth at 10 m: (far + near - 2 far near / 10) / (far - near).
    const float halfHeight = std::tan(fov * 0.5f * Mathf::Deg2Rad);
    struct Case {
        Vector3 view;
        Vector3 ndc;
    };
    // With half of 60 degrees the visible half height at 10 m is 0.577 * 10 = 5.77, which maps to
    // y = 1; the half width is 1.5 times that. Depth there is (100.1 - 2) / 99.9 = 0.981982. The
    // camera looks along +z, and near and far map to -1 and 1.
    const Case cases[] = {
        {{0, 0, zNear}, {0, 0, -1}},
        {{0, 0, zFar}, {0, 0, 1}},
        {{0, halfHeight * 10, 10}, {0, 1, 0.981982f}},
        {{-aspect * halfHeight * 10, 0, 10}, {-1, 0, 0.981982f}},
    };
    for (const Case& c : cases) {
        Vector3 ndc = p.MultiplyPoint(c.view);
        EXPECT_NEAR(ndc.x, c.ndc.x, 1e-4f) << ::testing::PrintToString(c.view);
        EXPECT_NEAR(ndc.y, c.ndc.y, 1e-4f);
        EXPECT_NEAR(ndc.z, c.ndc.z, 1e-4f);
    }
    // Points in front of the camera get a positive clip w; depth grows with distance.
    EXPECT_GT((p * Vector4(0, 0, 5, 1)).w, 0.0f);
    EXPECT_LT(p.MultiplyPoint({0, 0, 5}).z, p.MultiplyPoint({0, 0, 6}).z);
    EXPECT_TRUE(IsIdentity(p * p.inverse(), 1e-4f));
}

}  // namespace
}  // namespace engine
