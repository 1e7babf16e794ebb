// What the phone's speaker hears. In a windowed run (DEVICE_DISPLAY=sdl) the streams are mixed
// into one SDL audio device; on the headless display nothing is heard and what was played is
// known from the captures and the records. Every stream is 16 kHz mono.
#pragma once

#include "devices/DeviceWorker.h"

#include <cstdint>
#include <cstddef>

namespace platform::media {

constexpr int kSpeakerRate = 16000;

class AudioOutput {
public:
    static AudioOutput& Get();

    int OpenStream();
    // Heard after what the stream already holds, mixed with the other streams.
    void Queue(int stream, const int16_t* samples, size_t count);
    // Drops what the stream has not played yet.
    void Clear(int stream);
    void CloseStream(int stream);
    bool audible();
};

// The thread on which the wave devices and sounds keep their time.
DeviceWorker& AudioWorker();

}
