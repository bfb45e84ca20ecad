#pragma once
#include <cmath>
#include <limits>

// Scalar helpers shared by the vector, rotation and colour types. Angles are in degrees unless a
// name says otherwise; all values are single-precision floats.
namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 57.29578f;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
// Smallest positive (denormal) float, the tightest tolerance a float comparison can have.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

inline float Abs(float f) {
    return std::fabs(f);
}
inline int Abs(int i) {
    return i < 0 ? -i : i;
}
inline float Min(float a, float b) {
    return a < b ? a : b;
}
inline int Min(int a, int b) {
    return a < b ? a : b;
}
inline float Max(float a, float b) {
    return a > b ? a : b;
}
inline int Max(int a, int b) {
    return a > b ? a : b;
}
inline float Sqrt(float f) {
    return std::sqrt(f);
}
inline float Sin(float radians) {
    return std::sin(radians);
}
inline float Cos(float radians) {
    return std::cos(radians);
}
inline float Tan(float radians) {
    return std::tan(radians);
}
inline float Asin(float f) {
    return std::asin(f);
}
inline float Acos(float f) {
    return std::acos(f);
}
inline float Atan(float f) {
    return std::atan(f);
}
inline float Atan2(float y, float x) {
    return std::atan2(y, x);
}
inline float Pow(float f, float p) {
    return std::pow(f, p);
}
inline float Exp(float f) {
    return std::exp(f);
}
inline float Log(float f) {
    return std::log(f);
}
inline float Log(float f, float base) {
    return std::log(f) / std::log(base);
}
inline float Log10(float f) {
    return std::log10(f);
}
inline float Floor(float f) {
    return std::floor(f);
}
inline float Ceil(float f) {
    return std::ceil(f);
}
// Halves round away from zero.
inline float Round(float f) {
    return std::round(f);
}
inline int FloorToInt(float f) {
    return static_cast<int>(std::floor(f));
}
inline int CeilToInt(float f) {
    return static_cast<int>(std::ceil(f));
}
inline int RoundToInt(float f) {
    return static_cast<int>(std::round(f));
}
// 1 for zero and positive values, -1 for negative ones.
inline float Sign(float f) {
    return f >= 0.0f ? 1.0f : -1.0f;
}

inline float Clamp(float value, float min, float max) {
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}
inline int Clamp(int value, int min, int max) {
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}
inline float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// t is clamped to [0, 1].
inline float Lerp(float a, float b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
// Where value lies between a and b, in [0, 1]; 0 when a == b.
inline float InverseLerp(float a, float b, float value) {
    if (a == b)
        return 0.0f;
    return Clamp01((value - a) / (b - a));
}
// Hermite ease between from and to; t is clamped to [0, 1].
inline float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return LerpUnclamped(from, to, t);
}

// Wraps t into [0, length]; negative t wraps from the top, so Repeat(-1, 3) == 2.
inline float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Bounces t back and forth between 0 and length.
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}
// Shortest signed turn from current to target, in [-180, 180].
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f)
        delta -= 360.0f;
    return delta;
}
// Like Lerp but takes the short way round the circle; t is clamped to [0, 1].
inline float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

// Steps current towards target by at most maxDelta without overshooting; a negative maxDelta
// moves away.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (Abs(target - current) <= maxDelta)
        return target;
    return current + Sign(target - current) * maxDelta;
}
// MoveTowards for angles in degrees, taking the short way round.
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta)
        return target;
    return MoveTowards(current, current + delta, maxDelta);
}

// Critically damped spring towards target that reaches it in roughly smoothTime seconds without
// overshooting. velocity (units per second) carries the state between calls; maxSpeed caps it.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Cheap rational approximation of exp(-x), accurate for the small x a frame step gives.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float maxChange = maxSpeed * smoothTime;
    float change = Clamp(current - target, -maxChange, maxChange);
    float goal = target;
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    if ((goal - current > 0.0f) == (output > goal)) {
        output = goal;
        velocity = 0.0f;
    }
    return output;
}

// The exact sRGB transfer curves, for channel values in [0, 1].
inline float LinearToGammaSpace(float value) {
    if (value <= 0.0031308f)
        return value * 12.92f;
    return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}
inline float GammaToLinearSpace(float value) {
    if (value <= 0.04045f)
        return value / 12.92f;
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

// True when a and b differ by less than a millionth of the larger magnitude, with a tiny floor
// so values near zero still compare.
inline bool Approximately(float a, float b) {
    return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

}  // namespace engine::Mathf
