// WAVE files: read into 16-bit samples, converted to another rate and channel count, written
// back. Only integer PCM counts as playable; anything else is refused with a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::media {

struct Sound {
    int rate { 0 };
    int channels { 0 };
    std::vector<int16_t> samples; // interleaved
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// A RIFF WAVE image of integer PCM; nullopt (and why in `error`) for anything else.
std::optional<Sound> ReadWave(const void* data, size_t size, std::string* error = nullptr);
std::optional<Sound> ReadWaveFile(const std::string& host_path, std::string* error = nullptr);
// The same sound at `rate` Hz with `channels` channels (1 or 2).
std::vector<int16_t> ConvertSound(const Sound& sound, int rate, int channels);

// A 16-bit PCM WAVE file written as samples come; complete on disk after each Write.
class WaveWriter {
public:
    WaveWriter(const std::string& host_path, int rate, int channels);
    ~WaveWriter();
    bool ok() const { return m_file != nullptr; }
    void Write(const int16_t* samples, size_t frames);

private:
    void* m_file { nullptr };
};

}
