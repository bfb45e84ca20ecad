#include <poll.h>
#include <signal.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/render/game_window.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

// A private X server for the window test: Xvfb picks a free display number and reports it.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pollfd ready{fds[0], POLLIN, 0};
        char number[16] = {};
        if (pid_ > 0 && poll(&ready, 1, 10000) == 1 && read(fds[0], number, 15) > 0) {
            display_ = ":" + std::string(number, std::strcspn(number, "\n"));
        }
        close(fds[0]);
    }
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

TEST(GameWindow, RunsTheSceneAndWritesTheScreenshotAfterTheGivenTime) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    VirtualDisplay xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "the window test needs Xvfb (package xvfb)";
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    Log::SetStderrEnabled(false);
    TimeState::Get().Reset();
    Random::Seed(1);
    std::string error;
    WindowOptions size;
    size.width = 160;
    size.height = 120;
    std::unique_ptr<GameWindow> window = GameWindow::Open(size, error);
    ASSERT_NE(window, nullptr) << error;
    {
        Scene scene;
        GameObject& eye = scene.CreateObject("Camera");
        eye.transform().SetPosition({0, 0, -3});
        eye.AddComponent<Camera>().backgroundColor = Color::black();
        GameObject& cube = scene.CreateObject("Cube");
        cube.AddComponent<MeshFilter>().sharedMesh = Mesh::Cube();
        cube.AddComponent<MeshRenderer>().SetSharedMaterial(
            Material::Create(Color::red(), ShadingModel::Unlit));
        LoopOptions loop;
        loop.screenshotPath =
            (std::filesystem::temp_directory_path() / "sandbox_window_test.png").string();
        loop.screenshotAfter = 0.25f;
        ASSERT_EQ(window->Run(scene, loop), 0);
        EXPECT_NEAR(Time::time(), 0.25f, 1.0f / 60.0f);
        int width = 0, height = 0, channels = 0;
        unsigned char* data =
            stbi_load(loop.screenshotPath.c_str(), &width, &height, &channels, 4);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(width, 160);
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
    for (const Case& c : cases) {
        EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.url;
    }
    LogCapture log;
    EXPECT_FALSE(OpenUrl("http://example.org"));
    EXPECT_TRUE(log.Contains("only https addresses are opened", LogLevel::Warning));
}

}  // namespace
}  // namespace engine::testing
