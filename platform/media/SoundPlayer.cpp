// Sound playback. A sound is checked before PlaySound returns: a file or resource that is not
// playable PCM is refused at once. An asynchronous sound plays on the device clock; a new one
// cuts the one playing. Power requirements do not touch it: a sound plays to its end.
#include "devices/DeviceSimulator.h"
#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"
#include "kernel/KernelObject.h"
#include "kernel/Modules.h"
#include "media/AudioOutput.h"
#include "media/WaveFile.h"

#include <cmath>
#include <cstdio>
#include <mutex>

using namespace platform;
using namespace platform::media;

namespace {

class SoundPlayer {
public:
    static SoundPlayer& Get()
    {
        static auto* player = new SoundPlayer;
        return *player;
    }

    // Starts `sound`, cutting the one playing; the returned event is set when it has played.
    HANDLE Play(const std::string& name, const std::vector<int16_t>& samples)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        Cut();
        DWORD duration = static_cast<DWORD>((samples.size() * 1000 + kSpeakerRate - 1) / kSpeakerRate);
        m_playing = name;
        m_started = GetTickCount();
        m_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (m_stream == 0)
            m_stream = AudioOutput::Get().OpenStream();
        AudioOutput::Get().Queue(m_stream, samples.data(), samples.size());
        HANDLE ended = m_ended;
        unsigned serial = ++m_serial;
        AudioWorker().After(duration, this, [this, serial, duration] { Finish(serial, duration); });
        return AddHandle(LookupHandle(ended)); // the caller's own handle on the same event
    }

    void Stop()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        Cut();
    }

private:
    // Under the lock.
    void Cut()
    {
        if (m_playing.empty())
            return;
        ++m_serial; // its end no longer counts
        AudioOutput::Get().Clear(m_stream);
        DeviceSimulator::Get().Record("sound", "cut " + m_playing + " after " + std::to_string(GetTickCount() - m_started) + " ms");
        End();
    }
    void Finish(unsigned serial, DWORD duration)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (serial != m_serial || m_playing.empty())
            return;
        DeviceSimulator::Get().Record("sound", "played " + m_playing + " " + std::to_string(duration) + " ms");
        End();
    }
    void End()
    {
        m_playing.clear();
        SetEvent(m_ended);
        CloseHandle(m_ended);
        m_ended = nullptr;
    }

    std::mutex m_lock;
    std::string m_playing;
    DWORD m_started { 0 };
    HANDLE m_ended { nullptr };
    unsigned m_serial { 0 };
    int m_stream { 0 };
};

std::string hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// The bytes of a WAVE resource of `module`.
std::optional<Sound> resource_sound(HMODULE module, LPCWSTR name, std::string& label, std::string& error)
{
    HMODULE from = module ? module : GetModuleHandleW(nullptr);
    std::string file = ModuleHostPath(from);
    file = file.substr(file.rfind('/') + 1);
    label = "resource " + (IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<uintptr_t>(name)) : Utf8FromWide(name)) + " of " + file;
    HRSRC found = FindResourceW(from, name, u"WAVE");
    HGLOBAL loaded = found ? LoadResource(from, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
        error = "no such resource";
        return std::nullopt;
    }
    return ReadWave(bytes, SizeofResource(from, found), &error);
}

}

BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags)
{
    auto& simulator = DeviceSimulator::Get();
    if (!sound) {
        SoundPlayer::Get().Stop();
        return TRUE;
    }
    std::string label;
    std::string error;
    std::optional<Sound> loaded;
    if ((flags & SND_RESOURCE) == SND_RESOURCE) {
        loaded = resource_sound(module, sound, label, error);
    } else if (flags & (SND_MEMORY | SND_ALIAS)) {
        label = "(memory or alias)";
        error = "not supported";
    } else {
        label = Utf8FromWide(sound);
        loaded = ReadWaveFile(HostPathFromDevicePath(sound), &error);
    }
    if (!loaded) {
        simulator.Record("sound", "play " + label + " flags " + hex(flags) + " -> refused: " + error);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    simulator.Record("sound", "play " + label + " flags " + hex(flags));
    HANDLE ended = SoundPlayer::Get().Play(label, ConvertSound(*loaded, kSpeakerRate, 1));
    if (!(flags & SND_ASYNC))
        WaitForSingleObject(ended, INFINITE);
    CloseHandle(ended);
    return TRUE;
}

BOOL MessageBeep(UINT type)
{
    DeviceSimulator::Get().Record("sound", "beep " + hex(type));
    if (AudioOutput::Get().audible()) {
        // A short tone where a speaker can be heard.
        static const std::vector<int16_t> beep = [] {
            std::vector<int16_t> tone(kSpeakerRate / 10);
            for (size_t i = 0; i < tone.size(); ++i)
                tone[i] = static_cast<int16_t>(6000 * std::sin(2 * M_PI * 880.0 * static_cast<double>(i) / kSpeakerRate));
            return tone;
        }();
        static int stream = AudioOutput::Get().OpenStream();
        AudioOutput::Get().Queue(stream, beep.data(), beep.size());
    }
    return TRUE;
}
