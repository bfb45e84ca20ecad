// Opens a real game window in a child process and checks the pixels it produces; window size
// parsing and the address filter are checked in process. The two tests that open a window run
// twice: the parent starts a private X server and runs this same binary again with a filter for
// that one test, and the child, which finds the flag in its environment, goes on to the body. The
// parent sees just the child's exit status, so a failed expectation in the child also fails the
// parent's test.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/render/debug_overlay.h"
#include "platform/render/game_window.h"
#include "render_fixture.h"

extern char** environ;

namespace engine::testing {
namespace {

// Its presence alone marks the child, whatever the value. Without it the child would take the
// parent's branch and start yet another child.
constexpr const char* kChildFlag = "SANDBOX_WINDOW_TEST_CHILD";

// Starts a program with the current environment plus `extra` ("NAME=value" entries).
pid_t Spawn(const char* program, std::vector<std::string> arguments,
            const std::vector<std::string>& extra) {
    // The pointers refer into the by-value argument strings, which stay alive until the spawn call
    // has returned.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // The extra entries come first because getenv usually returns the first match, so a new
    // DISPLAY wins over an inherited one.
    std::vector<std::string> entries(extra);
    for (char** e = environ; *e; ++e) {
        entries.emplace_back(*e);
    }
    // Pointers are taken once the list is complete: while it still grew, a reallocation could move
    // the strings and leave earlier pointers dangling.
    std::vector<char*> envp;
    for (std::string& entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    // A bare name such as Xvfb is looked up in PATH, while a name with a slash is used as a path.
    // The call returns an error number on failure, which becomes -1 here.
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    return pid;
}

// A private X server for the window test: Xvfb picks a free display number and reports it.
class VirtualDisplay {
  public:
    // Blocks until the server has reported its display number or 10 seconds have passed. On
    // failure the display name stays empty, which the tests assert on.
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        // The server inherits the write end of the pipe and gets its descriptor number as an
        // argument, so it can write the chosen display number there.
        pid_ = Spawn("Xvfb",
                     {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24",
                      "-nolisten", "tcp"},
                     {});
        // With this copy closed the server holds the write end alone. If it exits early, the read
        // returns 0 at once instead of waiting out the timeout.
        close(fds[1]);
        pollfd ready{fds[0], POLLIN, 0};
        char number[16] = {};
        // At most 15 of the 16 zeroed bytes are filled, so the text stays terminated. A reply of
        // "99" and a newline becomes ":99".
        if (pid_ > 0 && poll(&ready, 1, 10000) == 1 && read(fds[0], number, 15) > 0) {
            display_ = ":" + std::string(number, std::strcspn(number, "\n"));
        }
        close(fds[0]);
    }
    // Stops the server and waits for it, so no zombie is left. The tests wait for their child
    // first, so the display outlasts the window.
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// The window's GLX context and the other tests' EGL context do not mix in one process, so
// the window runs in a child process of this test on a private X server.
TEST(GameWindow, RunsTheSceneAndWritesTheScreenshotAfterTheGivenTime) {
    if (!std::getenv(kChildFlag)) {
        VirtualDisplay xvfb;
        ASSERT_FALSE(xvfb.display().empty()) << "the window test needs Xvfb (package xvfb)";
        // This path leads to the running test binary itself. The filter must keep matching this
        // test's name, so renaming the test means changing it too.
        const pid_t child = Spawn(
            "/proc/self/exe", {"render_tests", "--gtest_filter=GameWindow.RunsThe*"},
            {std::string(kChildFlag) + "=1", "DISPLAY=" + xvfb.display(), "LIBGL_ALWAYS_SOFTWARE=1",
             // SDL's video start-up (D-Bus, the GL driver) keeps
             // allocations for the life of the process.
             "ASAN_OPTIONS=detect_leaks=0"});
        ASSERT_GT(child, 0);
        int status = 0;
        waitpid(child, &status, 0);
        // A child killed by a signal has not exited normally, so a crash fails here as well as a
        // nonzero status.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the window run failed; its output is above";
        return;
    }
    Log::SetStderrEnabled(false);
    // Game time must start from zero, as the check after the first run expects it to have reached
    // about 0.25 s.
    TimeState::Get().Reset();
    Random::Seed(1);
    std::string error;
    WindowOptions size;
    size.width = 320;
    size.height = 240;
    std::unique_ptr<GameWindow> window = GameWindow::Open(size, error);
    ASSERT_NE(window, nullptr) << error;
    {
        // The scene ends with this block, while the window and its context still exist; the window
        // is closed after it.
        Scene scene;
        GameObject& eye = scene.CreateObject("Camera");
        eye.transform().SetPosition({0, 0, -3});
        eye.AddComponent<Camera>().backgroundColor = Color::black();
        GameObject& cube = scene.CreateObject("Cube");
        // The cube stays at the origin, 3 units in front of the camera, so it covers the centre of
        // the picture. Its unlit material shows red without any light in the scene.
        cube.AddComponent<MeshFilter>().sharedMesh = Mesh::Cube();
        cube.AddComponent<MeshRenderer>().SetSharedMaterial(
            Material::Create(Color::red(), ShadingModel::Unlit));
        int width = 0, height = 0, channels = 0;
        LoopOptions loop;
        loop.screenshotPath =
            (std::filesystem::temp_directory_path() / "sandbox_window_test.png").string();
        loop.screenshotAfter = 0.25f;
        ASSERT_EQ(window->Run(scene, loop), 0);
        // The run ends on a whole frame, so the time may be off by up to one frame at 60 per
        // second.
        EXPECT_NEAR(Time::time(), 0.25f, 1.0f / 60.0f);
        // Again with the debug overlay open on the cube's inspector: its panel (from 60, 60
        // down and right) covers a spot that was black.
        window->debugOverlay().SetVisible(true);
        window->debugOverlay().Select(&cube);
        const std::string overlaid = loop.screenshotPath + ".overlay.png";
        // The copy keeps the 0.25 s limit but writes to another path, so the first screenshot
        // survives to be checked below.
        LoopOptions again = loop;
        again.screenshotPath = overlaid;
        ASSERT_EQ(window->Run(scene, again), 0);
        unsigned char* shot = stbi_load(overlaid.c_str(), &width, &height, &channels, 4);
        ASSERT_NE(shot, nullptr);
        // Four channels were requested, so a pixel takes 4 bytes: at width 320 this spot starts at
        // byte (100 * 320 + 100) * 4 = 128400.
        const unsigned char* spot = shot + (100 * width + 100) * 4;  // PNG rows from the top
        EXPECT_GT(spot[0] + spot[1] + spot[2], 20) << "no overlay panel drawn";
        stbi_image_free(shot);
        std::remove(overlaid.c_str());
        unsigned char* data = stbi_load(loop.screenshotPath.c_str(), &width, &height, &channels, 4);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(width, 320);
        const unsigned char* centre = data + ((height / 2) * width + width / 2) * 4;
        EXPECT_GT(centre[0], 200);
        EXPECT_LT(centre[1], 30);
        EXPECT_LT(data[0], 30);  // corner: background
        stbi_image_free(data);
        std::remove(loop.screenshotPath.c_str());
    }
    window.reset();
    Log::SetStderrEnabled(true);
}

// A screen drawn between frames (a loading screen): its overlay over the background, shown.
struct LeftHalfBlue : OverlayProvider {
    // In a 320 x 240 window this fills x from 0 to 160 over the full height and leaves the right
    // half to the background.
    void DrawOverlay(Painter2D& painter, int width, int height) override {
        painter.DrawQuad(Rect(0, 0, width * 0.5f, static_cast<float>(height)), Color::blue());
    }
};

TEST(GameWindow, ShowsAScreenItsOverlayOverTheBackground) {
    if (!std::getenv(kChildFlag)) {
        VirtualDisplay xvfb;
        ASSERT_FALSE(xvfb.display().empty()) << "the window test needs Xvfb (package xvfb)";
        const pid_t child =
            Spawn("/proc/self/exe", {"render_tests", "--gtest_filter=GameWindow.ShowsAScreen*"},
                  {std::string(kChildFlag) + "=1", "DISPLAY=" + xvfb.display(),
                   "LIBGL_ALWAYS_SOFTWARE=1", "ASAN_OPTIONS=detect_leaks=0"});
        ASSERT_GT(child, 0);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the window run failed; its output is above";
        return;
    }
    std::string error;
    WindowOptions size;
    size.width = 320;
    size.height = 240;
    std::unique_ptr<GameWindow> window = GameWindow::Open(size, error);
    ASSERT_NE(window, nullptr) << error;
    LeftHalfBlue screen;
    window->ShowScreen(screen, Color(0.5f, 0, 0));
    // The swapped-out picture stays in the back buffer of the software driver.
    std::vector<unsigned char> pixels(320 * 240 * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Rows from glReadPixels start at the bottom, but the row read here is the middle one and the
    // halves differ only from left to right.
    const auto at = [&](int x, int y) { return pixels.data() + (y * 320 + x) * 4; };
    EXPECT_GT(at(40, 120)[2], 240) << "the overlay on the left";
    EXPECT_LT(at(40, 120)[0], 10);
    // Half intensity is 127.5 of 255, so either rounding is accepted.
    EXPECT_NEAR(at(280, 120)[0], 128, 2) << "the background on the right";
    EXPECT_LT(at(280, 120)[2], 10);
}

TEST(GameWindow, SizesReadAsWidthByHeight) {
    WindowOptions options;
    EXPECT_TRUE(ParseWindowSize("1170x540", options));
    EXPECT_EQ(options.width, 1170);
    EXPECT_EQ(options.height, 540);
    // Besides malformed texts the list holds two well-formed sizes, 10x10 and 9000x100, that are
    // refused for their numbers.
    for (const char* bad : {"1170", "1170x", "x540", "1170x540x", "10x10", "9000x100", "axb", ""}) {
        EXPECT_FALSE(ParseWindowSize(bad, options)) << bad;
    }
    // A refused text leaves the width from the last good one in place.
    EXPECT_EQ(options.width, 1170);
}

TEST(OpenUrl, OnlyHttpsAddressesWithoutSpacesAreOpened) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps", true},
        {"https://example.org/a?b=c&d", true},
        {"http://example.org", false},
        {"HTTPS://example.org", false},
        {"https://", false},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n; rm -rf /", false},
    };
    // Acceptable addresses go through the predicate alone, so the test never launches a browser.
    // The scheme is matched in lower case and needs something after it.
    for (const Case& c : cases) {
        EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.url;
    }
    LogCapture log;
    // OpenUrl itself is called just with a refused address, to check that it returns false and
    // logs a warning.
    EXPECT_FALSE(OpenUrl("http://example.org"));
    EXPECT_TRUE(log.Contains("only https addresses are opened", LogLevel::Warning));
}

}  // namespace
}  // namespace engine::testing
