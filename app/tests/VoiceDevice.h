// The program's voice and alert components on a simulated phone whose clock stands still until
// the test moves it: the microphone reads a WAV fixture, the speaker's output is captured to a
// WAV per open, and the devices record what they were asked.
#pragma once

#include "chat/NewMessageNotifier.h"
#include "chat/VoiceClip.h"
#include "chat/VoicePlayer.h"
#include "shell/ComponentTable.h"

#include <api/Api.h>

#include <DeviceTest.h>
#include <platform/DeviceSimulator.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace voicetest {

inline const std::string kVoiceWav = std::string(YARVO_SOURCE_DIR) + "/platform/tests/data/voice-1s.wav";

// The samples of a 16-bit PCM WAV file; nothing when it cannot be read.
inline std::optional<std::vector<int16_t>> ReadWavSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0) {
            size = static_cast<uint32_t>(std::min<size_t>(size, bytes.size() - at - 8));
            std::vector<int16_t> samples(size / 2);
            if (!samples.empty())
                std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// A clip body of `seconds` of the fixture's speech, encoded as the recorder encodes it.
inline std::string EncodeClip(double seconds)
{
    auto speech = ReadWavSamples(kVoiceWav).value_or(std::vector<int16_t>(16000));
    SpeexVoiceEncoder encoder;
    const size_t block = static_cast<size_t>(encoder.FrameSize()) * 2;
    const size_t total = static_cast<size_t>(seconds * 16000);
    std::string body;
    std::vector<int16_t> samples(block);
    for (size_t done = 0; done < total; done += block) {
        for (size_t i = 0; i < block; ++i)
            samples[i] = speech[(done + i) % speech.size()];
        uint8_t out[2048];
        uint32_t length = sizeof out;
        encoder.EncodeBlock(samples.data(), std::min(block, total - done) * 2, out, length);
        body.append(reinterpret_cast<const char*>(out), length);
    }
    return body;
}

inline size_t CountFrames(const std::string& body)
{
    size_t position = 0;
    size_t frames = 0;
    VoiceFrame frame;
    while (ReadVoiceFrame(reinterpret_cast<const uint8_t*>(body.data()), body.size(), position, frame))
        ++frames;
    return position == body.size() ? frames : static_cast<size_t>(-1);
}

// The seed of a test's random cuts: YARVO_DROP_SEED when given, else `fallback`; printed, so a
// failing run can be repeated.
inline unsigned DropSeed(unsigned fallback)
{
    unsigned seed = fallback;
    if (const char* text = std::getenv("YARVO_DROP_SEED"))
        seed = static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    std::printf("voice drop seed %u\n", seed);
    return seed;
}

// Whether the audio lock is free, leaving it so.
inline bool AudioFree()
{
    if (!QV_AudioTryLock())
        return false;
    QV_AudioUnlock();
    return true;
}

// A message's body as bytes.
inline std::string Body(MessageHandle message)
{
    MessageData record {};
    record.size = sizeof record;
    QV_GetMessageData(message, &record);
    return record.body && record.bodyLength > 0
        ? std::string(static_cast<const char*>(record.body), static_cast<size_t>(record.bodyLength))
        : std::string();
}

class VoiceDevice : public testdevice::DeviceTest {
protected:
    VoiceDevice()
    {
        platform::simulator::Reset();
        platform::simulator::HoldClock();
        platform::simulator::Set("microphone", kVoiceWav);
    }
    ~VoiceDevice() override
    {
        // A vibration that began late still sleeps on device time: the real clock lets it end
        // before the notifier waits for it.
        platform::simulator::UseHostClock();
        DeleteComponent(Components().newMessageNotifier);
        DeleteComponent(Components().voicePlayer);
        DeleteComponent(Components().voicePlayerWindow);
        PlatformTest_RunUntilIdle();
        QV_API_Cleanup();
        platform::simulator::Reset();
    }

    // Lets device time pass in 10 ms steps, serving this thread's windows, until `done`; false
    // when it did not hold within `bound` ms of device time.
    static bool PassTimeUntil(const std::function<bool()>& done, DWORD bound = 30000)
    {
        for (DWORD passed = 0; passed <= bound; passed += 10) {
            PlatformTest_RunUntilIdle();
            if (done())
                return true;
            platform::simulator::AdvanceClock(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        PlatformTest_RunUntilIdle();
        return done();
    }
    static void PassTime(DWORD milliseconds)
    {
        DWORD until = GetTickCount() + milliseconds;
        PassTimeUntil([until] { return static_cast<int32_t>(GetTickCount() - until) >= 0; }, milliseconds + 10);
    }
    static std::vector<std::string> Texts(const std::string& device) { return platform::simulator::RecordTexts(device); }
    static size_t Count(const std::string& device, const std::string& prefix)
    {
        size_t n = 0;
        for (const auto& text : Texts(device))
            n += text.rfind(prefix, 0) == 0;
        return n;
    }

    // A received clip: complete, live, private.
    static MessageHandle ReceivedClip(const std::string& body, uint8_t complete = 1)
    {
        MessageData record {};
        record.size = sizeof record;
        record.mask = kMessageMaskId | kMessageMaskContentType | kMessageMaskBody | kMessageMaskComplete
            | kMessageMaskOrigin;
        record.id = 7;
        record.contentType = kVoiceContentType;
        record.body = body.data();
        record.bodyLength = static_cast<int32_t>(body.size());
        record.complete = complete;
        record.origin = 1;
        return QV_CreateMessage(&record);
    }
};

}
