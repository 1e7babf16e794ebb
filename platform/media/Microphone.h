// What the microphone hears, as the device simulator says: a WAV file (any rate and channels,
// converted), a tone or silence; silence once a file has ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::media {

class Microphone {
public:
    // Reads the simulator's "microphone" setting for a device opened at `rate` and `channels`.
    Microphone(int rate, int channels);
    // Frames [first, first + count) of what was heard since recording started.
    void Read(uint64_t first, size_t count, int16_t* out) const;
    const std::string& source() const { return m_source; }

private:
    int m_rate { 16000 };
    int m_channels { 1 };
    double m_tone { 0 };
    std::vector<int16_t> m_samples;
    std::string m_source;
};

}
