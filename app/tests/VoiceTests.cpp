// Push-to-talk clips on the simulated phone: the clip format and its encoder on their own, then
// the button recording from a WAV microphone on the device clock into a message that grows while
// it is held, and the player decoding the voice queue into the captured speaker output.
#include "VoiceDevice.h"

#include "chat/ChatWindow.h"
#include "chat/PushToTalkButton.h"
#include "chat/VoiceRecorder.h"

#include <toolkit/ControlWindowClass.h>

#include <api/OwnedHandle.h>

#include <cmath>
#include <memory>
#include <numeric>

namespace {

using namespace voicetest;

double Rms(const int16_t* samples, size_t count)
{
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0;
}

TEST(VoiceClipFormat, FramesAreReadWholeOrNotAtAll)
{
    struct Case {
        const char* name;
        std::string body;
        std::vector<size_t> frames; // lengths of the frames read
        size_t end;                 // where reading stops
    };
    const std::string abc = std::string("\x03\x00", 2) + "abc";
    const Case cases[] = {
        { "empty", "", {}, 0 },
        { "half a length", std::string("\x03", 1), {}, 0 },
        { "length only", std::string("\x03\x00", 2), {}, 0 },
        { "one frame", abc, { 3 }, 5 },
        { "an empty frame", std::string("\x00\x00", 2) + abc, { 0, 3 }, 7 },
        { "the last frame cut", abc + std::string("\x04\x00", 2) + "xyz", { 3 }, 5 },
        { "a length past the end", std::string("\xff\xff", 2) + "abc", {}, 0 },
        { "a length above 255", std::string("\x00\x01", 2) + std::string(256, 'q') + abc, { 256, 3 }, 263 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* body = reinterpret_cast<const uint8_t*>(c.body.data());
        size_t position = 0;
        std::vector<size_t> read;
        VoiceFrame frame;
        while (ReadVoiceFrame(body, c.body.size(), position, frame)) {
            EXPECT_EQ(frame.bits, body + position - frame.length);
            read.push_back(frame.length);
        }
        EXPECT_EQ(read, c.frames);
        EXPECT_EQ(position, c.end);
    }
}

TEST(VoiceClipFormat, ABlockIsEncodedIntoWholeFramesThatFitAndNoMore)
{
    auto speech = ReadWavSamples(kVoiceWav);
    ASSERT_TRUE(speech);
    // The first frames' sizes with all the room they need.
    std::vector<size_t> sizes;
    {
        SpeexVoiceEncoder encoder;
        uint8_t out[2048];
        uint32_t length = sizeof out;
        encoder.EncodeBlock(speech->data(), 1280, out, length);
        std::string body(reinterpret_cast<const char*>(out), length);
        size_t position = 0;
        VoiceFrame frame;
        while (ReadVoiceFrame(out, length, position, frame))
            sizes.push_back(frame.length);
        ASSERT_EQ(position, length);
    }
    ASSERT_EQ(sizes.size(), 2u) << "a block of two frames";
    ASSERT_GT(sizes[0], 0u);

    struct Case {
        const char* name;
        size_t bytes;    // of samples, exactly what the encoder is given
        size_t capacity; // room for the frames
        size_t frames;
    };
    const Case cases[] = {
        { "a full block", 1280, 2048, 2 },
        { "an odd last byte", 1281, 2048, 2 },
        { "one byte: no sample", 1, 2048, 0 },
        { "a short frame, padded", 200, 2048, 1 },
        { "a frame and a half", 960, 2048, 2 },
        { "a frame and an odd byte", 641, 2048, 1 },
        { "no room", 1280, 0, 0 },
        { "room for a length only", 1280, 2, 0 },
        { "room for the first frame but one byte", 1280, sizes[0] + 1, 0 },
        { "room for the first frame only", 1280, sizes[0] + 2 + sizes[1] + 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpeexVoiceEncoder encoder;
        // Exactly the samples given, so reading past them is caught.
        std::vector<char> samples(c.bytes);
        std::memcpy(samples.data(), speech->data(), c.bytes);
        std::vector<uint8_t> out(c.capacity + 16, 0xAB);
        uint32_t length = static_cast<uint32_t>(c.capacity);
        encoder.EncodeBlock(reinterpret_cast<const int16_t*>(samples.data()), c.bytes, out.data(), length);
        EXPECT_LE(length, c.capacity);
        for (size_t i = c.capacity; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xAB) << "written past the room at " << i;
        std::string body(reinterpret_cast<const char*>(out.data()), length);
        EXPECT_EQ(CountFrames(body), c.frames);
    }
}

TEST(VoiceClipFormat, AClipDecodesToTheSpeechItWasMadeFrom)
{
    auto speech = ReadWavSamples(kVoiceWav);
    ASSERT_TRUE(speech);
    std::string body = EncodeClip(1.0);
    ASSERT_EQ(CountFrames(body), 50u) << "20 ms frames";
    SpeexVoiceDecoder decoder;
    std::vector<int16_t> decoded;
    size_t position = 0;
    VoiceFrame frame;
    std::vector<int16_t> samples(static_cast<size_t>(decoder.FrameSize()));
    while (ReadVoiceFrame(reinterpret_cast<const uint8_t*>(body.data()), body.size(), position, frame)) {
        EXPECT_TRUE(decoder.DecodeFrame(frame.bits, frame.length, samples.data()));
        decoded.insert(decoded.end(), samples.begin(), samples.end());
    }
    ASSERT_EQ(decoded.size(), 16000u);
    EXPECT_LT(body.size(), 16000u * 2 / 8) << "compressed well below a tenth";
    // Speech is heard about as loud as it was said; silence stays silent.
    EXPECT_GT(Rms(decoded.data(), decoded.size()), Rms(speech->data(), 16000) * 0.3);
    EXPECT_LT(Rms(decoded.data(), decoded.size()), Rms(speech->data(), 16000) * 2.0);
    SpeexVoiceEncoder encoder;
    SpeexVoiceDecoder silenceDecoder;
    std::vector<int16_t> quiet(640, 0);
    for (int block = 0; block < 25; ++block) {
        uint8_t out[2048];
        uint32_t length = sizeof out;
        encoder.EncodeBlock(quiet.data(), 1280, out, length);
        size_t at = 0;
        while (ReadVoiceFrame(out, length, at, frame)) {
            silenceDecoder.DecodeFrame(frame.bits, frame.length, samples.data());
            EXPECT_LT(Rms(samples.data(), samples.size()), 50.0) << block;
        }
    }
    // Bits that are not a frame give silence, not noise.
    const uint8_t junk[] = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
    std::fill(samples.begin(), samples.end(), int16_t { 1 });
    if (!decoder.DecodeFrame(junk, sizeof junk, samples.data())) {
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; }));
    }
}

// A chat window as the button sees it: its parent, which takes the clip handed to it.
class ChatStandIn : public Window {
public:
    ChatStandIn()
        : Window(GetControlWindowClass().Name(), u"chat", WS_POPUP | WS_VISIBLE, 0, 0, 240, 300, nullptr, nullptr)
    {
        button = std::make_unique<PushToTalkButton>(hwnd());
        MoveWindow(button->hwnd(), 0, 200, 240, 100, TRUE);
        ShowWindow(button->hwnd(), SW_SHOW);
    }
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == ChatWindow::kMessageHandOff) {
            handed.emplace_back(QV_DuplicateMessageHandle(reinterpret_cast<MessageHandle>(lParam)));
            return 0;
        }
        return Window::WindowProc(window, message, wParam, lParam);
    }
    POINT ButtonCentre() const
    {
        RECT r {};
        GetWindowRect(button->hwnd(), &r);
        return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    }

    std::unique_ptr<PushToTalkButton> button;
    std::vector<OwnedMessage> handed;
};

class PushToTalk : public VoiceDevice {
protected:
    PushToTalk()
    {
        GetNewMessageNotifier();
        chat = std::make_unique<ChatStandIn>();
        PlatformTest_RunUntilIdle();
    }
    ~PushToTalk() override
    {
        testdevice::SaveScreenshotOnFailure("push-to-talk-");
        chat.reset();
    }
    MessageHandle Clip(size_t i = 0) const { return chat->handed.at(i).Get(); }
    static bool Complete(MessageHandle message)
    {
        MessageData record {};
        record.size = sizeof record;
        QV_GetMessageData(message, &record);
        return record.complete != 0;
    }

    std::unique_ptr<ChatStandIn> chat;
};

TEST_F(PushToTalk, HoldingTheButtonSendsTheClipAsItGrowsAndCompletesItOnRelease)
{
    POINT centre = chat->ButtonCentre();
    PlatformTest_StylusDown(centre.x, centre.y);
    PlatformTest_RunUntilIdle();
    ASSERT_EQ(chat->handed.size(), 1u) << "handed over at once, empty";
    EXPECT_TRUE(chat->button->IsRecording());
    EXPECT_EQ(Body(Clip()), "");
    EXPECT_FALSE(Complete(Clip()));
    EXPECT_FALSE(AudioFree()) << "the recording holds the audio";

    ASSERT_TRUE(PassTimeUntil([&] { return CountFrames(Body(Clip())) >= 10; }));
    EXPECT_FALSE(Complete(Clip())) << "still growing";
    EXPECT_EQ(CountFrames(Body(Clip())) % 2, 0u) << "two frames a block";
    ASSERT_TRUE(PassTimeUntil([&] { return CountFrames(Body(Clip())) >= 50; }));

    PlatformTest_StylusUp(centre.x, centre.y);
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(chat->button->IsRecording());
    EXPECT_TRUE(Complete(Clip()));
    EXPECT_TRUE(AudioFree());
    const std::string body = Body(Clip());
    const size_t frames = CountFrames(body);
    EXPECT_GE(frames, 50u);
    EXPECT_EQ(Texts("wavein").back(), "close #1");
    PassTime(200);
    EXPECT_EQ(Body(Clip()), body) << "nothing is appended after the release";
    EXPECT_EQ(chat->handed.size(), 1u);

    // What was said is what the clip holds, from its first sample.
    auto speech = ReadWavSamples(kVoiceWav);
    SpeexVoiceDecoder decoder;
    std::vector<int16_t> decoded;
    std::vector<int16_t> samples(320);
    size_t position = 0;
    VoiceFrame frame;
    while (ReadVoiceFrame(reinterpret_cast<const uint8_t*>(body.data()), body.size(), position, frame)) {
        decoder.DecodeFrame(frame.bits, frame.length, samples.data());
        decoded.insert(decoded.end(), samples.begin(), samples.end());
    }
    ASSERT_GE(decoded.size(), 16000u);
    EXPECT_GT(Rms(decoded.data(), 16000), Rms(speech->data(), 16000) * 0.3);
}

TEST_F(PushToTalk, KeysStartAndStopOnceAndAnAutoRepeatedKeyDownIsIgnored)
{
    for (UINT key : { UINT(VK_RETURN), UINT(VK_SPACE), UINT('0') }) {
        SCOPED_TRACE(key);
        SetFocus(chat->button->hwnd());
        size_t before = chat->handed.size();
        PlatformTest_KeyDown(key);
        PlatformTest_RunUntilIdle();
        ASSERT_EQ(chat->handed.size(), before + 1);
        ASSERT_TRUE(PassTimeUntil([&] { return CountFrames(Body(Clip(before))) >= 4; }));
        PlatformTest_KeyDown(key); // held: the keypad repeats it
        PlatformTest_RunUntilIdle();
        EXPECT_EQ(chat->handed.size(), before + 1);
        EXPECT_TRUE(chat->button->IsRecording());
        PlatformTest_KeyUp(key);
        PlatformTest_RunUntilIdle();
        EXPECT_TRUE(Complete(Clip(before)));
        EXPECT_TRUE(AudioFree());
    }
}

TEST_F(PushToTalk, APressWhileTheAudioIsTakenBeepsAndSendsNothing)
{
    struct Case {
        const char* name;
        std::function<void()> take;
        std::function<void()> give;
    };
    const Case cases[] = {
        { "a clip plays",
          [] { GetNewMessageNotifier()->QueueVoiceMessage(OwnedMessage(ReceivedClip(EncodeClip(2.0))).Get()); },
          [] { DeleteComponent(Components().voicePlayer); } },
        { "the microphone cannot be opened", [] { platform::simulator::Set("wavein.open", "fails"); },
          [] { platform::simulator::Set("wavein.open", ""); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.take();
        size_t beeps = Count("sound", "beep 0xFFFFFFFF");
        chat->button->StartRecording();
        EXPECT_EQ(Count("sound", "beep 0xFFFFFFFF"), beeps + 1);
        EXPECT_FALSE(chat->button->IsRecording());
        chat->button->StopRecording();
        EXPECT_TRUE(chat->handed.empty()) << "no message";
        c.give();
        EXPECT_TRUE(AudioFree()) << "nothing keeps the audio";
    }
    EXPECT_EQ(Texts("wavein"), std::vector<std::string> { "open refused" });
}

TEST_F(PushToTalk, BlocksOfAStoppedRecordingNeverReachTheNextOne)
{
    chat->button->StartRecording();
    ASSERT_EQ(chat->handed.size(), 1u);
    // Blocks are recorded, reported and left waiting in the queue, as on a busy UI thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Count("wavein", "data ") < 4 && std::chrono::steady_clock::now() < deadline) {
        platform::simulator::AdvanceClock(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(Count("wavein", "data "), 4u);
    // A quick second press: released and pressed again before those reports are handled.
    chat->button->StopRecording();
    chat->button->StartRecording();
    ASSERT_EQ(chat->handed.size(), 2u);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Body(Clip(0)), "") << "the first clip's blocks were still waiting when it ended";
    EXPECT_EQ(Body(Clip(1)), "") << "no block of the first recording in the second clip";
    ASSERT_TRUE(PassTimeUntil([&] { return CountFrames(Body(Clip(1))) >= 4; }));
    chat->button->StopRecording();
    EXPECT_TRUE(Complete(Clip(1)));
    EXPECT_TRUE(AudioFree());
}

TEST_F(PushToTalk, ClosingTheChatWhileHoldingCompletesTheClipAndFreesTheAudio)
{
    chat->button->StartRecording();
    ASSERT_TRUE(PassTimeUntil([&] { return CountFrames(Body(Clip())) >= 4; }));
    DestroyWindow(chat->hwnd());
    EXPECT_TRUE(Complete(Clip()));
    EXPECT_FALSE(chat->button->IsRecording());
    EXPECT_TRUE(AudioFree());
    EXPECT_EQ(Texts("wavein").back(), "close #1");
}

TEST_F(PushToTalk, AClipThatArrivesDuringARecordingPlaysAfterIt)
{
    chat->button->StartRecording();
    GetNewMessageNotifier()->QueueVoiceMessage(OwnedMessage(ReceivedClip(EncodeClip(0.2))).Get());
    ASSERT_TRUE(PassTimeUntil([&] { return CountFrames(Body(Clip())) >= 4; }));
    EXPECT_EQ(Components().voicePlayer, nullptr);
    EXPECT_TRUE(Texts("waveout").empty()) << "nothing plays while recording";
    chat->button->StopRecording();
    EXPECT_NE(Components().voicePlayer, nullptr);
    ASSERT_TRUE(PassTimeUntil([] { return Components().voicePlayer == nullptr; }));
    auto played = ReadWavSamples(platform::simulator::WaveOutputCapture(1));
    ASSERT_TRUE(played);
    EXPECT_EQ(played->size(), 10u * 320);
    EXPECT_TRUE(AudioFree());
}

class VoicePlayback : public VoiceDevice {
protected:
    VoicePlayback() { GetNewMessageNotifier(); }
    void Queue(const std::string& body) { GetNewMessageNotifier()->QueueVoiceMessage(OwnedMessage(ReceivedClip(body)).Get()); }
    bool PlayedOut()
    {
        return PassTimeUntil([] { return Components().voicePlayer == nullptr; });
    }
};

TEST_F(VoicePlayback, QueuedClipsPlayBackToBackAFrameAtATime)
{
    const std::string clips[] = { EncodeClip(0.4), EncodeClip(0.6), EncodeClip(0.2) };
    for (const auto& clip : clips)
        Queue(clip);
    EXPECT_NE(Components().voicePlayer, nullptr);
    EXPECT_FALSE(AudioFree()) << "the player holds the audio";
    ASSERT_TRUE(PlayedOut());
    EXPECT_TRUE(AudioFree());
    EXPECT_TRUE(Components().newMessageNotifier->VoiceQueue().empty());
    auto played = ReadWavSamples(platform::simulator::WaveOutputCapture(1));
    ASSERT_TRUE(played);
    EXPECT_EQ(played->size(), (20u + 30u + 10u) * 320) << "a decoded frame per frame of the clips";
    EXPECT_EQ(Count("waveout", "open"), 1u) << "one output for the three";
    EXPECT_EQ(Count("waveout", "gap"), 0u) << "no gap between clips";
    // The clip's speech is heard.
    auto speech = ReadWavSamples(kVoiceWav);
    EXPECT_GT(Rms(played->data(), 6400), Rms(speech->data(), 6400) * 0.3);
    // The speaker was powered while it played and released after.
    EXPECT_EQ(Count("power", "set WAV1: D0"), 1u);
    EXPECT_EQ(Count("power", "release WAV1:"), 1u);
    EXPECT_EQ(Count("power", "release SPK1:"), 1u);
}

TEST_F(VoicePlayback, AClipPlaysOnlyItsWholeFramesAndTheAudioIsFreeRightAfter)
{
    const std::string whole = EncodeClip(0.2);
    struct Case {
        const char* name;
        std::string body;
        size_t frames;
    };
    const Case cases[] = {
        { "no complete frame", std::string("\x09\x00", 2) + "abc", 0 },
        { "half a length", std::string("\x09", 1), 0 },
        { "the last frame cut", whole.substr(0, whole.size() - 1), 9 },
        { "whole", whole, 10 },
    };
    unsigned opens = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Queue(c.body);
        ++opens;
        if (c.frames == 0) {
            EXPECT_EQ(Components().voicePlayer, nullptr) << "released at once, without sound";
            EXPECT_TRUE(AudioFree());
        }
        ASSERT_TRUE(PlayedOut());
        EXPECT_TRUE(AudioFree());
        auto played = ReadWavSamples(platform::simulator::WaveOutputCapture(opens));
        ASSERT_TRUE(played);
        EXPECT_EQ(played->size(), c.frames * 320);
    }
    EXPECT_TRUE(Components().newMessageNotifier->VoiceQueue().empty());
}

TEST_F(VoicePlayback, AnOutputThatCannotOpenEndsThePlayerAtOnceAndKeepsTheClip)
{
    platform::simulator::Set("waveout.open", "fails");
    Queue(EncodeClip(0.2));
    EXPECT_EQ(Components().voicePlayer, nullptr);
    EXPECT_TRUE(AudioFree()) << "the audio lock is not held by a player that never plays";
    EXPECT_EQ(Components().newMessageNotifier->VoiceQueue().size(), 1u) << "kept for the next try";
    EXPECT_EQ(Count("power", "release WAV1:"), 1u);
    // Once the output opens, the next clip plays both.
    platform::simulator::Set("waveout.open", "");
    Queue(EncodeClip(0.2));
    ASSERT_TRUE(PlayedOut());
    auto played = ReadWavSamples(platform::simulator::WaveOutputCapture(1));
    ASSERT_TRUE(played);
    EXPECT_EQ(played->size(), 20u * 320);
    EXPECT_TRUE(AudioFree());
}

}
