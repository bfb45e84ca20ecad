#pragma once
#include <cstdint>

#include "platform/math/math.h"

// The one global random generator. Sequences depend only on the seed, identical on every
// platform: a xoshiro128** core seeded through splitmix64, with integer-exact mappings and
// rejection sampling (no libm calls, no std distributions). Not thread-safe; use from the game
// thread. Before any Seed call it behaves as if Seed(0) had been called.
namespace engine::Random {

// Restarts the sequence; the same seed always gives the same sequence.
void Seed(uint64_t seed);
// Uniform in [0, 1], both ends included.
float Value();
// Uniform in [a, b], both ends included (a > b gives [b, a]).
float Range(float a, float b);
// Uniform integer in [a, b), b excluded; a when b <= a.
int Range(int a, int b);
// Uniform point inside or on the unit sphere.
Vector3 InsideUnitSphere();
// Uniform unit-length direction.
Vector3 OnUnitSphere();
// Uniform point inside or on the unit circle.
Vector2 InsideUnitCircle();
// Uniformly distributed rotation.
Quaternion Rotation();

}  // namespace engine::Random
