// Push-to-talk between two phones: Yarvo.exe signed in as demo and as bob, each on a device root
// of its own, on one development server, driven from outside by keys and read back by their
// device records, the speaker output they captured and what the server took. The sender's clock
// stands still while it records, so its microphone hears exactly the time the test gives it.
#include "chat/VoiceClip.h"

#include "ProgramEndToEnd.h"
#include "VoiceDevice.h"

#include <common/TextConversion.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace {

// A record line of device control: "<tick> <device> <text>".
struct DeviceRecord {
    std::string device;
    std::string text;
};

class VoiceEndToEnd : public ProgramEndToEnd {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        m_bob.root = root + "-bob";
        std::filesystem::create_directories(m_bob.root);
        WriteSpeech(4);
        OnBob([&] {
            StoreAccount("bob");
            StartProgram();
        });
        StoreAccount("demo");
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(WaitFor([&] { return Online("demo") && Online("bob"); }));
    }

    ~VoiceEndToEnd() override
    {
        if (m_onBob)
            SwitchPhone(m_bob);
        m_bob.device.reset();
        if (m_bob.pid > 0) {
            kill(m_bob.pid, SIGKILL);
            waitpid(m_bob.pid, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_bob.root, ignored);
        std::filesystem::remove(m_speech, ignored);
    }

    // Runs the steps on bob's phone: the helpers drive it meanwhile.
    template <typename Steps>
    void OnBob(Steps steps)
    {
        SwitchPhone(m_bob);
        m_onBob = true;
        steps();
        SwitchPhone(m_bob);
        m_onBob = false;
    }

    static void StoreAccount(const char* name)
    {
        QV_SetSettingString("connection.user", name);
        QV_SetSettingString("connection.pass", name);
        QV_API_Cleanup();
    }

    // The fixture's second of speech repeated, as a WAV the microphones hear.
    void WriteSpeech(int seconds)
    {
        std::ifstream in(voicetest::kVoiceWav, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t data = bytes.find("data");
        ASSERT_NE(data, std::string::npos);
        std::string samples = bytes.substr(data + 8);
        std::string all;
        for (int i = 0; i < seconds; ++i)
            all += samples;
        std::string header = bytes.substr(0, data + 8);
        const uint32_t length = static_cast<uint32_t>(all.size());
        const uint32_t riff = static_cast<uint32_t>(header.size() - 8 + all.size());
        std::memcpy(header.data() + 4, &riff, 4);
        std::memcpy(header.data() + data + 4, &length, 4);
        m_speech = root + "-speech.wav";
        std::ofstream(m_speech, std::ios::binary) << header << all;
    }

    // The chat with `title` open in voice mode, the push-to-talk button focused, the microphone
    // hearing the speech.
    void OpenVoiceChat(const std::u16string& title)
    {
        // The walk is tried again while the list is still filling.
        std::vector<std::u16string> rows;
        ASSERT_TRUE(WaitFor([&] {
            rows = ReadContactList(title);
            return !rows.empty() && rows.back() == title;
        })) << WideToUtf8(title) << " not in " << WideToUtf8(Join(rows));
        ASSERT_TRUE(Device().Call("set microphone " + m_speech).ok);
        // Right chooses the voice mode on the mode bar; Down goes on to the button.
        ASSERT_TRUE(Device().Key(VK_RIGHT));
        ASSERT_TRUE(Device().Key(VK_DOWN));
        ASSERT_TRUE(Device().WaitIdle());
    }

    // Records for `milliseconds` of the phone's clock, held meanwhile: Enter goes down, the
    // clock moves in steps (after each `step` runs), Enter comes up.
    void Record(int milliseconds, const std::function<void(int)>& step = {})
    {
        ASSERT_TRUE(Device().Call("clock-hold").ok);
        const size_t opened = Count("wavein", "open ");
        ASSERT_TRUE(Device().Call("keydown " + std::to_string(VK_RETURN)).ok);
        ASSERT_TRUE(Device().WaitIdle());
        ASSERT_EQ(Count("wavein", "open "), opened + 1) << "the recording started";
        for (int at = 0; at < milliseconds; at += 100) {
            ASSERT_TRUE(Device().Call("clock-advance 100").ok);
            ASSERT_TRUE(Device().WaitIdle());
            if (step)
                step(at + 100);
        }
        ASSERT_TRUE(Device().Call("keyup " + std::to_string(VK_RETURN)).ok);
        ASSERT_TRUE(Device().WaitIdle());
        ASSERT_TRUE(Device().Call("clock-run").ok);
    }

    std::vector<DeviceRecord> Records()
    {
        std::vector<DeviceRecord> records;
        std::istringstream lines(Device().Call("records").text);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string tick;
            DeviceRecord record;
            words >> tick >> record.device;
            std::getline(words >> std::ws, record.text);
            records.push_back(record);
        }
        return records;
    }
    size_t Count(const std::string& device, const std::string& prefix)
    {
        size_t count = 0;
        for (const DeviceRecord& record : Records())
            count += record.device == device && record.text.rfind(prefix, 0) == 0;
        return count;
    }

    // The samples the phone's n-th speaker opening played, once it has closed.
    std::optional<size_t> Played(unsigned open)
    {
        if (Count("waveout", "close #" + std::to_string(open)) == 0)
            return std::nullopt;
        std::ifstream in(root + "/.device/audio/waveout-" + std::to_string(open) + ".wav", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t data = bytes.find("data");
        if (data == std::string::npos)
            return std::nullopt;
        return (bytes.size() - data - 8) / 2;
    }

    // The bodies of the clips the server took from one user to another, oldest first.
    std::vector<std::string> Clips(const char* from, const char* to)
    {
        const std::string answer = Control(std::string(R"({"cmd": "message_bodies", "from": ")") + from
                                           + R"(", "to": ")" + to + "\"}");
        const size_t at = answer.find("\"bodies\": \"");
        std::vector<std::string> bodies;
        if (at == std::string::npos)
            return bodies;
        std::istringstream list(answer.substr(at + 11, answer.find('"', at + 11) - at - 11));
        for (std::string hex; std::getline(list, hex, ';');) {
            std::string body;
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                body += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            bodies.push_back(body);
        }
        return bodies;
    }
    // The MESG pieces of demo's the server wrote to a user; with `last`, only those that
    // finished a message.
    size_t PiecesTo(const char* user, bool last = false)
    {
        const std::string answer = Control(std::string(R"({"cmd": "sent", "command": "MESG", "user": ")") + user + "\"}");
        size_t count = 0;
        for (size_t at = answer.find("{\"index\""); at != std::string::npos;) {
            const size_t next = answer.find("{\"index\"", at + 1);
            const std::string entry = answer.substr(at, next == std::string::npos ? std::string::npos : next - at);
            count += entry.find("\"source-id\": \"1001\"") != std::string::npos
                && (!last || entry.find("\"last\": \"1\"") != std::string::npos);
            at = next;
        }
        return count;
    }

    // The samples of every speaker opening of the phone, once each has closed.
    size_t PlayedInAll()
    {
        size_t all = 0;
        for (unsigned open = 1; Count("waveout", "open ") >= open; ++open)
            all += Played(open).value_or(0);
        return all;
    }

    // The unread count the tray's new-message bubble shows; 0 without one.
    int BubbleUnread()
    {
        std::istringstream lines(Device().Call("bubbles").text);
        int index = 0;
        for (std::string line; std::getline(lines, line); ++index) {
            const std::string html = Device().Call("bubble-html " + std::to_string(index)).text;
            const size_t at = html.find(" new message");
            if (at == std::string::npos)
                continue;
            size_t start = at;
            while (start > 0 && std::isdigit(static_cast<unsigned char>(html[start - 1])))
                --start;
            return start < at ? std::stoi(html.substr(start, at - start)) : 0;
        }
        return 0;
    }

    // The items of the popup menu open now, one a line.
    std::string Menu() { return Device().Call("menu-items").text; }

    Phone m_bob;
    bool m_onBob { false };
    std::string m_speech;
};

// Demo holds Enter for four seconds of speech: bob's chat has the clip while it is recorded, its
// menu offers to "stream" what has arrived, and streaming plays those frames; on release the clip
// completes at bob's and plays by itself, a decoded frame per frame of the clip.
TEST_F(VoiceEndToEnd, AClipStreamsToTheOtherPhoneWhileHeldAndPlaysThereWhenComplete)
{
    OnBob([&] { OpenVoiceChat(u"Demo User"); });
    ASSERT_NO_FATAL_FAILURE(OpenVoiceChat(u"Bob"));

    size_t streamedSamples = 0;
    bool streamed = false;
    Record(4000, [&](int at) {
        if (streamed || at < 2000 || PiecesTo("bob") < 2)
            return;
        streamed = true;
        // Half the clip is in: bob reads the arriving row's menu and streams it.
        OnBob([&] {
            // From the input over the mode bar to the conversation.
            ASSERT_TRUE(Device().Key(VK_UP));
            ASSERT_TRUE(Device().Key(VK_UP));
            ASSERT_TRUE(Device().Key(VK_END));
            ASSERT_TRUE(Device().WaitIdle());
            Screenshot("voice-receiving-" + ScreenName() + ".png");
            ASSERT_TRUE(Device().Key(VK_RETURN));
            ASSERT_TRUE(Device().WaitIdle());
            const std::string menu = Menu();
            ASSERT_EQ(menu.rfind("Stream\n", 0), 0u) << "an arriving clip streams: " << menu;
            EXPECT_EQ(menu.find("Play"), std::string::npos) << menu;
            ASSERT_TRUE(Device().Call("menu-choose 0").ok);
            ASSERT_TRUE(WaitFor([&] { return Played(1).has_value(); }));
            streamedSamples = *Played(1);
        });
    });
    ASSERT_TRUE(streamed) << "two pieces reached bob while demo held the button";

    ASSERT_TRUE(WaitFor([&] { return Clips("demo", "bob").size() == 1; }));
    const std::string clip = Clips("demo", "bob")[0];
    const size_t frames = voicetest::CountFrames(clip);
    EXPECT_GE(frames, 190u) << "four seconds are 200 frames";
    EXPECT_GT(streamedSamples, 0u);
    EXPECT_EQ(streamedSamples % 320, 0u);
    EXPECT_LT(streamedSamples, frames * 320) << "streaming played only what had arrived";

    OnBob([&] {
        ASSERT_TRUE(WaitFor([&] { return Played(2).has_value(); }));
        EXPECT_EQ(*Played(2), frames * 320) << "the complete clip played by itself, frame for frame";
        ASSERT_TRUE(Device().Key(VK_RETURN));
        ASSERT_TRUE(Device().WaitIdle());
        const std::string menu = Menu();
        EXPECT_EQ(menu.rfind("Play\n", 0), 0u) << "a complete clip plays: " << menu;
        Device().Call("menu-dismiss");
    });
}

// A clip that arrives whole while bob records waits for his recording and plays after it; a
// press of bob's while it plays only beeps: no recording, no message.
TEST_F(VoiceEndToEnd, AClipArrivingDuringARecordingPlaysAfterItAndAPressWhileOnePlaysOnlyBeeps)
{
    OnBob([&] { OpenVoiceChat(u"Demo User"); });
    ASSERT_NO_FATAL_FAILURE(OpenVoiceChat(u"Bob"));
    OnBob([&] {
        ASSERT_TRUE(Device().Call("clock-hold").ok);
        ASSERT_TRUE(Device().Call("keydown " + std::to_string(VK_RETURN)).ok);
        ASSERT_TRUE(Device().WaitIdle());
        ASSERT_EQ(Count("wavein", "start"), 1u);
    });
    Record(1000);
    ASSERT_TRUE(WaitFor([&] { return PiecesTo("bob", true) == 1; }));
    const size_t frames = voicetest::CountFrames(Clips("demo", "bob").at(0));
    ASSERT_GE(frames, 45u);
    OnBob([&] {
        // The clip is in while bob still records: it waits.
        ASSERT_TRUE(Device().Call("clock-advance 200").ok);
        ASSERT_TRUE(Device().WaitIdle());
        EXPECT_EQ(Count("waveout", "open "), 0u) << "nothing plays over a recording";
        ASSERT_TRUE(Device().Call("keyup " + std::to_string(VK_RETURN)).ok);
        ASSERT_TRUE(Device().WaitIdle());
        // The clip starts as the recording ends; the clock still stands, so it is still playing
        // when bob presses again.
        ASSERT_TRUE(WaitFor([&] { return Count("waveout", "open ") == 1; }));
        std::vector<DeviceRecord> records = Records();
        auto position = [&](const std::string& device, const std::string& prefix) {
            for (size_t i = 0; i < records.size(); ++i)
                if (records[i].device == device && records[i].text.rfind(prefix, 0) == 0)
                    return i;
            return records.size();
        };
        EXPECT_LT(position("wavein", "close"), position("waveout", "open ")) << "it played after the recording";
        const size_t beeps = Count("sound", "beep ");
        ASSERT_TRUE(Device().Call("keydown " + std::to_string(VK_RETURN)).ok);
        ASSERT_TRUE(Device().Call("keyup " + std::to_string(VK_RETURN)).ok);
        ASSERT_TRUE(Device().WaitIdle());
        EXPECT_EQ(Count("sound", "beep "), beeps + 1) << "a press while a clip plays beeps";
        EXPECT_EQ(Count("wavein", "open "), 1u) << "and records nothing";
        ASSERT_TRUE(Device().Call("clock-run").ok);
        ASSERT_TRUE(WaitFor([&] { return Played(1).has_value(); }));
        EXPECT_EQ(*Played(1), frames * 320);
    });
    // Bob's one recording went to demo; the press made no message.
    ASSERT_TRUE(WaitFor([&] { return Clips("bob", "demo").size() == 1; }));
    OnBob([&] { ASSERT_TRUE(Device().WaitIdle()); });
    EXPECT_EQ(Clips("bob", "demo").size(), 1u);
}

// Three clips that arrive while the first still plays play back to back from one speaker
// opening, with no gap between them.
TEST_F(VoiceEndToEnd, ThreeQueuedClipsPlayBackToBack)
{
    ASSERT_NO_FATAL_FAILURE(OpenVoiceChat(u"Bob"));
    OnBob([&] { ASSERT_TRUE(Device().Call("clock-hold").ok); });
    for (int length : { 600, 1000, 1400 })
        ASSERT_NO_FATAL_FAILURE(Record(length));
    ASSERT_TRUE(WaitFor([&] { return PiecesTo("bob", true) == 3; }));
    size_t frames = 0;
    for (const std::string& clip : Clips("demo", "bob"))
        frames += voicetest::CountFrames(clip);
    ASSERT_GE(frames, 140u);
    OnBob([&] {
        // Bob's phone reads the network on its own clock: a read that emptied the socket is
        // followed by a pause before the next, and a held clock never ends it. So the phone takes
        // in what arrived in small steps of its clock, idle after each, until the three clips
        // are in (its bubble counts them) and the first has started, the others queued behind it.
        int advanced = 0;
        ASSERT_TRUE(WaitFor([&] {
            advanced += 20;
            return Device().Call("clock-advance 20").ok && Device().WaitIdle() && BubbleUnread() >= 3
                && Count("waveout", "open ") == 1;
        }));
        EXPECT_LT(advanced, 600) << "the first clip was still playing";
        // The clips play out in the same steps, the phone idle after each: a gap is then the
        // player's, never a loaded test machine's.
        ASSERT_TRUE(WaitFor([&] {
            return Device().Call("clock-advance 20").ok && Device().WaitIdle() && Played(1).has_value();
        }));
        ASSERT_TRUE(Device().Call("clock-run").ok);
        EXPECT_EQ(*Played(1), frames * 320) << "the three clips, each frame once";
        EXPECT_EQ(Count("waveout", "open "), 1u);
        EXPECT_EQ(Count("waveout", "gap "), 0u) << "back to back";
    });
}

// Clips recorded on each phone in turn while the server cuts either phone's connection at random
// (seeded, printed; YARVO_DROP_SEED tries another): the receiver plays each clip the server took
// exactly once, and its tray bubble counts them as the server delivered them.
TEST_F(VoiceEndToEnd, ClipsBothWaysThroughRandomCutsPlayOnceAndAreCountedUnread)
{
    std::mt19937 dice(voicetest::DropSeed(424242));
    struct Side {
        const char* user;
        const char* peer;
        const char16_t* peerTitle;
        bool bob;
    };
    const Side sides[] = { { "demo", "bob", u"Bob", false }, { "bob", "demo", u"Demo User", true } };
    int cuts = 0;
    for (const Side& side : sides) {
        auto onSender = [&](const std::function<void()>& steps) { side.bob ? OnBob(steps) : steps(); };
        auto onReceiver = [&](const std::function<void()>& steps) { side.bob ? steps() : OnBob(steps); };
        int unreadBefore = 0;
        size_t playedBefore = 0;
        onReceiver([&] {
            unreadBefore = BubbleUnread();
            playedBefore = PlayedInAll();
        });
        const size_t clipsBefore = Clips(side.user, side.peer).size();
        onSender([&] { OpenVoiceChat(side.peerTitle); });
        for (int clip = 0; clip < 4; ++clip) {
            ASSERT_TRUE(WaitFor([&] { return Online("demo") && Online("bob"); })) << side.user << " clip " << clip;
            const int length = 100 * std::uniform_int_distribution<int>(4, 16)(dice);
            const bool cut = std::uniform_int_distribution<int>(0, 2)(dice) != 0;
            const int cutAt = 100 * std::uniform_int_distribution<int>(1, length / 100)(dice);
            const char* victim = std::uniform_int_distribution<int>(0, 1)(dice) ? side.user : side.peer;
            onSender([&] {
                Record(length, [&](int at) {
                    if (cut && at == cutAt) {
                        Control(std::string(R"({"cmd": "drop", "user": ")") + victim + "\"}");
                        ++cuts;
                    }
                });
            });
        }
        // The sender's phone back on its contact list.
        onSender([&] {
            ASSERT_TRUE(SoftKey(1));
            ASSERT_TRUE(WaitFor([&] { return Find(u"", u"Yarvo").has_value(); }));
        });
        // What the server took reaches the receiver: each clip plays there once.
        ASSERT_TRUE(WaitFor([&] { return Online("demo") && Online("bob"); }));
        std::vector<std::string> clips;
        size_t expected = 0;
        onReceiver([&] {
            ASSERT_TRUE(WaitFor([&] {
                clips = Clips(side.user, side.peer);
                expected = 0;
                for (size_t i = clipsBefore; i < clips.size(); ++i)
                    expected += voicetest::CountFrames(clips[i]) * 320;
                return PlayedInAll() - playedBefore >= expected && Count("waveout", "open ") == Count("waveout", "close ");
            })) << side.user << ": played " << PlayedInAll() - playedBefore << " of " << expected;
            EXPECT_EQ(PlayedInAll() - playedBefore, expected) << "no clip played twice";
            const int delivered = static_cast<int>(clips.size() - clipsBefore);
            EXPECT_TRUE(WaitFor([&] { return BubbleUnread() == unreadBefore + delivered; }))
                << side.user << ": the bubble shows " << BubbleUnread() << ", the server delivered " << delivered
                << " after " << unreadBefore;
        });
    }
    std::printf("voice end-to-end drop: %d cuts\n", cuts);
}

}
