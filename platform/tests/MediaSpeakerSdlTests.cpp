// The speaker in a windowed run: a sound played while the SDL display is up is heard through
// SDL's audio, sample for sample. Runs in its own ctest entry under a virtual display with SDL's
// disk audio driver, which writes what the speaker would play to a file.
#include "display/Display.h"
#include "display/SdlBackend.h"
#include "kernel/DeviceRoot.h"
#include "media/WaveFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>


namespace {

TEST(AudioSdl, ASoundIsHeardThroughTheSpeakerInAWindowedRun)
{
    const char* speaker_file = std::getenv("SDL_DISKAUDIOFILE");
    if (!speaker_file || !std::getenv("YARVO_REQUIRE_DISPLAY"))
        GTEST_SKIP() << "runs under the virtual display with SDL's disk audio";
    setenv("DEVICE_DISPLAY", "sdl", 1);
    auto backend = platform::display::SdlBackend::open();
    ASSERT_TRUE(backend) << "no display could be opened";
    platform::display::Display::instance().use_backend(std::move(backend));

    std::string voice_path = std::string(YARVO_TEST_DATA_DIR) + "/voice-1s.wav";
    auto voice = platform::media::ReadWaveFile(voice_path);
    ASSERT_TRUE(voice);
    std::u16string device_path = u"\\voice.wav";
    {
        std::ifstream in(voice_path, std::ios::binary);
        std::ofstream out(platform::HostPathFromDevicePath(device_path.c_str()), std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_TRUE(PlaySoundW(device_path.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT));

    // The disk driver plays in real time: wait until the whole second has been written.
    std::vector<int16_t> heard;
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream in(speaker_file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        heard.assign(reinterpret_cast<const int16_t*>(bytes.data()), reinterpret_cast<const int16_t*>(bytes.data()) + bytes.size() / 2);
        auto first = std::find_if(heard.begin(), heard.end(), [](int16_t s) { return s != 0; });
        if (heard.end() - first >= 16000)
            break;
    }
    auto first = std::find_if(heard.begin(), heard.end(), [](int16_t s) { return s != 0; });
    ASSERT_GE(heard.end() - first, 16000) << "the speaker played less than the sound";
    auto start = std::find(voice->samples.begin(), voice->samples.end(), *first);
    ASSERT_NE(start, voice->samples.end());
    EXPECT_TRUE(std::equal(start, voice->samples.end(), first)) << "heard as it was recorded";
}

}
