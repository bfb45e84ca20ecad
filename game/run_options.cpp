/*
 * Turns the command line into a RunOptions, refusing bad input with a message rather than an
 * exception. ParseRunOptions starts from the defaults, walks the arguments once and lets each
 * option that takes a value check and store its text through a small callback. The number parsers
 * at the top refuse text with anything left over after the number. DefaultJobThreads supplies the
 * thread count that --jobs may then replace.
 */
#include "game/run_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "game/game_scenes.h"
#include "platform/core/job_system.h"
#include "platform/render/game_window.h"

namespace game {
namespace {

// stof stops at the first character it cannot use, so comparing used with the length refuses "10s"
// (used 2, length 3). It also reads "inf" and "nan", which isfinite turns away. Text without a
// number or out of range throws and ends as false. The value may already be overwritten when the
// result is false.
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

// The count is written to threads only on success, so callers keep their earlier number when the
// text is bad.
bool ParseJobThreads(const std::string& text, int& threads) {
    long long count = 0;
    if (!ParseInteger(text, count) || count < 1 || count > engine::JobSystem::kMaxThreads) {
        return false;
    }
    threads = static_cast<int>(count);
    return true;
}

}  // namespace

int DefaultJobThreads() {
    int threads = 0;
    // A variable that is set but holds no valid count, such as "0" or "four", is passed over
    // without an error and the hardware decides.
    if (const char* set = std::getenv("SANDBOX_JOB_THREADS");
        set && ParseJobThreads(set, threads)) {
        return threads;
    }
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1,
    // and turns 16 into the cap of 8.
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(hardware), 1, kDefaultJobThreadsCap);
}

std::optional<RunOptions> ParseRunOptions(const std::vector<std::string>& arguments,
                                          std::string& error) {
    RunOptions options;
    options.jobThreads = DefaultJobThreads();
    // Options apply in order, so a repeated one ends with its last value. --help does not stop the
    // walk: a bad argument after it still fails.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The option's value, or nullptr (with the error set) when it is missing or bad.
        auto value = [&](const char* wants, auto&& accept) -> bool {
            // The accept callback both checks and stores the text. A missing value is caught
            // first, so arguments[i + 1] stays in range, and the index moves past the value only
            // on success.
            if (i + 1 >= arguments.size() || !accept(arguments[i + 1])) {
                error = argument + " needs " + wants;
                return false;
            }
            ++i;
            return true;
        };
        bool ok = true;
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--hash") {
            options.printHash = true;
        } else if (argument == "--scripted-player") {
            options.scriptedPlayer = true;
        } else if (argument == "--seconds") {
            ok = value("a positive number", [&](const std::string& text) {
                return ParseFloat(text, options.seconds) && options.seconds > 0.0f;
            });
        } else if (argument == "--scene") {
            ok = value("a build index", [&](const std::string& text) {
                long long index = 0;
                // The range is checked while the index is still a long long, so the later cast to
                // int cannot change it.
                const bool read = ParseInteger(text, index) && index >= 0 && index <= 1000;
                options.scene = read ? static_cast<int>(index) : options.scene;
                return read;
            });
        } else if (argument == "--seed") {
            ok = value("an integer", [&](const std::string& text) {
                long long seed = 0;
                const bool read = ParseInteger(text, seed);
                // Negative seeds are allowed and wrap around: -1 becomes 18446744073709551615.
                options.seed = static_cast<uint64_t>(seed);
                return read;
            });
        } else if (argument == "--screenshot" || argument == "--record" || argument == "--replay") {
            std::string& path = argument == "--screenshot" ? options.screenshotPath
                                : argument == "--record"   ? options.recordPath
                                                           : options.replayPath;
            ok = value("a file name", [&](const std::string& text) {
                path = text;
                return !text.empty();
            });
        } else if (argument == "--after") {
            ok = value("a positive number of seconds", [&](const std::string& text) {
                return ParseFloat(text, options.screenshotAfter) && options.screenshotAfter > 0.0f;
            });
        } else if (argument == "--size") {
            ok = value("WIDTHxHEIGHT (64..8192)", [&](const std::string& text) {
                engine::WindowOptions size;
                options.windowSize = text;
                // A width of 0 stands for text that did not parse and makes the callback return
                // false.
                options.windowWidth = engine::ParseWindowSize(text, size) ? size.width : 0;
                options.windowHeight = size.height;
                return options.windowWidth > 0;
            });
        } else if (argument == "--jobs") {
            ok = value("a thread count (1..64)", [&](const std::string& text) {
                return ParseJobThreads(text, options.jobThreads);
            });
        } else if (argument == "--log") {
            ok = value("info, warning or error", [&](const std::string& text) {
                return engine::Log::ParseLevel(text, options.logLevel);
            });
        } else {
            error = "unknown argument " + argument;
            ok = false;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    // Checked after the loop so that the order of the two options does not matter.
    if (!options.replayPath.empty() && !options.recordPath.empty()) {
        error = "--record and --replay cannot be combined";
        return std::nullopt;
    }
    return options;
}

std::string Usage() {
    std::ostringstream out;
    // The defaults quoted here are plain text: when one changes in RunOptions, change it here too.
    // The scene list below is read from the catalog.
    out << "usage: sandbox [options]\n"
           "  --scene N          start at scene N (default 1)\n"
           "  --headless         no window: step the scene and print a summary\n"
           "  --seconds S        game seconds a headless run lasts (default 10)\n"
           "  --seed K           random seed (default 1)\n"
           "  --size WxH         window size in pixels, e.g. 1170x540 (64..8192)\n"
           "  --screenshot FILE  write a PNG after --after S game seconds (default 1) and exit\n"
           "  --log LEVEL        console lines shown: info, warning (default) or error\n"
           "  --hash             print a hash of the scene's state at the end\n"
           "  --record FILE      write what replays the run (seed, scene, size, frames, input)\n"
           "  --replay FILE      replay a recording headless and print its summary and hash\n"
           "  --scripted-player  headless: a scripted player fights through the scene; prints\n"
           "                     the agents' state changes, stalls and poses\n"
           "  --jobs N           threads for the agents' work, 1 for none (default: the\n"
           "                     machine's, at most 8, or SANDBOX_JOB_THREADS)\n"
           "  --help             this text\n"
           "scenes:\n";
    for (const SceneInfo& info : SceneCatalog()) {
        out << "  " << info.buildIndex << "  " << info.name << "\n";
    }
    return out.str();
}

}  // namespace game
