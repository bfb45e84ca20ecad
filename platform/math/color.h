/*
 * Defines a four-channel float colour with arithmetic, interpolation, and conversion between sRGB
 * and linear light and between RGB and HSV. The operators treat alpha like the other channels, and
 * both Lerp forms are built from them, so alpha blends too. The colour space conversions instead
 * carry alpha through, and the HSV pair ignores it or sets it to 1. A Color does not record which
 * space it is in, so callers must keep track.
 */
#pragma once
#include "platform/math/mathf.h"

namespace engine {

// RGBA colour, channels nominally in [0, 1] (alpha 1 = opaque). Values are not clamped, so HDR
// colours above 1 survive arithmetic. == compares channels within 1e-5.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    // A default-constructed colour is therefore opaque black, not transparent.
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b) : r(r), g(g), b(b) {}
    constexpr Color(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color yellow() { return {1.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Channel-wise product, as when tinting.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled as well: white() * 0.5f is half-transparent grey, not opaque grey.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    // Being a tolerance test, this is not transitive: a may equal b and b equal c while a differs
    // from c. A NaN channel makes it false.
    bool operator==(const Color& o) const {
        return Mathf::Abs(r - o.r) < 1e-5f && Mathf::Abs(g - o.g) < 1e-5f &&
               Mathf::Abs(b - o.b) < 1e-5f && Mathf::Abs(a - o.a) < 1e-5f;
    }
    bool operator!=(const Color& o) const { return !(*this == o); }

    // t outside [0, 1] extrapolates past the end colours, so channels may turn negative or exceed
    // 1.
    static Color LerpUnclamped(const Color& from, const Color& to, float t) {
        return from + (to - from) * t;
    }
    // t is clamped to [0, 1].
    static Color Lerp(const Color& from, const Color& to, float t) {
        return LerpUnclamped(from, to, Mathf::Clamp01(t));
    }

    // This sRGB-encoded colour in linear space; alpha is unchanged.
    Color linear() const {
        return {Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g),
                Mathf::GammaToLinearSpace(b), a};
    }
    // This linear colour encoded as sRGB; alpha is unchanged.
    Color gamma() const {
        return {Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g),
                Mathf::LinearToGammaSpace(b), a};
    }

    // Hue, saturation and value, each in [0, 1] (hue 0 = red, 1/3 = green), to opaque RGB.
    static Color HSVToRGB(float h, float s, float v);
    // Inverse of HSVToRGB; hue is 0 for greys.
    static void RGBToHSV(const Color& color, float& h, float& s, float& v);
};

constexpr Color operator*(float s, const Color& c) {
    return c * s;
}

// Splits the hue circle into six sectors. In each, one channel holds v, one holds the minimum p,
// and the third rises (t) or falls (q) with f. For h = 0.25, s = 1, v = 1: sector 1.5, index 1, f
// 0.5, q 0.5, giving (0.5, 1, 0).
inline Color Color::HSVToRGB(float h, float s, float v) {
    float sector = Mathf::Repeat(h, 1.0f) * 6.0f;
    // Repeat can return exactly 1, for instance when a tiny negative hue rounds up, making sector
    // 6. Capping the index at 5 gives f = 1, so q equals p and the result is red as expected.
    int index = Mathf::Min(Mathf::FloorToInt(sector), 5);
    float f = sector - static_cast<float>(index);
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    switch (index) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

// Finds the sector from the largest channel and the offset within it from the other two. (0.5, 1,
// 0) has green largest, so sector = 2 + (0 - 0.5) / 1 = 1.5 and h = 0.25.
inline void Color::RGBToHSV(const Color& color, float& h, float& s, float& v) {
    float max = Mathf::Max(color.r, Mathf::Max(color.g, color.b));
    float min = Mathf::Min(color.r, Mathf::Min(color.g, color.b));
    float range = max - min;
    v = max;
    // Black has max 0, so its saturation is set to 0 instead of dividing by zero.
    s = max > 0.0f ? range / max : 0.0f;
    // Greys leave early because range is the divisor below; s and v are already set.
    if (range <= 0.0f) {
        h = 0.0f;
        return;
    }
    float sector;
    if (max == color.r) {
        sector = (color.g - color.b) / range;
    } else if (max == color.g) {
        sector = 2.0f + (color.b - color.r) / range;
    } else {
        sector = 4.0f + (color.r - color.g) / range;
    }
    // Sector is negative when red is largest and blue exceeds green: magenta gives -1, and the
    // wrap turns -1/6 into 5/6.
    h = Mathf::Repeat(sector / 6.0f, 1.0f);
}

}  // namespace engine
