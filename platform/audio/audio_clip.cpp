/*
 * Loads WAV data into mono float clips, writes clips back out as 16-bit WAV and reads them at
 * fractional times. File loading hands its bytes to FromWavBytes, which walks the chunks, decodes
 * and averages the channels, then passes the result to FromSamples. That last function is where
 * the limits on rate and sample values are enforced, so new ways of making a clip should go
 * through it too.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/data_files.h"
#include "platform/core/log.h"

namespace engine {
namespace {

constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 192000;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint32_t ReadU32(const uint8_t* at) {
    // The top byte is widened to unsigned first, because shifting a byte of 128 or more by 24
    // would not fit a signed int.
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}
uint16_t ReadU16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

struct WavFormat {
    uint16_t format = 0;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
};

// One sample of the given encoding as a float in [-1, 1].
float DecodeSample(const uint8_t* at, const WavFormat& format) {
    switch (format.bitsPerSample) {
        case 8:
            // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
            // gives about 0.992.
            return (static_cast<int>(at[0]) - 128) / 128.0f;
        case 16:
            return static_cast<int16_t>(ReadU16(at)) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word so that the sample's sign lands in the
            // sign bit; shifting right by 8 then extends it. Bytes 00 00 80 become -8388608, which
            // gives -1.
            int32_t value = (at[0] << 8) | (at[1] << 16) | (static_cast<int32_t>(at[2]) << 24);
            return static_cast<float>(value >> 8) / 8388608.0f;
        }
        default: {
            uint32_t bits = ReadU32(at);
            if (format.format == kFormatFloat) {
                float value;
                std::memcpy(&value, &bits, sizeof value);
                return value;
            }
            return static_cast<float>(static_cast<int32_t>(bits) / 2147483648.0);
        }
    }
}

// Accepting only these widths and at least one channel also keeps the frame size in FromWavBytes
// above zero, so its divisions are defined.
bool SupportedFormat(const WavFormat& format) {
    bool pcm =
        format.format == kFormatPcm && (format.bitsPerSample == 8 || format.bitsPerSample == 16 ||
                                        format.bitsPerSample == 24 || format.bitsPerSample == 32);
    bool floats = format.format == kFormatFloat && format.bitsPerSample == 32;
    return (pcm || floats) && format.channels > 0;
}

}  // namespace

// Checks nothing itself; length() divides by the rate, so it relies on FromSamples having refused
// a zero one.
AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate) {}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples,
                                                  int sampleRate) {
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
        return nullptr;
    }
    for (float& sample : samples) {
        sample = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
    }
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), std::move(samples), sampleRate));
}

std::shared_ptr<AudioClip> AudioClip::FromWavFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!DataFiles::ReadBytes(path, bytes, problem)) {
        Log::Error("Cannot open sound file \"" + path + "\": " + problem);
        return nullptr;
    }
    return FromWavBytes(path, bytes.data(), bytes.size());
}

std::shared_ptr<AudioClip> AudioClip::FromWavBytes(std::string name, const uint8_t* bytes,
                                                   size_t size) {
    auto fail = [&](const char* why) -> std::shared_ptr<AudioClip> {
        Log::Error("Cannot read sound file \"" + name + "\": " + why);
        return nullptr;
    };
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        return fail("not a RIFF/WAVE file");
    }
    WavFormat format;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    for (size_t at = 12; at + 8 <= size;) {
        uint32_t chunkSize = ReadU32(bytes + at + 4);
        const uint8_t* body = bytes + at + 8;
        // A chunk that claims more bytes than remain is cut to what is there, so a truncated file
        // still yields the samples it has.
        size_t available = std::min<size_t>(chunkSize, size - at - 8);
        if (std::memcmp(bytes + at, "fmt ", 4) == 0 && available >= 16) {
            format.format = ReadU16(body);
            format.channels = ReadU16(body + 2);
            format.sampleRate = static_cast<int>(ReadU32(body + 4));
            format.bitsPerSample = ReadU16(body + 14);
            // The extensible format keeps its real encoding code at offset 24, so 26 bytes are
            // needed to read it. In a shorter chunk the code stays extensible and is refused
            // below.
            if (format.format == kFormatExtensible && available >= 26) {
                format.format = ReadU16(body + 24);
            }
        } else if (std::memcmp(bytes + at, "data", 4) == 0) {
            // Only remembered here and decoded after the loop, so the format chunk may follow the
            // data. If there are several data chunks, the last one counts.
            data = body;
            dataSize = available;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + static_cast<size_t>(chunkSize) + (chunkSize & 1u);
    }
    if (!SupportedFormat(format)) {
        return fail("unsupported sample format");
    }
    if (!data) {
        return fail("no sample data");
    }
    size_t bytesPerSample = format.bitsPerSample / 8;
    size_t frameBytes = bytesPerSample * format.channels;
    // The division drops an incomplete last frame: 10 bytes of 16-bit stereo, at 4 bytes a frame,
    // give 2 frames.
    std::vector<float> mono(dataSize / frameBytes);
    for (size_t frame = 0; frame < mono.size(); ++frame) {
        float sum = 0.0f;
        for (int channel = 0; channel < format.channels; ++channel) {
            sum += DecodeSample(data + frame * frameBytes + channel * bytesPerSample, format);
        }
        mono[frame] = sum / format.channels;
    }
    // The name is copied, not moved, because fail() still needs it for its message.
    auto clip = FromSamples(name, std::move(mono), format.sampleRate);
    if (!clip) {
        return fail("sample rate out of range");
    }
    return clip;
}

std::vector<uint8_t> AudioClip::ToWavBytes() const {
    std::vector<uint8_t> bytes;
    auto u32 = [&bytes](uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    };
    auto u16 = [&bytes](uint16_t value) {
        bytes.push_back(static_cast<uint8_t>(value));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    };
    auto tag = [&bytes](const char* text) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(text[i]));
        }
    };
    auto dataSize = static_cast<uint32_t>(samples_.size() * 2);
    tag("RIFF");
    // Counts everything after this field: 4 for the WAVE tag, 24 for the format chunk, 8 for the
    // data header, then the samples. A clip of 100 samples writes 236 here and makes a 244-byte
    // file.
    u32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(kFormatPcm);
    u16(1);
    u32(static_cast<uint32_t>(sampleRate_));
    u32(static_cast<uint32_t>(sampleRate_ * 2));
    u16(2);
    u16(16);
    tag("data");
    u32(dataSize);
    for (float sample : samples_) {
        // Scaling by 32767 keeps a sample of 1 inside int16_t; 32768 would not fit. Reading it
        // back divides by 32768, so 1 returns as about 0.99997.
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(sample * 32767.0f))));
    }
    return bytes;
}

float AudioClip::SampleAt(double seconds) const {
    double position = seconds * sampleRate_;
    // Written as a negated comparison so that NaN also ends here.
    if (!(position >= 0.0) || samples_.empty()) {
        return 0.0f;
    }
    size_t index = static_cast<size_t>(position);
    if (index >= samples_.size()) {
        return 0.0f;
    }
    // The last sample fades towards silence. With samples 0.2 and 0.6 at 1000 Hz, 0.0005 s gives
    // 0.4 and 0.0015 s gives 0.3.
    float next = index + 1 < samples_.size() ? samples_[index + 1] : 0.0f;
    float fraction = static_cast<float>(position - static_cast<double>(index));
    return samples_[index] + (next - samples_[index]) * fraction;
}

}  // namespace engine
