#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/input/input_devices.h"

namespace game {

// What replays a run: the seed, the scene it started in, the screen size and, for every
// frame, the step given to the frame loop and the input fed before it.
struct Recording {
    struct Frame {
        float step = 1.0f / 60.0f;  // seconds of real time given to Scene::Step
        std::vector<engine::InputDevices::FedEvent> events;
        // The screen size from this frame on when the window was resized, else 0.
        int width = 0;
        int height = 0;
    };
    uint64_t seed = 1;
    int scene = 1;
    int width = 1280;  // pixels, 64..8192
    int height = 720;
    std::vector<Frame> frames;
};

// Reads a recording file; false with `error` naming the file and the line at fault.
bool ReadRecording(const std::string& path, Recording& recording, std::string& error);

// Writes a recording as JSON lines as the run goes: a header line (with the screen size the
// first frame sees), then one line per frame, flushed at once so that a run that ends badly
// still leaves the frames before the end.
class RecordingWriter {
  public:
    // Opens the file; check ok() (errors are logged).
    RecordingWriter(const std::string& path, uint64_t seed, int scene);
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    bool ok() const { return file_ != nullptr; }
    // Records every frame of the input system's scene from now on: the frame's step and the
    // events fed for it. The writer must outlive the input system or go first (it then
    // removes its tap).
    void Tap(engine::InputDevices& input);

  private:
    void WriteHeader(int width, int height);
    void Append(const engine::InputDevices& input, const Recording::Frame& frame);

    std::FILE* file_ = nullptr;
    engine::InputDevices* tapped_ = nullptr;
    uint64_t seed_;
    int scene_;
    bool headerWritten_ = false;
    int width_ = 0;  // the screen size last written
    int height_ = 0;
};

}  // namespace game
