#include "platform/core/random.h"

namespace engine::Random {
namespace {

struct State {
    uint32_t s[4];
};

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

State MakeState(uint64_t seed) {
    // splitmix64 spreads any seed, including 0, over the state, which must not be all zero.
    uint64_t a = SplitMix64(seed);
    uint64_t b = SplitMix64(seed);
    return {{static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
             static_cast<uint32_t>(b >> 32)}};
}

State& Global() {
    static State state = MakeState(0);
    return state;
}

uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

// xoshiro128**.
uint32_t Next() {
    uint32_t* s = Global().s;
    uint32_t result = Rotl(s[1] * 5u, 7) * 9u;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

// In [0, 1] inclusive, in double so that callers can scale without leaving their range.
double UnitDouble() {
    return static_cast<double>(Next()) / 4294967295.0;
}

// In [-1, 1] inclusive.
float Signed() {
    return static_cast<float>(UnitDouble() * 2.0 - 1.0);
}

}  // namespace

void Seed(uint64_t seed) {
    Global() = MakeState(seed);
}

float Value() {
    return static_cast<float>(UnitDouble());
}

float Range(float a, float b) {
    // Exact in double, and rounding a value in [a, b] to float cannot leave [a, b].
    return static_cast<float>(a + (static_cast<double>(b) - a) * UnitDouble());
}

int Range(int a, int b) {
    if (b <= a)
        return a;
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
    // Reject the low values that would make some results one more likely than others.
    uint32_t threshold = (0u - span) % span;
    uint32_t r = Next();
    while (r < threshold)
        r = Next();
    return static_cast<int>(static_cast<int64_t>(a) + r % span);
}

Vector3 InsideUnitSphere() {
    while (true) {
        Vector3 p{Signed(), Signed(), Signed()};
        if (p.sqrMagnitude() <= 1.0f)
            return p;
    }
}

Vector3 OnUnitSphere() {
    while (true) {
        // Too close to the centre the direction would be dominated by rounding.
        Vector3 p = InsideUnitSphere();
        float sqr = p.sqrMagnitude();
        if (sqr > 1e-4f)
            return p / std::sqrt(sqr);
    }
}

Vector2 InsideUnitCircle() {
    while (true) {
        Vector2 p{Signed(), Signed()};
        if (p.sqrMagnitude() <= 1.0f)
            return p;
    }
}

Quaternion Rotation() {
    // A uniform point in the 4D ball, pushed out to its surface, is a uniform rotation.
    while (true) {
        Quaternion q{Signed(), Signed(), Signed(), Signed()};
        float sqr = Quaternion::Dot(q, q);
        if (sqr > 1e-4f && sqr <= 1.0f) {
            float length = std::sqrt(sqr);
            return {q.x / length, q.y / length, q.z / length, q.w / length};
        }
    }
}

}  // namespace engine::Random
