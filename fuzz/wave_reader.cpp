// Arbitrary bytes as a WAVE file, as PlaySound and the microphone read one: whatever is
// accepted is converted to the device's 16 kHz mono.
#include "media/WaveFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    auto sound = platform::media::ReadWave(data, size);
    if (sound && sound->frames() < 200000)
        platform::media::ConvertSound(*sound, 16000, 1);
    return 0;
}
