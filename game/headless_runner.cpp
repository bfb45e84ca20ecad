#include "game/headless_runner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "game/game_scenes.h"
#include "platform/core/core.h"

namespace game {
namespace {

bool ParseFloat(const std::string& text, float& value) {
    try {
        size_t used = 0;
        value = std::stof(text, &used);
        return used == text.size() && std::isfinite(value);
    } catch (const std::exception&) {
        return false;
    }
}

bool ParseInteger(const std::string& text, long long& value) {
    try {
        size_t used = 0;
        value = std::stoll(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::optional<RunOptions> ParseRunOptions(const std::vector<std::string>& arguments,
                                          std::string& error) {
    RunOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> const std::string* {
            if (i + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return nullptr;
            }
            return &arguments[++i];
        };
        if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--seconds") {
            const std::string* text = value();
            if (!text || !ParseFloat(*text, options.seconds) || options.seconds <= 0.0f) {
                error = error.empty() ? "--seconds needs a positive number" : error;
                return std::nullopt;
            }
        } else if (argument == "--scene") {
            long long index = 0;
            const std::string* text = value();
            if (!text || !ParseInteger(*text, index) || index < 0 || index > 1000) {
                error = error.empty() ? "--scene needs a build index" : error;
                return std::nullopt;
            }
            options.scene = static_cast<int>(index);
        } else if (argument == "--seed") {
            long long seed = 0;
            const std::string* text = value();
            if (!text || !ParseInteger(*text, seed)) {
                error = error.empty() ? "--seed needs an integer" : error;
                return std::nullopt;
            }
            options.seed = static_cast<uint64_t>(seed);
        } else if (argument == "--screenshot") {
            const std::string* text = value();
            if (!text || text->empty()) {
                error = error.empty() ? "--screenshot needs a file name" : error;
                return std::nullopt;
            }
            options.screenshotPath = *text;
        } else if (argument == "--after") {
            const std::string* text = value();
            if (!text || !ParseFloat(*text, options.screenshotAfter) ||
                options.screenshotAfter <= 0.0f) {
                error = error.empty() ? "--after needs a positive number of seconds" : error;
                return std::nullopt;
            }
        } else if (argument == "--size") {
            const std::string* text = value();
            if (!text) {
                return std::nullopt;
            }
            options.windowSize = *text;
        } else {
            error = "unknown argument " + argument;
            return std::nullopt;
        }
    }
    return options;
}

RunSummary RunHeadless(const RunOptions& options) {
    using Clock = std::chrono::steady_clock;
    engine::TimeState::Get().Reset();
    engine::Random::Seed(options.seed);
    engine::LogCapture log;
    RunSummary summary;
    const auto started = Clock::now();
    {
        engine::Scene scene;
        InstallSystems(scene, /*windowed=*/false);
        RegisterScenes();
        summary.sceneLoaded = scene.LoadSceneNow(options.scene);
        const int frames = static_cast<int>(std::ceil(options.seconds / options.frameTime));
        for (int frame = 0; frame < frames; ++frame) {
            scene.Step(options.frameTime);
        }
        summary.frames = engine::Time::frameCount();
        summary.gameSeconds = engine::Time::time();
        summary.objects = scene.objects().size();
        for (const auto& object : scene.objects()) {
            summary.components += object->components().size();
        }
    }
    summary.wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    summary.errors = log.Count(engine::LogLevel::Error);
    summary.warnings = log.Count(engine::LogLevel::Warning);
    return summary;
}

std::string FormatSummary(const RunOptions& options, const RunSummary& summary) {
    std::ostringstream out;
    out << "Sandbox headless run\n";
    out << "  scene        " << options.scene << (summary.sceneLoaded ? "" : " (refused)") << "\n";
    out << "  seed         " << options.seed << "\n";
    out << "  frames       " << summary.frames << " at " << options.frameTime * 1000.0f << " ms\n";
    out << "  game time    " << summary.gameSeconds << " s\n";
    out << "  objects      " << summary.objects << " (" << summary.components << " components)\n";
    out << "  log          " << summary.errors << " errors, " << summary.warnings << " warnings\n";
    out << "  wall time    " << summary.wallSeconds * 1000.0 << " ms";
    if (summary.frames > 0) {
        out << " (" << summary.wallSeconds * 1e6 / static_cast<double>(summary.frames)
            << " us per frame)";
    }
    out << "\n";
    return out.str();
}

}  // namespace game
