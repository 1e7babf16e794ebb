// Wave audio on the simulated phone: buffers come back in order and only once the device clock
// has passed them; waveInReset hands back every pending buffer before it returns; a one-second
// recording from a WAV microphone, played back, is in the capture sample for sample; sounds are
// refused at once when not playable, cut by the next one and never by a power release.
#include "SimulatedDevice.h"
#include "UserMessageLog.h"
#include "media/WaveFile.h"

#include <pm.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

using namespace user_tests;
using platform::testing::SimulatedDevice;

const std::string kVoice = std::string(YARVO_TEST_DATA_DIR) + "/voice-1s.wav";

WAVEFORMATEX voice_format()
{
    WAVEFORMATEX f {};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 16000;
    f.nAvgBytesPerSec = 32000;
    f.nBlockAlign = 2;
    f.wBitsPerSample = 16;
    return f;
}

// A wave header owning its data block, as the recorder and the player allocate them.
struct Buffer {
    explicit Buffer(DWORD bytes) : data(bytes)
    {
        header.lpData = reinterpret_cast<LPSTR>(data.data());
        header.dwBufferLength = bytes;
    }
    WAVEHDR header {};
    std::vector<char> data;
};

struct Completion {
    UINT message;
    WPARAM device;
    LPWAVEHDR header;
    DWORD time;
};

class WaveAudio : public SimulatedDevice {
protected:
    void SetUp() override
    {
        SimulatedDevice::SetUp();
        m_windows = std::make_unique<TestWindows>();
        m_windows->react("sink", [this](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
            if (m == MM_WIM_DATA || m == MM_WOM_DONE || m == MM_WIM_OPEN || m == MM_WIM_CLOSE || m == MM_WOM_OPEN
                || m == MM_WOM_CLOSE) {
                completions.push_back({ m, w, reinterpret_cast<LPWAVEHDR>(l), GetTickCount() });
                if (on_completion)
                    on_completion(completions.back());
                return 0;
            }
            return std::nullopt;
        });
        sink = m_windows->create("sink", WS_POPUP, nullptr, { 0, 0, 10, 10 });
    }
    void TearDown() override
    {
        m_windows.reset();
        SimulatedDevice::TearDown();
    }
    // Serves the sink window while device time passes, until `done`.
    bool ServeUntil(const std::function<bool()>& done, DWORD bound = 30000)
    {
        return PassTimeUntil([&] {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            return done();
        }, bound);
    }
    std::vector<Completion> Only(UINT message) const
    {
        std::vector<Completion> out;
        for (const auto& c : completions)
            if (c.message == message)
                out.push_back(c);
        return out;
    }
    static DWORD_PTR Window(HWND h) { return reinterpret_cast<DWORD_PTR>(h); }

    HWND sink { nullptr };
    std::vector<Completion> completions;
    std::function<void(const Completion&)> on_completion;

private:
    std::unique_ptr<TestWindows> m_windows;
};

TEST_F(WaveAudio, BuffersComeBackInOrderOnlyOnceRecordedOrPlayed)
{
    struct Case {
        bool output;
        std::vector<DWORD> buffers; // bytes, at 32,000 bytes a second
        std::vector<DWORD> ends;    // ms after the start at which each has been recorded or played
    };
    const Case cases[] = {
        { true, { 640, 640, 640 }, { 20, 40, 60 } },
        { true, { 3200, 640 }, { 100, 120 } },
        { false, { 1280, 1280, 1280 }, { 40, 80, 120 } },
        { false, { 320, 3200, 320 }, { 10, 110, 120 } },
    };
    WAVEFORMATEX format = voice_format();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.output ? "output" : "input") + " of " + std::to_string(c.buffers.size()));
        completions.clear();
        std::deque<Buffer> buffers;
        for (DWORD bytes : c.buffers)
            buffers.emplace_back(bytes);
        HWAVEIN in = nullptr;
        HWAVEOUT out = nullptr;
        DWORD start = 0;
        if (c.output) {
            ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, Window(sink), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
            start = GetTickCount();
            for (auto& b : buffers) {
                ASSERT_EQ(waveOutPrepareHeader(out, &b.header, sizeof b.header), MMSYSERR_NOERROR);
                ASSERT_EQ(waveOutWrite(out, &b.header, sizeof b.header), MMSYSERR_NOERROR);
            }
        } else {
            ASSERT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, Window(sink), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
            for (auto& b : buffers) {
                ASSERT_EQ(waveInPrepareHeader(in, &b.header, sizeof b.header), MMSYSERR_NOERROR);
                ASSERT_EQ(waveInAddBuffer(in, &b.header, sizeof b.header), MMSYSERR_NOERROR);
            }
            start = GetTickCount();
            ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
        }
        UINT done = c.output ? MM_WOM_DONE : MM_WIM_DATA;
        ASSERT_TRUE(ServeUntil([&] { return Only(done).size() == c.buffers.size(); }));
        auto got = Only(done);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].header, &buffers[i].header) << i;
            EXPECT_EQ(got[i].device, c.output ? reinterpret_cast<WPARAM>(out) : reinterpret_cast<WPARAM>(in));
            EXPECT_GE(got[i].time - start, c.ends[i]) << "buffer " << i << " came back early";
            EXPECT_TRUE(buffers[i].header.dwFlags & WHDR_DONE);
            EXPECT_FALSE(buffers[i].header.dwFlags & WHDR_INQUEUE);
            if (!c.output) {
                EXPECT_EQ(buffers[i].header.dwBytesRecorded, c.buffers[i]);
            }
        }
        if (c.output) {
            for (auto& b : buffers)
                EXPECT_EQ(waveOutUnprepareHeader(out, &b.header, sizeof b.header), MMSYSERR_NOERROR);
            EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
        } else {
            EXPECT_EQ(waveInReset(in), MMSYSERR_NOERROR);
            EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
        }
    }
}

// The header size argument: ours, or the 32 bytes code written for the device passes.
TEST_F(WaveAudio, HeaderSizesOfThisLayerAndOfTheDeviceAreAccepted)
{
    WAVEFORMATEX format = voice_format();
    HWAVEOUT out = nullptr;
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    struct Row {
        UINT size;
        MMRESULT expected;
    };
    for (const Row& row : { Row { sizeof(WAVEHDR), MMSYSERR_NOERROR }, Row { 32, MMSYSERR_NOERROR },
                            Row { 31, MMSYSERR_INVALPARAM }, Row { 33, MMSYSERR_INVALPARAM },
                            Row { 0, MMSYSERR_INVALPARAM } }) {
        SCOPED_TRACE(row.size);
        Buffer b(640);
        EXPECT_EQ(waveOutPrepareHeader(out, &b.header, row.size), row.expected);
        EXPECT_EQ(waveOutUnprepareHeader(out, &b.header, row.size), row.expected);
        EXPECT_EQ(waveInPrepareHeader(in, &b.header, row.size), row.expected);
        EXPECT_EQ(waveInUnprepareHeader(in, &b.header, row.size), row.expected);
    }
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
}

TEST_F(WaveAudio, ResetHandsBackEveryPendingBufferBeforeItReturns)
{
    Set("microphone", "tone 440");
    WAVEFORMATEX format = voice_format();
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, Window(sink), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    std::deque<Buffer> buffers;
    for (int i = 0; i < 10; ++i) {
        buffers.emplace_back(1280);
        waveInPrepareHeader(in, &buffers.back().header, sizeof(WAVEHDR));
        waveInAddBuffer(in, &buffers.back().header, sizeof(WAVEHDR));
    }
    ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    ASSERT_TRUE(ServeUntil([&] { return !Only(MM_WIM_DATA).empty(); }));
    PassTime(10);
    EXPECT_EQ(waveInClose(in), WAVERR_STILLPLAYING) << "buffers are still queued";
    ASSERT_EQ(waveInReset(in), MMSYSERR_NOERROR);
    // Full buffers, then the one being filled with what it heard so far, then empty ones.
    size_t full = 0;
    while (full < buffers.size() && buffers[full].header.dwBytesRecorded == 1280)
        ++full;
    EXPECT_GE(full, 1u);
    ASSERT_LT(full, 9u);
    EXPECT_EQ(buffers[full].header.dwBytesRecorded % 2, 0u);
    for (size_t i = 0; i < buffers.size(); ++i) {
        EXPECT_TRUE(buffers[i].header.dwFlags & WHDR_DONE) << i;
        EXPECT_FALSE(buffers[i].header.dwFlags & WHDR_INQUEUE) << i;
        if (i > full) {
            EXPECT_EQ(buffers[i].header.dwBytesRecorded, 0u) << i;
        }
    }
    // Freed by the recorder now: nothing may write to them any more.
    for (auto& b : buffers) {
        EXPECT_EQ(waveInUnprepareHeader(in, &b.header, sizeof b.header), MMSYSERR_NOERROR);
        std::memset(&b.header, 0xCD, sizeof b.header);
        std::memset(b.data.data(), 0xCD, b.data.size());
    }
    ASSERT_EQ(waveInClose(in), MMSYSERR_NOERROR);
    ServeUntil([] { return false; }, 300);
    for (auto& b : buffers) {
        EXPECT_EQ(std::count(b.data.begin(), b.data.end(), static_cast<char>(0xCD)), 1280);
        EXPECT_EQ(b.header.dwBufferLength, 0xCDCDCDCDu);
    }
    // Messages posted for those buffers named the old device; the next open is another one.
    EXPECT_EQ(Only(MM_WIM_DATA).size(), 10u);
    HWAVEIN again = nullptr;
    ASSERT_EQ(waveInOpen(&again, WAVE_MAPPER, &format, Window(sink), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    EXPECT_NE(again, in);
    EXPECT_EQ(waveInClose(again), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInClose(in), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveAudio, ARecordingFromAWavMicrophonePlaysBackSampleForSample)
{
    auto voice = platform::media::ReadWaveFile(kVoice);
    ASSERT_TRUE(voice);
    ASSERT_EQ(voice->frames(), 16000u);
    Set("microphone", kVoice);
    WAVEFORMATEX format = voice_format();

    // Records as the push-to-talk recorder does: ten 40 ms buffers, the oldest requeued.
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, Window(sink), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    std::deque<std::unique_ptr<Buffer>> queued;
    std::vector<int16_t> recorded;
    for (int i = 0; i < 10; ++i) {
        queued.push_back(std::make_unique<Buffer>(1280));
        waveInPrepareHeader(in, &queued.back()->header, sizeof(WAVEHDR));
        waveInAddBuffer(in, &queued.back()->header, sizeof(WAVEHDR));
    }
    on_completion = [&](const Completion& c) {
        if (c.message != MM_WIM_DATA)
            return;
        ASSERT_EQ(c.header, &queued.front()->header) << "not the oldest buffer";
        const auto* samples = reinterpret_cast<const int16_t*>(c.header->lpData);
        recorded.insert(recorded.end(), samples, samples + c.header->dwBytesRecorded / 2);
        auto oldest = std::move(queued.front());
        queued.pop_front();
        waveInAddBuffer(in, &oldest->header, sizeof(WAVEHDR));
        queued.push_back(std::move(oldest));
    };
    ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    ASSERT_TRUE(ServeUntil([&] { return recorded.size() >= 16000 + 640; }));
    on_completion = nullptr;
    waveInReset(in);
    for (auto& b : queued)
        waveInUnprepareHeader(in, &b->header, sizeof(WAVEHDR));
    waveInClose(in);
    ASSERT_GE(recorded.size(), 16000u);
    EXPECT_TRUE(std::equal(voice->samples.begin(), voice->samples.end(), recorded.begin()));
    EXPECT_TRUE(std::all_of(recorded.begin() + 16000, recorded.end(), [](int16_t s) { return s == 0; })) << "silence after the file";

    // Plays it back in 20 ms frames, all queued up front: the feeder is a test thread that a busy
    // machine can stall for longer than a short queue lasts, and a gap here would be the test's, not
    // the device's.
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, Window(sink), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    std::deque<std::unique_ptr<Buffer>> playing;
    size_t fed = 0;
    auto feed = [&] {
        while (fed < 16000) {
            playing.push_back(std::make_unique<Buffer>(640));
            std::memcpy(playing.back()->data.data(), recorded.data() + fed, 640);
            fed += 320;
            waveOutPrepareHeader(out, &playing.back()->header, sizeof(WAVEHDR));
            waveOutWrite(out, &playing.back()->header, sizeof(WAVEHDR));
        }
    };
    on_completion = [&](const Completion& c) {
        if (c.message != MM_WOM_DONE)
            return;
        ASSERT_EQ(c.header, &playing.front()->header) << "not the oldest buffer";
        waveOutUnprepareHeader(out, c.header, sizeof(WAVEHDR));
        playing.pop_front();
        feed();
    };
    feed();
    ASSERT_TRUE(ServeUntil([&] { return fed == 16000 && playing.empty(); }));
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);

    auto captured = platform::media::ReadWaveFile(platform::simulator::WaveOutputCapture(1));
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->rate, 16000);
    EXPECT_EQ(captured->channels, 1);
    EXPECT_EQ(captured->samples, voice->samples);
    EXPECT_EQ(Texts("waveout").back(), "close #1");
    for (const auto& text : Texts("waveout"))
        EXPECT_EQ(text.find("gap"), std::string::npos) << "played back to back: " << text;
}

TEST_F(WaveAudio, TheMicrophoneConvertsAnyWavToTheOpenedFormat)
{
    // Half a second of an 8 kHz stereo file heard by a 16 kHz mono device.
    std::string path = root + "/stereo-8k.wav";
    {
        platform::media::WaveWriter writer(path, 8000, 2);
        std::vector<int16_t> frames(8000);
        for (size_t i = 0; i < frames.size() / 2; ++i) {
            frames[2 * i] = static_cast<int16_t>(8000 * std::sin(i * 0.2));
            frames[2 * i + 1] = frames[2 * i];
        }
        writer.Write(frames.data(), frames.size() / 2);
    }
    Set("microphone", path);
    WAVEFORMATEX format = voice_format();
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, Window(sink), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    Buffer b(32000);
    waveInPrepareHeader(in, &b.header, sizeof b.header);
    waveInAddBuffer(in, &b.header, sizeof b.header);
    waveInStart(in);
    ASSERT_TRUE(ServeUntil([&] { return Only(MM_WIM_DATA).size() == 1; }));
    const auto* samples = reinterpret_cast<const int16_t*>(b.data.data());
    auto loud = [](int16_t s) { return std::abs(s) > 1000; };
    EXPECT_TRUE(std::any_of(samples, samples + 7900, loud)) << "the first half second is heard";
    EXPECT_FALSE(std::any_of(samples + 8100, samples + 16000, loud)) << "then silence";
    waveInReset(in);
    waveInUnprepareHeader(in, &b.header, sizeof b.header);
    waveInClose(in);

    WAVEFORMATEX bad = format;
    bad.wBitsPerSample = 8;
    bad.nBlockAlign = 1;
    bad.nAvgBytesPerSec = 16000;
    EXPECT_EQ(waveInOpen(&in, WAVE_MAPPER, &bad, Window(sink), 0, CALLBACK_WINDOW), WAVERR_BADFORMAT);
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &format, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
}

// Another program holding a device: the open is refused, no handle is made and nothing reports.
TEST_F(WaveAudio, ADeviceTheSimulatorHoldsIsRefusedAtOpen)
{
    WAVEFORMATEX format = voice_format();
    Set("wavein.open", "fails");
    Set("waveout.open", "fails");
    HWAVEIN in = nullptr;
    HWAVEOUT out = nullptr;
    EXPECT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, Window(sink), 0, CALLBACK_WINDOW), MMSYSERR_ALLOCATED);
    EXPECT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, Window(sink), 0, CALLBACK_WINDOW), MMSYSERR_ALLOCATED);
    EXPECT_EQ(in, nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Texts("wavein"), std::vector<std::string> { "open refused" });
    EXPECT_EQ(Texts("waveout"), std::vector<std::string> { "open refused" });
    Set("wavein.open", "");
    ASSERT_EQ(waveInOpen(&in, WAVE_MAPPER, &format, Window(sink), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
    ServeUntil([] { return false; }, 100);
    EXPECT_EQ(Only(MM_WIM_OPEN).size(), 1u);
    EXPECT_TRUE(Only(MM_WOM_OPEN).empty());
}

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(WaveAudio, PlaySoundRefusesWhatIsNotPlayablePcmAtOnce)
{
    std::string voice = file_bytes(kVoice);
    std::string float_wave = voice;
    float_wave[20] = 3; // the format tag says IEEE float
    struct Case {
        const char* name;
        std::string bytes; // empty: no file at all
        BOOL result;
    };
    const Case cases[] = {
        { "valid.wav", voice, TRUE },
        { "short-data.wav", voice.substr(0, 20000), TRUE }, // the samples that are there
        { "cut-header.wav", voice.substr(0, 30), FALSE },
        { "not-riff.wav", "This is a text file, not a sound.", FALSE },
        { "float.wav", float_wave, FALSE },
        { "missing.wav", "", FALSE },
    };
    CreateDirectoryW(u"\\Sounds", nullptr);
    for (const auto& c : cases) {
        if (!c.bytes.empty())
            WriteHostFile(Host(u"\\Sounds") + "/" + c.name, c.bytes);
        std::u16string path = u"\\Sounds\\" + std::u16string(c.name, c.name + std::strlen(c.name));
        EXPECT_EQ(PlaySoundW(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT), c.result) << c.name;
    }
    auto texts = Texts("sound");
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[0], "play \\Sounds\\valid.wav flags 0x20003");
    EXPECT_EQ(texts[1], "play \\Sounds\\short-data.wav flags 0x20003");
    EXPECT_EQ(texts[2].rfind("cut \\Sounds\\valid.wav after ", 0), 0u) << texts[2];
    for (size_t i = 3; i < texts.size(); ++i)
        EXPECT_NE(texts[i].find("-> refused"), std::string::npos) << texts[i];
    ASSERT_TRUE(PassTimeUntil([] { return Texts("sound").back().rfind("played", 0) == 0; }));
    EXPECT_EQ(Texts("sound").back(), "played \\Sounds\\short-data.wav 624 ms");
}

TEST_F(WaveAudio, ANewSoundCutsTheLastAndAReleasedPowerRequirementDoesNot)
{
    HMODULE module = LoadLibraryW(u"plugin_a.dll");
    ASSERT_NE(module, nullptr);
    HANDLE audio = SetPowerRequirement(u"WAV1:", D0, POWER_NAME | POWER_FORCE, nullptr, 0);
    ASSERT_TRUE(PlaySoundW(MAKEINTRESOURCEW(105), module, SND_RESOURCE | SND_ASYNC));
    ReleasePowerRequirement(audio); // right after the start, as the notifier does
    ASSERT_TRUE(PassTimeUntil([] { return Texts("sound").size() == 2; }, 5000));
    EXPECT_EQ(Texts("sound"), (std::vector<std::string> { "play resource 105 of plugin_a.dll flags 0x40005",
                                                          "played resource 105 of plugin_a.dll 1000 ms" }));
    EXPECT_FALSE(PlaySoundW(MAKEINTRESOURCEW(106), module, SND_RESOURCE | SND_ASYNC)) << "no such resource";

    platform::simulator::Reset();
    ASSERT_TRUE(PlaySoundW(MAKEINTRESOURCEW(105), module, SND_RESOURCE | SND_ASYNC));
    PassTime(200);
    ASSERT_TRUE(PlaySoundW(MAKEINTRESOURCEW(105), module, SND_RESOURCE | SND_ASYNC));
    // Wave output plays alongside a sound.
    WAVEFORMATEX format = voice_format();
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, Window(sink), 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    Buffer b(640);
    waveOutPrepareHeader(out, &b.header, sizeof b.header);
    waveOutWrite(out, &b.header, sizeof b.header);
    ASSERT_TRUE(ServeUntil([&] { return Only(MM_WOM_DONE).size() == 1 && Texts("sound").size() == 4; }, 5000));
    auto texts = Texts("sound");
    EXPECT_EQ(texts[2].rfind("cut resource 105 of plugin_a.dll after ", 0), 0u) << texts[2];
    EXPECT_GE(std::atoi(texts[2].c_str() + texts[2].find("after ") + 6), 200);
    EXPECT_EQ(texts[3], "played resource 105 of plugin_a.dll 1000 ms");
    waveOutUnprepareHeader(out, &b.header, sizeof b.header);
    waveOutClose(out);

    // A synchronous sound returns once it has played; no sound stops the one playing.
    DWORD before = GetTickCount();
    std::thread clock([] { PassTimeUntil([] { return Texts("sound").size() == 6; }, 5000); });
    EXPECT_TRUE(PlaySoundW(MAKEINTRESOURCEW(105), module, SND_RESOURCE));
    clock.join();
    EXPECT_GE(GetTickCount() - before, 1000u);
    EXPECT_TRUE(PlaySoundW(MAKEINTRESOURCEW(105), module, SND_RESOURCE | SND_ASYNC));
    EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0));
    EXPECT_EQ(Texts("sound").back().rfind("cut ", 0), 0u);
    EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
    EXPECT_EQ(Texts("sound").back(), "beep 0xFFFFFFFF");
    FreeLibrary(module);
}

}
