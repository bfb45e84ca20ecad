#pragma once
#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

// A test-name suffix made from how the parameter prints (its PrintTo), keeping letters and
// digits, '-' as "m", '.' as "p" and everything else as '_', so "speed 10.2" becomes
// "speed_10p2" and the names stay stable between builds.
struct ReadableParamName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        std::string name;
        for (char ch : ::testing::PrintToString(info.param)) {
            if (std::isalnum(static_cast<unsigned char>(ch))) {
                name += ch;
            } else if (ch == '-') {
                name += 'm';
            } else if (ch == '.') {
                name += 'p';
            } else if (name.empty() || name.back() != '_') {
                name += '_';
            }
        }
        return name;
    }
};

}  // namespace testsupport
