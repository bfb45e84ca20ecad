/*
 * Checks that data files are read byte for byte below a root folder, that paths leading out of it
 * are refused, and how the root itself is found. The root is state shared by the whole process, so
 * the fixture points it at a temporary folder and puts the old one back afterwards. The root
 * lookup test works on an environment variable instead and restores that itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/data_files.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A data root in a temporary folder, restored afterwards.
class DataFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must be read before SetRoot below replaces it, as TearDown has nothing else to restore
        // from.
        previous_ = DataFiles::Root();
        // One folder per test: ctest runs the tests of this file side by side.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::path(::testing::TempDir()) / (std::string("data_files_test_") + test->name());
        fs::create_directories(root_ / "scenes");
        // Binary mode keeps the newline as one byte, and the bytes 0x01 and 0xff show that nothing
        // is treated as text. The stream is a temporary, so the file is flushed and closed by the
        // end of the statement.
        std::ofstream(root_ / "scenes" / "one.json", std::ios::binary) << "{\"a\":1}\n\x01\xff";
        std::ofstream(root_ / "empty.txt");
        DataFiles::SetRoot(root_.string());
    }
    void TearDown() override {
        DataFiles::SetRoot(previous_);
        // The overload taking an error code does not throw, so a failed cleanup cannot fail the
        // test.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path root_;
    std::string previous_;
};

TEST_F(DataFilesTest, ReadsWholeFilesUnderTheRootByteForByte) {
    std::string text, problem;
    ASSERT_TRUE(DataFiles::ReadText("scenes/one.json", text, problem)) << problem;
    EXPECT_EQ(text, "{\"a\":1}\n\x01\xff");
    // Starts with three bytes so that reading an empty file has to clear the vector, not merely
    // append nothing.
    std::vector<uint8_t> bytes{1, 2, 3};
    ASSERT_TRUE(DataFiles::ReadBytes("empty.txt", bytes, problem)) << problem;
    EXPECT_TRUE(bytes.empty());
    // A root written with its trailing slash reads the same files.
    DataFiles::SetRoot(root_.string() + "/");
    EXPECT_EQ(DataFiles::FullPath("scenes/one.json"), (root_ / "scenes" / "one.json").string());
    EXPECT_TRUE(DataFiles::ReadText("scenes/one.json", text, problem)) << problem;
}

TEST_F(DataFilesTest, RefusesPathsOutsideTheRootAndReportsMissingFiles) {
    struct Case {
        const char* path;
        const char* problem;
    };
    // Each problem is searched for as a part of the reported text. The path "scenes/../../x"
    // starts inside the root and still climbs out: one level down, two levels up.
    const Case cases[] = {
        {"", "only paths relative to the data folder are allowed"},
        {"/etc/hostname", "only paths relative to the data folder are allowed"},
        {"../data_files_test/empty.txt", "paths may not leave the data folder"},
        {"scenes/../../x", "paths may not leave the data folder"},
        {"scenes/missing.json", "cannot open the file"},
        {"scenes", "cannot"},  // a folder is not a file
    };
    for (const Case& c : cases) {
        std::string text = "unchanged", problem;
        EXPECT_FALSE(DataFiles::ReadText(c.path, text, problem)) << c.path;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.path << ": " << problem;
    }
}

TEST(DataRoot, FoundBesideTheExecutableUnlessTheEnvironmentNamesOne) {
    const char* set = std::getenv(DataFiles::kRootVariable);
    // Copied because setenv may invalidate the pointer from getenv. From here on the pointer only
    // tells whether the variable was set at all.
    const std::string saved = set ? set : "";
    setenv(DataFiles::kRootVariable, "/opt/sandbox/data", 1);
    EXPECT_EQ(DataFiles::FindRoot(), "/opt/sandbox/data");
    unsetenv(DataFiles::kRootVariable);
#if defined(SANDBOX_ANDROID_PATHS)
    EXPECT_EQ(DataFiles::FindRoot(), "");  // the APK's assets, opened by relative path
#else
    // On Linux this link leads to the running binary; canonical resolves it to the real path.
    const fs::path executable = fs::canonical("/proc/self/exe");
    EXPECT_EQ(fs::path(DataFiles::FindRoot()), executable.parent_path() / DataFiles::kFolderName);
#endif
    // A variable that was not set before stays unset, which differs from setting it to an empty
    // string.
    if (set) {
        setenv(DataFiles::kRootVariable, saved.c_str(), 1);
    }
}

}  // namespace
}  // namespace engine
