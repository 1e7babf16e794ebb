// New-message alerts on the simulated phone: what each kind of message makes the phone do under
// the user's settings and the phone's sound profile, read back from the device records; the
// vibrator on both phone families; the phone's registry texts.
#include "VoiceDevice.h"

#include "shell/Vibrator.h"

#include <api/OwnedHandle.h>
#include <common/RegistryValues.h>
#include <common/TextConversion.h>

#include <optional>

namespace {

using namespace voicetest;

void WriteProfile(const std::optional<std::u16string>& active, std::optional<DWORD> overrides)
{
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Profiles", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    if (active)
        RegSetValueExW(key, u"ActiveProfile", 0, REG_SZ, reinterpret_cast<const BYTE*>(active->c_str()),
                       static_cast<DWORD>((active->size() + 1) * sizeof(char16_t)));
    else
        RegDeleteValueW(key, u"ActiveProfile");
    RegCloseKey(key);
    RegCreateKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\ShellOverrides", 0, nullptr, 0, 0, nullptr, &key,
                    nullptr);
    if (overrides)
        RegSetValueExW(key, u"Mode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*overrides), sizeof(DWORD));
    else
        RegDeleteValueW(key, u"Mode");
    RegCloseKey(key);
}

class Notifier : public VoiceDevice {
protected:
    Notifier() { GetNewMessageNotifier(); }

    // A message that came in whole, as the plug-in raises it.
    MessageHandle Arrive(bool group, bool voice, int32_t origin, bool muted = false)
    {
        MessageData record {};
        record.size = sizeof record;
        record.mask = kMessageMaskId | kMessageMaskContentType | kMessageMaskBody | kMessageMaskComplete
            | kMessageMaskOrigin | kMessageMaskIsGroup | kMessageMaskTarget;
        record.id = 100 + m_arrived++;
        static const std::string clip = EncodeClip(0.2);
        record.contentType = voice ? kVoiceContentType : "text/plain";
        record.body = voice ? clip.data() : "hello";
        record.bodyLength = voice ? static_cast<int32_t>(clip.size()) : 5;
        record.complete = 1;
        record.origin = origin;
        record.isGroup = group ? 1 : 0;
        if (group) {
            m_group.Reset(QV_GetGroup(555, 1));
            GroupData data {};
            data.size = sizeof data;
            data.mask = kGroupMaskUserFlags;
            data.userFlags = muted ? kGroupFlagMuted : 0;
            QV_SetGroupData(m_group.Get(), &data);
            record.target = m_group.Get();
        }
        OwnedMessage message(QV_CreateMessage(&record));
        QV_EventRaise(kEventMessagesNewComplete, message.Get());
        return message.Get();
    }

    struct Alert {
        std::string sound; // what played, or empty
        std::vector<DWORD> pulses; // the vibrator's on, off, on times apart
        bool clip { false };
        bool operator==(const Alert&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& out, const Alert& a)
    {
        out << "{sound '" << a.sound << "', pulses";
        for (DWORD p : a.pulses)
            out << " " << p;
        return out << ", clip " << a.clip << "}";
    }

    // What the phone did, once every vibration and clip has ended.
    Alert Observed()
    {
        Alert alert;
        PassTime(500); // long enough for a vibration run to have begun and ended
        PassTimeUntil([] {
            auto edges = platform::simulator::Records("vibrator");
            return Components().voicePlayer == nullptr && edges.size() % 4 == 0;
        });
        for (const auto& text : Texts("sound"))
            if (text.rfind("play ", 0) == 0)
                alert.sound = text.substr(5, text.find(" flags") - 5);
        auto edges = platform::simulator::Records("vibrator");
        for (size_t i = 1; i < edges.size(); ++i)
            alert.pulses.push_back(edges[i].time - edges[i - 1].time);
        alert.clip = Count("waveout", "open 16000") > 0;
        platform::simulator::Reset();
        platform::simulator::Set("microphone", kVoiceWav);
        return alert;
    }

    std::string Resource105() const
    {
        WCHAR path[MAX_PATH] {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::string file = WideToUtf8(path);
        return "resource 105 of " + file.substr(file.find_last_of("\\/") + 1);
    }

private:
    int m_arrived { 0 };
    OwnedGroup m_group;
};

TEST_F(Notifier, EachKindOfMessageAlertsAsTheSettingsAndTheProfileSay)
{
    QV_SetSettingLong(kSettingVibrationTime, 120);
    const std::vector<DWORD> t3 { 120, 120, 120 };
    const std::string sound = Resource105();
    struct Case {
        const char* name;
        std::optional<std::u16string> profile;
        std::optional<DWORD> overrides;
        int32_t privateDefault, groupDefault, privateVoice, groupVoice;
        bool group, voice, muted;
        int32_t origin;
        Alert expected;
    };
    const Case cases[] = {
        // The settings' defaults: a sound for text, the clip for voice.
        { "private text", {}, {}, 2, 2, 4, 4, false, false, false, 1, { sound, {}, false } },
        { "private voice", {}, {}, 2, 2, 4, 4, false, true, false, 1, { "", {}, true } },
        { "group text", {}, {}, 2, 2, 4, 4, true, false, false, 1, { sound, {}, false } },
        { "group voice", {}, {}, 2, 2, 4, 4, true, true, false, 1, { "", {}, true } },
        { "muted group text", {}, {}, 2, 2, 4, 4, true, false, true, 1, {} },
        { "muted group voice", {}, {}, 3, 3, 4, 4, true, true, true, 1, {} },
        // Each mode, chosen per kind.
        { "private vibrate", {}, {}, 1, 2, 4, 4, false, false, false, 1, { "", t3, false } },
        { "group sound and vibrate", {}, {}, 0, 3, 4, 4, true, false, false, 1, { sound, t3, false } },
        { "private nothing", {}, {}, 0, 3, 4, 4, false, false, false, 1, {} },
        { "group voice as sound", {}, {}, 2, 2, 4, 2, true, true, false, 1, { sound, {}, false } },
        { "an unknown mode", {}, {}, 7, 2, 4, 4, false, false, false, 1, {} },
        // The phone's profile caps it.
        { "Meeting: vibrate instead of sound", u"Meeting", 2, 2, 2, 4, 4, false, false, false, 1, { "", t3, false } },
        { "Meeting: vibrate instead of clip", u"Meeting", {}, 2, 2, 4, 4, false, true, false, 1, { "", t3, false } },
        { "Meeting: nothing stays nothing", u"Meeting", {}, 0, 2, 4, 4, false, false, false, 1, {} },
        { "Silent", u"Silent", 0, 3, 3, 4, 4, false, false, false, 1, {} },
        { "override 1: vibrate", u"Normal", 1, 3, 3, 4, 4, true, false, false, 1, { "", t3, false } },
        { "override 2: nothing", u"Normal", 2, 3, 3, 4, 4, false, true, false, 1, {} },
        { "override missing", u"Normal", {}, 3, 3, 4, 4, false, false, false, 1, { sound, t3, false } },
        { "override 0", u"Outdoor", 0, 3, 3, 4, 4, false, false, false, 1, { sound, t3, false } },
        // Only live messages alert.
        { "delivered at sign-in", {}, {}, 3, 3, 4, 4, false, false, false, 2, {} },
        { "history", {}, {}, 3, 3, 4, 4, false, true, false, 3, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfile(c.profile, c.overrides);
        QV_SetSettingLong(kSettingPrivateDefault, c.privateDefault);
        QV_SetSettingLong(kSettingGroupDefault, c.groupDefault);
        QV_SetSettingLong(kSettingPrivateVoice, c.privateVoice);
        QV_SetSettingLong(kSettingGroupVoice, c.groupVoice);
        Arrive(c.group, c.voice, c.origin, c.muted);
        Alert seen = Observed();
        EXPECT_EQ(seen.sound, c.expected.sound);
        EXPECT_EQ(seen.clip, c.expected.clip);
        // Pulses and pauses last at least t; a loaded machine may stretch them, never shorten them.
        ASSERT_EQ(seen.pulses.size(), c.expected.pulses.size()) << seen;
        for (DWORD p : seen.pulses)
            EXPECT_GE(p, 120u);
        EXPECT_TRUE(AudioFree());
    }
}

TEST_F(Notifier, TheUsersSoundPlaysAndAMissingOrUnplayableOneFallsBackToTheProgramsOwn)
{
    std::ifstream in(kVoiceWav, std::ios::binary);
    const std::string wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A path of far more than 260 bytes of UTF-8 (in folders: the host's names are short), which
    // the setting still holds whole.
    std::u16string longName = u"\\My Documents";
    for (int i = 0; i < 3; ++i) {
        longName += u"\\" + std::u16string(60, u'\u00e9');
        CreateDirectoryW(longName.c_str(), nullptr);
    }
    longName += u"\\ring.wav";
    ASSERT_GT(WideToUtf8(longName).size(), 380u);
    ASSERT_TRUE(testdevice::WriteDeviceFile(longName.c_str(), wav));
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\My Documents\\notes.wav", "These are notes, not a sound."));
    struct Case {
        const char* name;
        std::u16string file;
        std::string played;
    };
    const Case cases[] = {
        { "none chosen", u"", Resource105() },
        { "a long non-ASCII path", longName, WideToUtf8(longName) },
        { "missing", u"\\My Documents\\gone.wav", Resource105() },
        { "not a WAV", u"\\My Documents\\notes.wav", Resource105() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QV_SetSettingString(kSettingSoundFile, WideToUtf8(c.file).c_str());
        GetNewMessageNotifier()->PlayAlertSound();
        std::string played;
        for (const auto& text : Texts("sound"))
            if (text.rfind("play ", 0) == 0 && text.find("refused") == std::string::npos)
                played = text.substr(5, text.find(" flags") - 5);
        EXPECT_EQ(played, c.played);
        // The speaker is powered for the start only, and released.
        EXPECT_EQ(Count("power", "set WAV1: D0"), 1u);
        EXPECT_EQ(Count("power", "release WAV1:"), 1u);
        EXPECT_EQ(Count("power", "release SPK1:"), 1u);
        platform::simulator::Reset();
    }
}

TEST_F(Notifier, OverlappingVibrationsRunOneAfterTheOtherAndShutDownLeavesTheMotorOff)
{
    NewMessageNotifier* notifier = GetNewMessageNotifier();
    QV_SetSettingLong(kSettingVibrationTime, 80);
    notifier->StartVibration();
    // Asked for while the first vibrates: it follows, with the length set when it was asked for.
    QV_SetSettingLong(kSettingVibrationTime, 200);
    notifier->StartVibration();
    ASSERT_TRUE(PassTimeUntil([] { return platform::simulator::Records("vibrator").size() >= 8; }));
    PassTime(1000);
    auto edges = platform::simulator::Records("vibrator");
    ASSERT_EQ(edges.size(), 8u);
    const DWORD gaps[] = { 80, 80, 80, 0, 200, 200, 200 };
    for (size_t i = 0; i < edges.size(); ++i) {
        EXPECT_EQ(edges[i].text, i % 2 ? "off led 1" : "on led 1") << i;
        if (i > 0) {
            EXPECT_EQ(edges[i].time - edges[i - 1].time, gaps[i - 1]) << i;
        }
    }

    // Shut down in the middle of a pulse: the motor goes off then, and nothing switches it later.
    notifier->StartVibration();
    PassTime(100);
    DeleteComponent(Components().newMessageNotifier);
    PassTime(1000);
    edges = platform::simulator::Records("vibrator");
    ASSERT_EQ(edges.size(), 10u);
    EXPECT_EQ(edges[8].text, "on led 1");
    EXPECT_EQ(edges[9].text, "off led 1");
    EXPECT_EQ(edges[9].time - edges[8].time, 100u);
}

TEST_F(Notifier, TheVibratorDrivesTheMotorOfEitherPhoneFamilyOrNothing)
{
    struct Case {
        const char* name;
        const char16_t* platform;
        const char* leds;
        const char* vibrate;
        std::vector<std::string> edges;
        size_t powerSets;
    };
    const Case cases[] = {
        { "touch screen with a motor", u"PocketPC", "led vibrator", "present", { "on led 1", "off led 1" }, 1 },
        { "touch screen, the last motor", u"PocketPC", "vibrator led vibrator", "", { "on led 2", "off led 2" }, 1 },
        { "touch screen without one: the shell is not tried", u"PocketPC", "led", "present", {}, 0 },
        { "keypad phone", u"SmartPhone", "led vibrator", "present", { "on shell", "off shell" }, 0 },
        { "keypad phone without the shell's", u"SmartPhone", "led vibrator", "absent", {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testdevice::ScreenScope screen(240, 320, 96, c.platform);
        platform::simulator::Reset();
        platform::simulator::Set("leds", c.leds);
        platform::simulator::Set("vibrate", c.vibrate);
        {
            Vibrator vibrator;
            vibrator.Set(true);
            vibrator.Set(true); // on twice holds one power requirement
            vibrator.Set(false);
        }
        std::vector<std::string> edges = Texts("vibrator");
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        EXPECT_EQ(edges, c.edges);
        EXPECT_EQ(Count("power", "set NLD1: D0"), c.powerSets);
        EXPECT_EQ(Count("power", "release NLD1:"), c.powerSets);
    }
}

TEST_F(Notifier, RegistryTextsAreReadWholeAndNeverPastTheirEnd)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Test\\Texts", 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    auto store = [&](const char16_t* name, const std::u16string& text, bool terminated) {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + (terminated ? 1 : 0)) * sizeof(char16_t)));
    };
    const std::u16string full(2048, u'x'); // 4096 bytes
    store(u"short", u"Normal", true);
    store(u"full, unterminated", full, false);
    store(u"too long", std::u16string(3000, u'y'), true);
    RegCloseKey(key);
    struct Case {
        const char16_t* name;
        std::u16string expected;
    };
    for (const Case& c : { Case { u"short", u"Normal" }, Case { u"full, unterminated", full }, Case { u"too long", u"" },
                           Case { u"missing", u"" } }) {
        SCOPED_TRACE(WideToUtf8(c.name));
        EXPECT_EQ(ReadRegistryString(u"Test\\Texts", c.name), c.expected);
    }
    EXPECT_EQ(ReadRegistryString(u"Test\\Nowhere", u"short"), u"");
}

}
