#include "media/AudioOutput.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace platform::media {

namespace {

struct Mixer {
    std::mutex lock;
    bool tried { false };
    SDL_AudioDeviceID device { 0 };
    int next_stream { 1 };
    std::map<int, std::deque<int16_t>> streams;
};

Mixer& mixer()
{
    static auto* m = new Mixer;
    return *m;
}

void mix(void*, Uint8* out, int bytes)
{
    auto* samples = reinterpret_cast<int16_t*>(out);
    size_t count = static_cast<size_t>(bytes) / sizeof(int16_t);
    std::vector<int32_t> sum(count, 0);
    {
        std::lock_guard<std::mutex> hold(mixer().lock);
        for (auto& [id, queue] : mixer().streams) {
            size_t n = std::min(count, queue.size());
            for (size_t i = 0; i < n; ++i)
                sum[i] += queue[i];
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
}

// Opens the SDL device once, in a windowed run only.
bool open_speaker(Mixer& m)
{
    if (m.tried)
        return m.device != 0;
    const char* display = std::getenv("DEVICE_DISPLAY");
    if (!display || std::strcmp(display, "sdl") != 0)
        return false;
    m.tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want {};
    want.freq = kSpeakerRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = mix;
    SDL_AudioSpec have {};
    m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0); // SDL converts to what the host takes
    if (m.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(m.device, 0);
    return true;
}

}

AudioOutput& AudioOutput::Get()
{
    static auto* output = new AudioOutput;
    return *output;
}

int AudioOutput::OpenStream()
{
    std::lock_guard<std::mutex> hold(mixer().lock);
    int id = mixer().next_stream++;
    mixer().streams[id];
    return id;
}

void AudioOutput::Queue(int stream, const int16_t* samples, size_t count)
{
    std::lock_guard<std::mutex> hold(mixer().lock);
    if (!open_speaker(mixer()))
        return;
    auto it = mixer().streams.find(stream);
    if (it != mixer().streams.end())
        it->second.insert(it->second.end(), samples, samples + count);
}

void AudioOutput::Clear(int stream)
{
    std::lock_guard<std::mutex> hold(mixer().lock);
    auto it = mixer().streams.find(stream);
    if (it != mixer().streams.end())
        it->second.clear();
}

void AudioOutput::CloseStream(int stream)
{
    std::lock_guard<std::mutex> hold(mixer().lock);
    mixer().streams.erase(stream);
}

bool AudioOutput::audible()
{
    std::lock_guard<std::mutex> hold(mixer().lock);
    return open_speaker(mixer());
}

DeviceWorker& AudioWorker()
{
    static auto* worker = new DeviceWorker;
    return *worker;
}

}
