// A voice clip through the whole program: the demo account's chat with the echo bot switched to
// voice, Enter held while the microphone reads the speech fixture, the clip sent through the real
// messaging plug-in to the development server, echoed back, and played by the new-message
// notifier into the captured speaker output, a decoded frame per frame of the clip.
#include "chat/ChatModule.h"
#include "chat/ChatWindow.h"
#include "chat/MessageItem.h"
#include "chat/MessageView.h"
#include "chat/NewMessageNotifier.h"
#include "chat/PushToTalkButton.h"
#include "chat/VoiceClip.h"
#include "chat/VoicePlayer.h"
#include "contacts/ContactItem.h"

#include "DemoProgramTest.h"
#include "ScreenSizes.h"
#include "VoiceDevice.h"

#include <platform/DeviceSimulator.h>
#include <platform_test.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

namespace {

class VoiceChat : public DemoProgramTest {
protected:
    VoiceChat() : DemoProgramTest("voice-chat-") { }

    // The program's modules, signed in as demo, with Echo Bot's chat open.
    void SignInAndOpenEchoBot()
    {
        GetMainWindow();
        OpenContactsTab();
        GetNewMessageNotifier();
        GetChatModule();
        SignInAsDemo();
        OpenEchoBot();
    }

    void OpenEchoBot()
    {
        ContactItem* bot = nullptr;
        ASSERT_TRUE(PumpUntil([&] {
            UpdateWindow(View().hwnd());
            for (auto& row : View().GetRows())
                if (auto* contact = dynamic_cast<ContactItem*>(row.Get()); contact && WideToUtf8(contact->DisplayName()) == "Echo Bot")
                    bot = contact;
            return bot != nullptr;
        }));
        QV_CallFunction("Messaging/Chat/Contact", bot->Contact());
        ASSERT_TRUE(PumpUntil([&] { return Chat() && GetForegroundWindow() == Chat()->hwnd(); }));
    }
    ChatWindow* Chat()
    {
        ChatModule* module = Components().chatModule;
        return module && module->Chats().size() == 1 ? module->Chats().begin()->second : nullptr;
    }
    std::vector<MessageItem*> AudioRows()
    {
        std::vector<MessageItem*> rows;
        for (auto& row : Chat()->View()->GetRows())
            if (auto* audio = dynamic_cast<AudioMessageItem*>(row.Get()))
                rows.push_back(audio);
        return rows;
    }
};

TEST_F(VoiceChat, AHeldClipIsSentEchoedAndPlayedFrameForFrame)
{
    FreshScreen screen(kScreenSizes[0]);
    platform::simulator::Set("microphone", voicetest::kVoiceWav);
    SignInAndOpenEchoBot();

    // Right from the empty text input: the voice mode, chosen on the mode bar; Down goes on to
    // the push-to-talk button.
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Chat()->TextInput(); }));
    PlatformTest_KeyPress(VK_RIGHT);
    PlatformTest_RunUntilIdle();
    ASSERT_EQ(Chat()->CurrentInputMode(), ChatWindow::kModeVoice);
    PlatformTest_KeyPress(VK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Chat()->PushToTalk()->hwnd(); }));
    ASSERT_TRUE(IsWindowVisible(Chat()->PushToTalk()->hwnd()));

    PlatformTest_KeyDown(VK_RETURN);
    PlatformTest_RunUntilIdle();
    ASSERT_TRUE(Chat()->PushToTalk()->IsRecording());
    ASSERT_EQ(AudioRows().size(), 1u) << "the clip is in the chat at once";
    MessageHandle sent = AudioRows()[0]->Message();
    // A second of speech, sent as it grows.
    ASSERT_TRUE(PumpUntil([&] { return voicetest::CountFrames(voicetest::Body(sent)) >= 50; }));
    UpdateWindow(Chat()->hwnd());
    UpdateWindow(Chat()->PushToTalk()->hwnd());
    std::filesystem::create_directories(YARVO_GALLERY_DIR);
    PlatformTest_SaveScreenshot((std::string(YARVO_GALLERY_DIR) + "/voice-recording-240x320.png").c_str());
    PlatformTest_KeyUp(VK_RETURN);
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(Chat()->PushToTalk()->IsRecording());
    const std::string clip = voicetest::Body(sent);
    const size_t frames = voicetest::CountFrames(clip);
    ASSERT_GE(frames, 50u);

    // The echo comes back whole and plays through the speaker, then the audio is free again.
    ASSERT_TRUE(PumpUntil([&] { return AudioRows().size() == 2; }, 60));
    EXPECT_EQ(voicetest::Body(AudioRows()[1]->Message()), clip);
    ASSERT_TRUE(PumpUntil([&] { return !platform::simulator::RecordTexts("waveout").empty()
                                       && Components().voicePlayer == nullptr; }, 60));
    auto played = voicetest::ReadWavSamples(platform::simulator::WaveOutputCapture(1));
    ASSERT_TRUE(played);
    EXPECT_EQ(played->size(), frames * 320);
    EXPECT_TRUE(voicetest::AudioFree());

    // Tapping "audio message" on the user's own row plays it again.
    AudioRows()[0]->Activate();
    ASSERT_TRUE(PumpUntil([&] { return Components().voicePlayer == nullptr
                                       && platform::simulator::RecordTexts("waveout").back() == "close #2"; }, 60));
    auto replayed = voicetest::ReadWavSamples(platform::simulator::WaveOutputCapture(2));
    ASSERT_TRUE(replayed);
    EXPECT_EQ(replayed->size(), frames * 320);
    UpdateWindow(Chat()->hwnd());
    UpdateWindow(Chat()->View()->hwnd());
    PlatformTest_SaveScreenshot((std::string(YARVO_GALLERY_DIR) + "/voice-echoed-240x320.png").c_str());
}

// Clips recorded while the server cuts the connection at random (seeded, printed; YARVO_DROP_SEED
// tries another): each ends sent and echoed once, or failed on the sender's side; no echo plays twice.
TEST_F(VoiceChat, ClipsThroughRandomCutsEndSentOrFailedAndNonePlaysTwice)
{
    std::mt19937 dice(voicetest::DropSeed(515151));
    platform::simulator::Set("microphone", voicetest::kVoiceWav);
    SignInAndOpenEchoBot();
    PushToTalkButton* button = Chat()->PushToTalk();

    constexpr int kClips = 6;
    int cuts = 0;
    for (int i = 0; i < kClips; ++i) {
        ASSERT_TRUE(PumpUntil([] { return QV_GetVariantLong(kVariantConnectionState) == 100 && voicetest::AudioFree(); }, 60));
        button->StartRecording();
        ASSERT_TRUE(button->IsRecording()) << i;
        MessageHandle clip = AudioRows().back()->Message();
        const size_t frames = 2 * std::uniform_int_distribution<size_t>(2, 12)(dice);
        const bool cut = std::uniform_int_distribution<int>(0, 2)(dice) != 0;
        const size_t cutAt = std::uniform_int_distribution<size_t>(0, frames)(dice);
        bool dropped = false;
        ASSERT_TRUE(PumpUntil([&] {
            if (cut && !dropped && voicetest::CountFrames(voicetest::Body(clip)) >= cutAt) {
                Control(R"({"cmd": "drop", "user": "demo"})");
                dropped = true;
                ++cuts;
            }
            return voicetest::CountFrames(voicetest::Body(clip)) >= frames;
        }, 60)) << i;
        button->StopRecording();
    }
    std::printf("voice drop: %d clips, %d cuts\n", kClips, cuts);

    // Every clip ends sent or failed; the echoes of the sent ones come back and play.
    auto own = [&] {
        std::vector<MessageItem*> mine;
        for (MessageItem* row : AudioRows())
            if (voicetest::Body(row->Message()).size() && row->NameText() != u"Echo Bot")
                mine.push_back(row);
        return mine;
    };
    auto settled = [&] {
        for (MessageItem* row : own()) {
            MessageData record {};
            record.size = sizeof record;
            QV_GetMessageData(row->Message(), &record);
            if (!record.failed && record.totalLength2 != record.bodyLength)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(PumpUntil(settled, 120));
    // Clips of the same length say the same words: bodies are counted, not told apart.
    std::map<std::string, int> sent, tried;
    for (MessageItem* row : own()) {
        MessageData record {};
        record.size = sizeof record;
        QV_GetMessageData(row->Message(), &record);
        const std::string body = voicetest::Body(row->Message());
        ++tried[body];
        if (!record.failed)
            ++sent[body];
    }
    auto echoes = [&] {
        std::map<std::string, int> echoed;
        for (MessageItem* row : AudioRows())
            if (row->NameText() == u"Echo Bot")
                ++echoed[voicetest::Body(row->Message())];
        return echoed;
    };
    ASSERT_TRUE(PumpUntil([&] {
        auto echoed = echoes();
        for (const auto& [body, count] : sent)
            if (echoed[body] < count)
                return false;
        return true;
    }, 60)) << "every sent clip is echoed";
    size_t echoedFrames = 0;
    for (const auto& [body, count] : echoes()) {
        EXPECT_LE(count, tried[body]) << "an echo more often than the clip was sent";
        echoedFrames += voicetest::CountFrames(body) * static_cast<size_t>(count);
    }
    ASSERT_TRUE(PumpUntil([] { return Components().voicePlayer == nullptr && voicetest::AudioFree(); }, 120));
    size_t played = 0;
    for (unsigned open = 1;; ++open) {
        auto samples = voicetest::ReadWavSamples(platform::simulator::WaveOutputCapture(open));
        if (!samples)
            break;
        played += samples->size();
    }
    EXPECT_EQ(played, echoedFrames * 320) << "each echo played once";
}

}
