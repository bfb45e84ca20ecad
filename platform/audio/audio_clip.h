#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/field_names.h"

namespace engine {

// A sound held in memory as mono float samples in [-1, 1] at `sampleRate` frames per second
// (stereo and wider files are mixed down to mono on load; sources pan them). Immutable after
// creation; shared by every source that plays it.
class AudioClip {
  public:
    // Samples outside [-1, 1] are clamped and non-finite ones become 0; a sample rate outside
    // [1000, 192000] Hz is refused (nullptr).
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples,
                                                  int sampleRate);
    // A RIFF/WAVE file under the data root: PCM 8, 16, 24 or 32 bit, or 32-bit float, any
    // channel count. nullptr (after logging an error naming the file) when it cannot be read.
    static std::shared_ptr<AudioClip> FromWavFile(const std::string& path);
    static std::shared_ptr<AudioClip> FromWavBytes(std::string name, const uint8_t* bytes,
                                                   size_t size);

    // The clip as a 16-bit mono PCM RIFF/WAVE file (for inspecting synthesised sounds).
    std::vector<uint8_t> ToWavBytes() const;

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int frameCount() const { return static_cast<int>(samples_.size()); }
    // Seconds at pitch 1, >= 0.
    float length() const { return static_cast<float>(samples_.size()) / sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }
    // The sample at a time in seconds, linearly interpolated; 0 outside the clip.
    float SampleAt(double seconds) const;

  private:
    AudioClip(std::string name, std::vector<float> samples, int sampleRate);

    std::string name_;
    std::vector<float> samples_;
    int sampleRate_;
};

template <>
struct AssetKind<AudioClip> {
    static constexpr const char* name = "audio clip";
};

}  // namespace engine
