/*
 * Puts a text through both loaders and compares the result of each with the Error lines captured
 * during that attempt. The clock, the random seed and the scenes start fresh with every text, so
 * one input replays from the same start; what Prepare sets up lasts for the whole process.
 */
#include "fuzz/loader_check.h"

#include <nlohmann/json.hpp>

#include "game/game_scenes.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/core/time.h"

namespace fuzzcheck {
namespace {

void Prepare() {
    // A static local runs its initialiser on the first call and never again, so later texts skip
    // the registration.
    static const bool ready = [] {
        engine::Log::SetStderrEnabled(false);
        game::RegisterScenes();
        engine::SceneFile::SetDataRoot(GAME_DATA_DIR);
        return true;
    }();
    (void)ready;
}

// Loaded with no error line, or refused with one.
bool OneOutcome(bool loaded, const engine::LogCapture& log, std::string* errors) {
    if (errors) {
        for (const engine::LogLine& line : log.lines()) {
            if (line.level == engine::LogLevel::Error) {
                *errors += line.text + "\n";
            }
        }
    }
    // A load with one error fails the check, and so does a refusal with none or with two.
    return log.Count(engine::LogLevel::Error) == (loaded ? 0 : 1);
}

}  // namespace

bool LoadsCleanly(std::string_view text, std::string* errors) {
    Prepare();
    engine::TimeState::Get().Reset();
    engine::Random::Seed(1);
    bool clean = true;
    {
        engine::Scene scene;
        game::InstallSystems(scene, false);
        engine::LogCapture log;
        const bool loaded = engine::SceneFile::LoadText(scene, text, "fuzz.json");
        clean = OneOutcome(loaded, log, errors) && clean;
    }
    // With exceptions off, malformed JSON comes back as a discarded value, and the template half
    // is skipped.
    const engine::Json description = engine::Json::parse(text, nullptr, false);
    if (!description.is_discarded()) {
        engine::Scene scene;
        game::InstallSystems(scene, false);
        engine::LogCapture log;
        std::shared_ptr<engine::Template> copy =
            engine::Template::FromJson(description, "fuzz_template.json");
        // A null template and a failed instantiation both count as a refusal, and one capture
        // spans both steps, so together they may log one error.
        const bool built = copy && copy->Instantiate(scene) != nullptr;
        clean = OneOutcome(built, log, errors) && clean;
    }
    return clean;
}

}  // namespace fuzzcheck
