// Every input the fuzzer once crashed on (fuzz/regression) now loads or is refused with one
// error line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/loader_check.h"

namespace {

TEST(FuzzRegressionTest, SavedCrashInputsLoadOrAreRefusedWithOneLine) {
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FUZZ_REGRESSION_DIR)) {
        if (!entry.is_regular_file() || entry.path().filename() == "README") {
            continue;
        }
        std::ifstream stream(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(stream)),
                               std::istreambuf_iterator<char>());
        std::string errors;
        EXPECT_TRUE(fuzzcheck::LoadsCleanly(text, &errors))
            << entry.path().filename() << " logged:\n"
            << errors;
        ++inputs;
    }
    EXPECT_GT(inputs, 0);
}

}  // namespace
