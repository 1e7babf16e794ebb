// What the new-message notifier drives: power requirements recorded by device name, the LEDs
// and the vibration motor switched from worker threads, the shell's vibration on keypad phones,
// and the camera dialog the picture control calls.
#include "SimulatedDevice.h"

#include <aygshell.h>
#include <nled.h>
#include <pm.h>
#include <vibrate.h>

#include "gdi/PictureCodec.h"

#include <fstream>
#include <iterator>

namespace {

using platform::testing::SimulatedDevice;

class NotifierDevices : public SimulatedDevice { };

TEST_F(NotifierDevices, PowerRequirementsAreRecordedByDeviceNameFromSetToRelease)
{
    HANDLE audio = SetPowerRequirement(u"WAV1:", D0, POWER_NAME | POWER_FORCE, nullptr, 0);
    HANDLE speaker = SetPowerRequirement(u"SPK1:", D0, POWER_NAME | POWER_FORCE, nullptr, 0);
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(speaker, nullptr);
    EXPECT_NE(audio, speaker);
    EXPECT_EQ(ReleasePowerRequirement(speaker), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(ReleasePowerRequirement(speaker), static_cast<DWORD>(ERROR_INVALID_HANDLE)); // twice: harmless
    EXPECT_EQ(ReleasePowerRequirement(nullptr), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(SetPowerRequirement(nullptr, D0, POWER_NAME, nullptr, 0), nullptr);
    EXPECT_EQ(ReleasePowerRequirement(audio), static_cast<DWORD>(ERROR_SUCCESS));
    auto texts = Texts("power");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].substr(0, 12), "set WAV1: D0");
    EXPECT_EQ(texts[1].substr(0, 12), "set SPK1: D0");
    EXPECT_EQ(texts[2], "release SPK1: " + texts[1].substr(13));
    EXPECT_EQ(texts[3], "release WAV1: " + texts[0].substr(13));
}

TEST_F(NotifierDevices, TheMotorIsTheLastLedMarkedMinusOne)
{
    struct Case {
        const char* leds;
        UINT count;
        int motor;
    };
    for (const Case& c : { Case { nullptr, 2, 1 }, Case { "led", 1, -1 }, Case { "vibrator led vibrator", 3, 2 } }) {
        Set("leds", c.leds ? c.leds : "");
        NLED_COUNT_INFO count {};
        ASSERT_TRUE(NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count));
        EXPECT_EQ(count.cLeds, c.count);
        int motor = -1;
        for (UINT i = 0; i < count.cLeds; ++i) {
            NLED_SUPPORTS_INFO supports {};
            supports.LedNum = i;
            ASSERT_TRUE(NLedGetDeviceInfo(NLED_SUPPORTS_INFO_ID, &supports));
            if (supports.lCycleAdjust == -1)
                motor = static_cast<int>(i);
        }
        EXPECT_EQ(motor, c.motor) << (c.leds ? c.leds : "default");
        NLED_SUPPORTS_INFO beyond {};
        beyond.LedNum = count.cLeds;
        EXPECT_FALSE(NLedGetDeviceInfo(NLED_SUPPORTS_INFO_ID, &beyond));
    }
}

DWORD WINAPI two_pulses(LPVOID)
{
    // Two pulses of 100 ms with a pause of 100 ms, as the notifier's vibration thread makes them.
    for (int on : { 1, 0, 1, 0 }) {
        NLED_SETTINGS_INFO settings {};
        settings.LedNum = 1;
        settings.OffOnBlink = on;
        NLedSetDevice(NLED_SETTINGS_INFO_ID, &settings);
        Sleep(100);
    }
    return 0;
}

TEST_F(NotifierDevices, VibrationPulsesFromAWorkerThreadAreRecordedWithTheirTimes)
{
    HANDLE thread = CreateThread(nullptr, 0, two_pulses, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);
    auto edges = platform::simulator::Records("vibrator");
    ASSERT_EQ(edges.size(), 4u);
    const char* expected[] = { "on led 1", "off led 1", "on led 1", "off led 1" };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(edges[i].text, expected[i]);
        if (i > 0) {
            EXPECT_GE(edges[i].time - edges[i - 1].time, 100u) << i;
        }
    }
    EXPECT_EQ(Texts("led"), (std::vector<std::string> { "1 on", "1 off", "1 on", "1 off" }));
    NLED_SETTINGS_INFO bad {};
    bad.LedNum = 7;
    EXPECT_FALSE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &bad));
}

TEST_F(NotifierDevices, TheShellVibratesOnKeypadPhonesUntilStopped)
{
    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(GetProcAddress(shell, "Vibrate"), nullptr) << "not on a touch-screen phone";
    Set("vibrate", "present");
    auto vibrate = reinterpret_cast<HRESULT (*)(DWORD, const VIBRATENOTE*, BOOL, DWORD)>(GetProcAddress(shell, "Vibrate"));
    auto stop = reinterpret_cast<HRESULT (*)()>(GetProcAddress(shell, "VibrateStop"));
    ASSERT_NE(vibrate, nullptr);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(vibrate(0, nullptr, TRUE, INFINITE), S_OK);
    PassTime(500);
    EXPECT_EQ(Texts("vibrator"), std::vector<std::string> { "on shell" });
    EXPECT_EQ(stop(), S_OK);
    EXPECT_EQ(vibrate(0, nullptr, TRUE, 200), S_OK); // a time-out ends it by itself
    ASSERT_TRUE(PassTimeUntil([] { return Texts("vibrator").size() == 4; }));
    EXPECT_EQ(Texts("vibrator"), (std::vector<std::string> { "on shell", "off shell", "on shell", "off shell" }));
    FreeLibrary(shell);
}

class Camera : public SimulatedDevice {
protected:
    HRESULT Capture(std::u16string folder, std::u16string name, SHCAMERACAPTURE& capture)
    {
        m_folder = std::move(folder);
        m_name = std::move(name);
        capture = SHCAMERACAPTURE {};
        capture.cbSize = sizeof capture;
        capture.pszInitialDir = m_folder.c_str();
        capture.pszDefaultFileName = m_name.c_str();
        capture.StillQuality = CAMERACAPTURE_STILLQUALITY_NORMAL;
        capture.nResolutionWidth = 640;
        capture.nResolutionHeight = 480;
        capture.Mode = CAMERACAPTURE_MODE_STILL;
        return SHCameraCapture(&capture);
    }
    std::optional<platform::gdi::Picture> PictureAt(const char16_t* device_path)
    {
        std::ifstream in(Host(device_path), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (platform::gdi::SniffPicture(bytes.data(), bytes.size()) != platform::gdi::PictureFormat::Jpeg)
            return std::nullopt;
        return platform::gdi::DecodePicture(bytes.data(), bytes.size());
    }
    std::u16string m_folder;
    std::u16string m_name;
};

TEST_F(Camera, TheDialogSavesCancelsOrFailsAsTheSimulatorSays)
{
    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    EXPECT_EQ(GetProcAddress(shell, "SHCameraCapture"), nullptr) << "no camera";
    Set("camera", "present");
    EXPECT_NE(GetProcAddress(shell, "SHCameraCapture"), nullptr);
    FreeLibrary(shell);
    CreateDirectoryW(u"\\My Documents\\Yarvo", nullptr);

    // A given picture (here a PNG) is saved as a JPEG under the folder and name asked for.
    platform::gdi::Picture given;
    given.width = 320;
    given.height = 240;
    given.argb.assign(320 * 240, 0xFF2040C0);
    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::gdi::EncodePng(given, png));
    WriteHostFile(root + "/given.png", std::string(png.begin(), png.end()));
    Set("camera.result", "picture " + root + "/given.png");
    SHCAMERACAPTURE capture;
    ASSERT_EQ(Capture(u"\\My Documents\\Yarvo", u"capimage.jpg", capture), S_OK);
    EXPECT_EQ(std::u16string(capture.szFile), u"\\My Documents\\Yarvo\\capimage.jpg");
    auto saved = PictureAt(capture.szFile);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 320);
    EXPECT_EQ(saved->height, 240);

    // The name is taken now: the next picture gets a free one; the default is a 640x480 pattern.
    Set("camera.result", "");
    ASSERT_EQ(Capture(u"\\My Documents\\Yarvo", u"capimage.jpg", capture), S_OK);
    EXPECT_EQ(std::u16string(capture.szFile), u"\\My Documents\\Yarvo\\capimage_1.jpg");
    saved = PictureAt(capture.szFile);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 640);
    EXPECT_EQ(saved->height, 480);

    struct Case {
        const char* result;
        HRESULT expected;
    };
    for (const Case& c : { Case { "cancel", S_FALSE }, Case { "fail 80070005", static_cast<HRESULT>(0x80070005) },
                           Case { "picture /nonexistent/file.jpg", E_FAIL } }) {
        Set("camera.result", c.result);
        EXPECT_EQ(Capture(u"\\My Documents\\Yarvo", u"capimage.jpg", capture), c.expected) << c.result;
    }
    Set("camera.result", "pattern");
    EXPECT_LT(Capture(u"\\No Such Folder", u"capimage.jpg", capture), 0);

    auto records = Texts("camera");
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0], "capture owner none dir \\My Documents\\Yarvo name capimage.jpg 640x480 quality 2 mode 0 -> "
                          "\\My Documents\\Yarvo\\capimage.jpg");
    EXPECT_NE(records[2].find("-> cancelled"), std::string::npos);
    EXPECT_NE(records[3].find("-> 0x80070005"), std::string::npos);
}

}
