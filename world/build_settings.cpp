/*
 * Turns a JSON file into one process-wide settings object that is read on first use and then kept.
 * Get fills the cache through Load, Set replaces its contents, and Parse does the conversion
 * without touching the cache. A file that can't be read or parsed is logged and gives default
 * settings.
 */
#include "world/build_settings.h"

#include <memory>
#include <optional>

#include "platform/core/data_files.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"

namespace {
constexpr const char* kFileName = "build_settings.json";

// A function-local static is built on first call, so callers don't depend on the initialisation
// order of other globals.
std::optional<BuildSettings>& Current() {
    static std::optional<BuildSettings> settings;
    return settings;
}

// Anything but an array of three or more entries gives the default blue. Alpha is optional: [1, 0,
// 0] becomes opaque red. A non-numeric entry throws, which Parse catches.
engine::Color ReadColor(const engine::Json& value) {
    engine::Color color{0.1f, 0.3f, 0.6f, 1.0f};
    if (value.is_array() && value.size() >= 3) {
        color = engine::Color(value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
                              value.size() > 3 ? value[3].get<float>() : 1.0f);
    }
    return color;
}

BuildSettings ReadFile() {
    BuildSettings settings;
    const std::string path = engine::DataFiles::FullPath(kFileName);
    std::string text;
    std::string error;
    if (!engine::DataFiles::ReadText(kFileName, text, error)) {
        engine::Log::Error(path + ": no build settings; adverts and the studio page are off");
        return settings;
    }
    if (!BuildSettings::Parse(text, settings, error)) {
        engine::Log::Error(path + ": " + error);
        return BuildSettings();
    }
    return settings;
}
}  // namespace

// Fills a local object and moves it to out last, so a failure leaves out unchanged. Missing keys
// take defaults, but a value of the wrong type throws and rejects the whole text.
bool BuildSettings::Parse(const std::string& text, BuildSettings& out, std::string& error) {
    try {
        const engine::Json json = engine::Json::parse(text);
        BuildSettings parsed;
        const engine::Json adverts = json.value("adverts", engine::Json::object());
        parsed.adUnitId = adverts.value("unitId", std::string());
        parsed.adKeyword = adverts.value("keyword", std::string());
        parsed.socialPage = json.value("socialPage", std::string());
        engine::ads::HouseAdvertOptions& house = parsed.houseAdverts;
        house.initLatency = adverts.value("initLatency", house.initLatency);
        house.loadLatency = adverts.value("loadLatency", house.loadLatency);
        house.closeAfter = adverts.value("closeAfter", house.closeAfter);
        // The file's cards replace any default ones; without a "cards" key the list ends up empty.
        house.cards.clear();
        for (const engine::Json& card : adverts.value("cards", engine::Json::array())) {
            house.cards.push_back({card.value("title", std::string()),
                                   card.value("body", std::string()),
                                   ReadColor(card.value("color", engine::Json()))});
        }
        out = std::move(parsed);
        return true;
    } catch (const engine::Json::exception& failure) {
        error = failure.what();
        return false;
    }
}

// Defaults from a failed load are cached too, so the file isn't tried again.
const BuildSettings& BuildSettings::Get() {
    if (!Current()) {
        Current() = Load();
    }
    return *Current();
}

BuildSettings BuildSettings::Load() {
    return ReadFile();
}

void BuildSettings::Set(BuildSettings settings) {
    Current() = std::move(settings);
}

void InstallHouseAdverts() {
    engine::ads::Install(
        std::make_unique<engine::ads::HouseAdverts>(BuildSettings::Get().houseAdverts));
}
