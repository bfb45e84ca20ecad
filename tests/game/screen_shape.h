#pragma once
#include <ostream>

// A window size a picture test draws at, named for the test's output.
struct ScreenShape {
    int width, height;
    const char* name;
};

inline void PrintTo(const ScreenShape& shape, std::ostream* out) {
    *out << shape.name;
}
