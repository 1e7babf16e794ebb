#include "media/Microphone.h"
#include "devices/DeviceSimulator.h"
#include "media/WaveFile.h"

#include <cmath>
#include <cstring>

namespace platform::media {

Microphone::Microphone(int rate, int channels) : m_rate(rate), m_channels(channels)
{
    std::string setting = DeviceSimulator::Get().Setting("microphone").value_or("silence");
    if (setting == "silence") {
        m_source = "silence";
    } else if (setting.rfind("tone ", 0) == 0) {
        m_tone = std::atof(setting.c_str() + 5);
        m_source = setting;
    } else if (auto sound = ReadWaveFile(setting)) {
        m_samples = ConvertSound(*sound, rate, channels);
        m_source = setting;
    } else {
        m_source = "silence (unreadable " + setting + ")";
    }
}

void Microphone::Read(uint64_t first, size_t count, int16_t* out) const
{
    size_t values = count * static_cast<size_t>(m_channels);
    std::memset(out, 0, values * sizeof(int16_t));
    if (m_tone > 0) {
        for (size_t f = 0; f < count; ++f) {
            double t = static_cast<double>(first + f) / m_rate;
            auto v = static_cast<int16_t>(std::lround(8000.0 * std::sin(2 * M_PI * m_tone * t)));
            for (int c = 0; c < m_channels; ++c)
                out[f * m_channels + c] = v;
        }
        return;
    }
    uint64_t start = first * static_cast<uint64_t>(m_channels);
    if (start >= m_samples.size())
        return;
    size_t n = std::min<uint64_t>(values, m_samples.size() - start);
    std::memcpy(out, m_samples.data() + start, n * sizeof(int16_t));
}

}
