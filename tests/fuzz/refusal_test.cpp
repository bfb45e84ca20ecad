// Bad scene files are refused with one error line naming the file, the object path and the
// field, and change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/loader_check.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

// One case of the parameterised test; `name` also becomes the test's name, so it must be unique
// and made of letters and digits.
struct BadFile {
    std::string name;
    std::string objects;   // the "objects" array of the file
    std::string expected;  // in the one error line
};

// One object "Thing" with one component; each case breaks one value.
std::string WithComponent(const std::string& component) {
    // The component's JSON is pasted in as it stands, so a case can hold any broken value.
    return R"([{"name": "Thing", "components": [)" + component + "]}]";
}

class RefusalTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(RefusalTest, RefusedWithOneLineNamingFileObjectAndField) {
    // Registers every component type of the game (and checks the text the fuzzer's way).
    const std::string file = std::string(R"({"objects": )") + GetParam().objects + "}";
    // True here does not mean the file was accepted, since the load below must fail on the same
    // text. This call comes before the log capture, so its own error lines stay out of the count.
    EXPECT_TRUE(fuzzcheck::LoadsCleanly(file));

    engine::Scene scene;
    LogCapture log;
    EXPECT_FALSE(engine::SceneFile::LoadText(scene, file, "scenes/bad.json"));
    // An assertion, because reading the last line below needs at least one to exist.
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    const std::string& line = log.lines().back().text;
    EXPECT_NE(line.find("scenes/bad.json: "), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().expected), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    // No object may remain, not even one built before the fault was met.
    EXPECT_TRUE(scene.objects().empty());
}

// The two large numbers fail at different stages: 1e400 is beyond a double and is refused as JSON,
// while 1e39 fits a double but exceeds the float limit of about 3.4e38, so its error can name the
// object and field. The newline inside a name must appear as \x0a, or the report would break into
// two lines.
INSTANTIATE_TEST_SUITE_P(
    BadValues, RefusalTest,
    ::testing::Values(
        BadFile{"NumberTooLargeForADouble", R"([{"name": "Thing", "position": [1e400, 0, 0]}])",
                "malformed JSON"},
        BadFile{"NumberTooLargeForAFloat", R"([{"name": "Thing", "position": [1e39, 0, 0]}])",
                "object \"Thing\", field \"position\": number out of range"},
        BadFile{"NegativeMass", WithComponent(R"({"type": "Rigidbody", "mass": -1})"),
                "field \"Rigidbody.mass\": -1 is out of range (expected > 0)"},
        BadFile{"ZeroJoystickRange",
                WithComponent(R"({"type": "VirtualJoystick", "movementRange": 0})"),
                "field \"VirtualJoystick.movementRange\": 0 is out of range"},
        BadFile{"UnknownKeyName",
                WithComponent(R"({"type": "DesktopControls", "Bindings": [{"key": "spaec"}]})"),
                "field \"DesktopControls.Bindings[0].key\": unknown key name \"spaec\""},
        BadFile{"NameNotAString", R"([{"name": 7}])", "field \"name\": expected a string"},
        BadFile{"ControlCharacterInAName", "[{\"name\": \"a\\nb\", \"nope\": 1}]",
                "object \"a\\x0ab\", field \"nope\": unknown key"},
        BadFile{"NumberAsAString", WithComponent(R"({"type": "Camera", "depth": "deep"})"),
                "field \"Camera.depth\": expected a number, got a string"}),
    [](const auto& info) { return info.param.name; });

TEST(RefusalTest, ARefusedFileLeavesTheLayerNamesAsTheyWere) {
    // Called for its registration of component types; the result is not needed.
    fuzzcheck::LoadsCleanly("{}");
    engine::Layers::SetName(9, "Enemies");
    engine::Scene scene;
    LogCapture log;
    // The layers block is valid and comes first; the fault is the numeric name in the objects. The
    // load may therefore not leave new layer names behind when a later part of the file is
    // refused.
    EXPECT_FALSE(engine::SceneFile::LoadText(
        scene, R"({"layers": {"9": "Renamed", "10": "Added"}, "objects": [{"name": 1}]})",
        "scenes/bad.json"));
    EXPECT_EQ(engine::Layers::Name(9), "Enemies");
    EXPECT_EQ(engine::Layers::Name(10), "");
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// Templates in a data folder of the test's own, put back afterwards.
class TemplateFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fuzzcheck::LoadsCleanly("{}");
        // Saved before the root is replaced, so that TearDown can put it back; the data root is
        // shared by all scene loading in the process.
        previousRoot_ = engine::SceneFile::DataRoot();
        // One folder per test: ctest runs the tests of this fixture at the same time.
        root_ = std::filesystem::temp_directory_path() / "sandbox_template_fault_test" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(root_);
        engine::SceneFile::SetDataRoot(root_.string());
    }
    void TearDown() override {
        // The root is restored first, so it never points at a deleted folder.
        engine::SceneFile::SetDataRoot(previousRoot_);
        std::filesystem::remove_all(root_);
    }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // load reads it.
        std::ofstream(root_ / name) << text;
    }
    // Loads into a fresh scene, checks that exactly one error was logged and nothing was created,
    // and returns that error's text. The expectations don't stop the test, so an empty log is
    // handled and gives an empty string.
    std::string LoadAndRefuse(const std::string& sceneText) {
        engine::Scene scene;
        LogCapture log;
        EXPECT_FALSE(engine::SceneFile::LoadText(scene, sceneText, "scene.json"));
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(scene.objects().empty());
        return log.lines().empty() ? std::string() : log.lines().back().text;
    }

    std::filesystem::path root_;
    std::string previousRoot_;
};

TEST_F(TemplateFaultTest, AFaultInsideATemplateNamesTheTemplatesFileOnce) {
    // The fault is a scale with two numbers, one level down. The error must give both places: the
    // path "Wheel/Hub" within the template, and "Car/Front", where the scene uses it.
    Write("wheel.json", R"({"name": "Wheel", "children": [{"name": "Hub", "scale": [1, 2]}]})");
    const std::string line = LoadAndRefuse(R"({"objects": [{"name": "Car", "children": [
            {"name": "Front", "template": "wheel.json"}]}]})");
    EXPECT_NE(line.find("wheel.json: object \"Wheel/Hub\", field \"scale\""), std::string::npos)
        << line;
    EXPECT_NE(line.find("object \"Car/Front\" in scene.json"), std::string::npos) << line;
}

TEST_F(TemplateFaultTest, ATemplateThatContainsItselfIsRefused) {
    // Each copy of the template asks for another, so expansion would never end by itself.
    // LoadAndRefuse also checks that the nested levels give one error between them, not one each.
    Write("loop.json",
          R"({"name": "Loop", "children": [{"name": "Again", "template": "loop.json"}]})");
    const std::string line =
        LoadAndRefuse(R"({"objects": [{"name": "Start", "template": "loop.json"}]})");
    EXPECT_NE(line.find("does a template contain itself?"), std::string::npos) << line;
}

}  // namespace
