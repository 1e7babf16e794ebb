// Arbitrary bytes as the body of a received voice clip, read as the player reads it: frame by
// frame from where it stopped, first as far as a first piece had arrived and then as the whole
// body, each frame through the decoder.
#include "chat/VoiceClip.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 16))
        return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    const size_t arrived = length * data[0] / 255;
    static SpeexVoiceDecoder decoder;
    std::vector<int16_t> samples(static_cast<size_t>(decoder.FrameSize()));
    size_t position = 0;
    VoiceFrame frame;
    for (size_t available : { arrived, length }) {
        while (ReadVoiceFrame(body, available, position, frame)) {
            if (frame.bits + frame.length > body + available)
                __builtin_trap();
            decoder.DecodeFrame(frame.bits, frame.length, samples.data());
        }
    }
    return 0;
}
