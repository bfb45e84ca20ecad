/*
 * Runs the include check on the real source tree and on small made-up files. The tree test reads
 * everything from disk and reports each violation at its own file and line. The others hand
 * CheckIncludes a few in-memory files, so the paths they name need not exist, and pin down the
 * table of floors, the forms of include that are recognised, and the handling of uncovered folders
 * and stale exceptions.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "include_rules.h"

namespace architecture {

// GoogleTest finds this through the namespace of Violation, so it has to stay outside the unnamed
// namespace below. Failed matchers then print the message instead of raw bytes.
void PrintTo(const Violation& violation, std::ostream* out) {
    *out << violation.file << ":" << violation.line << ": " << violation.message;
}

namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::string Include(const std::string& name) {
    return "#include \"" + name + "\"";
}

// The whole tree: any include a folder may not make fails here, named by file and line.
TEST(IncludeRulesTest, TheTreeKeepsItsFloors) {
    std::vector<SourceFile> files = ReadTree(SANDBOX_SOURCE_DIR);
    // A wrong folder with few or no sources would yield no violations and pass, so the count is
    // checked first.
    ASSERT_GT(files.size(), 100u) << "the tree was not found at " << SANDBOX_SOURCE_DIR;
    for (const Violation& violation : CheckIncludes(files, KnownExceptions())) {
        std::string where = std::string(SANDBOX_SOURCE_DIR) + "/" + violation.file;
        // The failure is placed at the offending include rather than at this loop, and the loop
        // goes on so that one run shows them all.
        ADD_FAILURE_AT(where.c_str(), violation.line)
            << violation.file << ":" << violation.line << ": " << violation.message;
    }
}

TEST(IncludeRulesTest, EachFolderIncludesOnlyItsOwnFloorAndTheFloorsBelow) {
    struct Case {
        std::string file;
        std::string include;
        bool allowed;
    };
    // Each row is checked as a tree of one file. The included header is not in that tree, so it is
    // resolved from the root by its top folder.
    const Case cases[] = {
        {"player/shooting.cpp", "platform/core/scene.h", true},
        {"player/shooting.cpp", "content/sounds.h", true},
        {"player/shooting.cpp", "vehicles/car_controller.h", false},
        {"player/shooting.cpp", "world/dial_pad.h", false},
        {"platform/animation/animator.cpp", "platform/physics/joint.h", true},
        {"platform/animation/animator.cpp", "content/humanoid_animation.h", false},
        {"content/sounds.cpp", "player/input_system.h", false},
        {"vehicles/car_door.cpp", "player/input_system.h", true},
        {"world/spawner.cpp", "vehicles/car_controller.h", true},
        {"world/spawner.cpp", "ai/core/tarvix_ai.h", false},
        {"ai/core/tarvix_ai.cpp", "ai/behaviours/patrol.h", false},
        {"ai/core/tarvix_ai.cpp", "player/input_system.h", false},
        {"ai/behaviours/patrol.cpp", "ai/core/tarvix_ai.h", true},
        {"ai/behaviours/patrol.cpp", "ai/samples/flag_attack.h", false},
        {"ai/samples/flag_attack.cpp", "ai/behaviours/patrol.h", true},
        {"ai/register/register_ai_components.cpp", "ai/behaviours/patrol.h", true},
        {"ai/core/tarvix_ai.cpp", "ai/register/register_ai_components.h", false},
        {"game/main.cpp", "world/spawner.h", true},
        // Tests and benchmarks: their floor, its helpers, and the shared support.
        {"tests/vehicles/trip_test.cpp", "tests/player/player_fixture.h", true},
        {"tests/vehicles/trip_test.cpp", "player/input_system.h", true},
        {"tests/player/camera_test.cpp", "tests/vehicles/vehicle_fixture.h", false},
        {"tests/player/camera_test.cpp", "vehicles/car_controller.h", false},
        {"tests/platform/physics/joint_test.cpp", "tests/support/allocation_counter.h", true},
        {"tests/platform/physics/joint_test.cpp", "content/sounds.h", false},
        {"tests/content/animation/clips_test.cpp", "tests/platform/animation/fixture.h", true},
        {"tests/ai/vision_test.cpp", "ai/register/register_ai_components.h", true},
        {"tests/ai/vision_test.cpp", "vehicles/car_controller.h", false},
        {"tests/game/run_test.cpp", "world/spawner.h", true},
        {"bench/core/frame_bench.cpp", "platform/core/scene.h", true},
        {"bench/core/frame_bench.cpp", "player/input_system.h", false},
        {"bench/game/playground_bench.cpp", "tests/game/playground_setup.h", true},
        {"tests/support/counter.h", "platform/core/scene.h", false},
    };
    for (const Case& c : cases) {
        // The include is the second line, which also shows that line numbers start at 1 and that
        // other lines are passed over.
        std::vector<Violation> found =
            CheckIncludes({{c.file, {"#pragma once", Include(c.include)}}}, {});
        if (c.allowed) {
            EXPECT_THAT(found, IsEmpty()) << c.file << " including " << c.include;
        } else {
            // It must be an ASSERT, since the lines after it read found[0].
            ASSERT_EQ(found.size(), 1u) << c.file << " including " << c.include;
            EXPECT_EQ(found[0].file, c.file);
            EXPECT_EQ(found[0].line, 2);
            EXPECT_THAT(found[0].message, HasSubstr(c.include));
        }
    }
}

TEST(IncludeRulesTest, IncludesAreReadInEveryFormThatReachesOurFolders) {
    const std::vector<SourceFile> files = {
        {"player/weapon.cpp",
         {"// #include \"vehicles/commented_out.h\"", "#include <vector>", "#include \"imgui.h\"",
          "  #  include <vehicles/angled.h>", "#include \"../vehicles/climbing.h\"",
          "#include \"weapon.h\"", "#include \"./../world/dotted.h\""}},
        {"player/weapon.h", {"#pragma once"}},
        {"vehicles/climbing.h", {"#pragma once"}},
        {"world/dotted.h", {"#pragma once"}},
        {"tests/platform/animation/clip_test.cpp", {"#include \"fixture.h\""}},
        {"tests/platform/animation/fixture.h", {"#include \"platform/core/scene.h\""}},
    };
    std::vector<Violation> found = CheckIncludes(files, {});
    EXPECT_THAT(found, ElementsAre(Field(&Violation::line, 4), Field(&Violation::line, 5),
                                   Field(&Violation::line, 7)));
}

TEST(IncludeRulesTest, UncoveredFoldersAndStaleExceptionsFail) {
    // No rule covers tools/, so that file is reported once as a whole and its harmless include is
    // never looked at.
    const std::vector<SourceFile> files = {
        {"tools/generate.cpp", {"#include <cstdio>"}},
        {"player/seat.cpp", {Include("vehicles/car_controller.h")}},
    };
    // Both name the same file, but only the first matches its include. That one silences the
    // violation; the second matches nothing and is itself reported.
    const std::vector<Exception> exceptions = {
        {"player/seat.cpp", "vehicles/", "waiting for a seam"},
        {"player/seat.cpp", "world/", "no longer included"},
    };
    std::vector<Violation> found = CheckIncludes(files, exceptions);
    ASSERT_EQ(found.size(), 2u);
    // Violations from files come first, in the order given, and unused exceptions follow, so the
    // indexes are fixed.
    EXPECT_EQ(found[0].file, "tools/generate.cpp");
    EXPECT_THAT(found[0].message, HasSubstr("no include rule"));
    EXPECT_EQ(found[1].file, "player/seat.cpp");
    EXPECT_THAT(found[1].message, HasSubstr("world/ is no longer needed"));
}

}  // namespace
}  // namespace architecture
