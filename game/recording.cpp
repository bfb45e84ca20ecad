#include "game/recording.h"

#include <array>
#include <cmath>
#include <fstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/time.h"

namespace game {
namespace {

using Event = engine::InputDevices::FedEvent;
using Kind = Event::Kind;

constexpr int kFormatVersion = 1;
// Indexed by the numeric value of Kind, so the order here must follow the enum. The names are what
// the file holds: renaming one makes ReadEvent refuse recordings that use the old name.
constexpr std::array<std::string_view, engine::InputDevices::kFedEventKinds> kKindNames = {
    "key down",    "key up",     "mouse move", "mouse down",   "mouse up", "scroll",
    "touch begin", "touch move", "touch end",  "touch cancel", "stick"};

engine::Json EventJson(const Event& event) {
    return engine::Json::array({kKindNames[static_cast<int>(event.kind)], event.code, event.source,
                                event.value.x, event.value.y});
}

bool ReadEvent(const engine::Json& json, Event& event) {
    // The types are checked before the get calls, which could throw on a mismatch, so a damaged
    // event ends in false instead of an exception.
    if (!json.is_array() || json.size() != 5 || !json[0].is_string() ||
        !json[1].is_number_integer() || !json[2].is_number_integer() || !json[3].is_number() ||
        !json[4].is_number()) {
        return false;
    }
    const std::string kind = json[0].get<std::string>();
    for (size_t k = 0; k < kKindNames.size(); ++k) {
        if (kKindNames[k] == kind) {
            event.kind = static_cast<Kind>(k);
            event.code = json[1].get<int>();
            event.source = json[2].get<long long>();
            event.value = engine::Vector2(json[3].get<float>(), json[4].get<float>());
            return true;
        }
    }
    return false;
}

bool ReadHeader(const engine::Json& json, Recording& recording) {
    // A missing version reads as 0, which differs from kFormatVersion, so other JSON objects are
    // refused here.
    if (!json.is_object() || json.value("sandbox recording", 0) != kFormatVersion) {
        return false;
    }
    const auto integer = [&](const char* name) {
        return json.contains(name) && json[name].is_number_integer();
    };
    if (!integer("seed") || !integer("scene") || !integer("width") || !integer("height")) {
        return false;
    }
    recording.seed = json["seed"].get<uint64_t>();
    recording.scene = json["scene"].get<int>();
    recording.width = json["width"].get<int>();
    recording.height = json["height"].get<int>();
    return recording.scene >= 0 && recording.width >= 64 && recording.width <= 8192 &&
           recording.height >= 64 && recording.height <= 8192;
}

bool ReadFrame(const engine::Json& json, Recording::Frame& frame) {
    if (!json.is_object() || !json.contains("step") || !json["step"].is_number() ||
        !json.contains("input") || !json["input"].is_array()) {
        return false;
    }
    frame.step = json["step"].get<float>();
    if (!std::isfinite(frame.step) || frame.step < 0.0f || frame.step > 1.0f) {
        return false;
    }
    // Size is present only on frames where the screen changed; without it width and height keep
    // their 0.
    if (json.contains("size")) {
        const engine::Json& size = json["size"];
        if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() ||
            !size[1].is_number_integer()) {
            return false;
        }
        frame.width = size[0].get<int>();
        frame.height = size[1].get<int>();
        if (frame.width < 64 || frame.width > 8192 || frame.height < 64 || frame.height > 8192) {
            return false;
        }
    }
    for (const engine::Json& event : json["input"]) {
        frame.events.emplace_back();
        if (!ReadEvent(event, frame.events.back())) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReadRecording(const std::string& path, Recording& recording, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    recording = Recording{};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // With exceptions off, a line that does not parse yields a discarded value; it is not an
        // object, so both readers refuse it. A blank line fails the same way.
        const engine::Json json = engine::Json::parse(line, nullptr, /*allow_exceptions=*/false);
        const bool read = number == 1 ? ReadHeader(json, recording)
                                      : ReadFrame(json, recording.frames.emplace_back());
        if (!read) {
            error = path + ":" + std::to_string(number) +
                    (number == 1 ? ": not a sandbox recording header" : ": not a recorded frame");
            return false;
        }
    }
    // getline stops at the end of the file and on a read error alike; bad() tells the two apart.
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    return true;
}

RecordingWriter::RecordingWriter(const std::string& path, uint64_t seed, int scene)
    : seed_(seed), scene_(scene) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        engine::Log::Error("cannot write the recording " + path);
    }
}

void RecordingWriter::WriteHeader(int width, int height) {
    const engine::Json json = {{"sandbox recording", kFormatVersion},
                               {"seed", seed_},
                               {"scene", scene_},
                               {"width", width},
                               {"height", height}};
    std::fprintf(file_, "%s\n", json.dump().c_str());
    headerWritten_ = true;
    width_ = width;
    height_ = height;
}

RecordingWriter::~RecordingWriter() {
    // The tap holds a pointer to this writer, so it is removed before the file it writes to is
    // closed.
    if (tapped_) {
        tapped_->SetEventTap({});
    }
    if (file_) {
        std::fclose(file_);
    }
}

void RecordingWriter::Append(const engine::InputDevices& input, const Recording::Frame& frame) {
    if (!file_) {
        return;
    }
    if (!headerWritten_) {
        WriteHeader(input.screenWidth(), input.screenHeight());
    }
    engine::Json events = engine::Json::array();
    for (const Event& event : frame.events) {
        events.push_back(EventJson(event));
    }
    engine::Json json = {{"step", frame.step}, {"input", events}};
    // On the first frame the header has just stored the size, so a size entry appears only after a
    // later change: 1280x720 followed by 800x600 adds "size": [800, 600] to that one frame.
    if (input.screenWidth() != width_ || input.screenHeight() != height_) {
        width_ = input.screenWidth();
        height_ = input.screenHeight();
        json["size"] = engine::Json::array({width_, height_});
    }
    std::fprintf(file_, "%s\n", json.dump().c_str());
    std::fflush(file_);
}

void RecordingWriter::Tap(engine::InputDevices& input) {
    tapped_ = &input;
    input.SetEventTap([this, &input](const std::vector<Event>& events) {
        // The tap runs at the frame's start, after the loop has set its step.
        Append(input, Recording::Frame{engine::TimeState::Get().unscaledDeltaTime, events});
    });
}

}  // namespace game
