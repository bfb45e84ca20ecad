#pragma once
#include <cstdint>

namespace city {

// The city's own generator, apart from the global one so that building a city does not shift
// the game's random sequence. splitmix64 on integers only: the same seed gives the same
// numbers, and so the same city, on every platform and compiler.
class CityRandom {
  public:
    explicit CityRandom(uint64_t seed) : state_(seed) {}

    uint64_t NextBits() {
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform integer in [low, high); low when high <= low.
    int Range(int low, int high) {
        if (high <= low) {
            return low;
        }
        const uint64_t span = static_cast<uint64_t>(high - low);
        return low + static_cast<int>(((NextBits() >> 32) * span) >> 32);
    }
    // Uniform in [low, high], from 24 random bits (exact in a float, so no rounding differs).
    float Range(float low, float high) {
        const float unit = static_cast<float>(NextBits() >> 40) * (1.0f / 16777215.0f);
        return low + (high - low) * unit;
    }
    // True with the given probability, [0, 1].
    bool Chance(float probability) { return Range(0.0f, 1.0f) < probability; }

  private:
    uint64_t state_;
};

}  // namespace city
