#include "PushToTalkButton.h"

#include "ChatWindow.h"
#include "NewMessageNotifier.h"
#include "VoicePlayer.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

namespace {

bool IsTalkKey(UINT key)
{
    return key == VK_RETURN || key == VK_SPACE || key == VK_SELECT || key == '0';
}

}

PushToTalkButton::PushToTalkButton(HWND chatWindow)
    : ChatButton(chatWindow)
{
}

PushToTalkButton::~PushToTalkButton()
{
    StopRecording();
}

void PushToTalkButton::StartRecording()
{
    if (m_recorder || m_message)
        return;
    if (!QV_AudioTryLock()) {
        MessageBeep(0xFFFFFFFF); // a clip plays or another recording runs
        return;
    }
    m_recorder = VoiceRecorder::Start(hwnd());
    if (!m_recorder) {
        // No microphone: nothing was recorded, so nothing is sent.
        QV_AudioUnlock();
        MessageBeep(0xFFFFFFFF);
        return;
    }
    Invalidate(true);

    MessageData record {};
    record.size = sizeof record;
    record.mask = kMessageMaskId | kMessageMaskContentType | kMessageMaskComplete;
    record.id = static_cast<int64_t>(static_cast<uint32_t>(QV_GetLUID()));
    record.contentType = kVoiceContentType;
    record.complete = 0;
    m_message.Reset(QV_CreateMessage(&record));
    if (!m_message) {
        m_recorder.reset();
        QV_AudioUnlock();
        Invalidate(true);
        return;
    }
    SendMessageW(GetParent(hwnd()), ChatWindow::kMessageHandOff, reinterpret_cast<WPARAM>(hwnd()),
                 reinterpret_cast<LPARAM>(m_message.Get()));
}

void PushToTalkButton::StopRecording()
{
    if (!m_recorder)
        return;
    // What the device still holds (the block being recorded and blocks not yet handled) is dropped.
    m_recorder->Stop();
    QV_ContinueMessage(m_message.Get(), nullptr, 0, 1);
    m_recorder.reset();
    m_message.Reset();
    QV_AudioUnlock();

    NewMessageNotifier* notifier = Components().newMessageNotifier;
    if (notifier && !notifier->VoiceQueue().empty() && QV_AudioTryLock()) {
        VoicePlayer::Instance();
        QV_AudioUnlock();
    }
    if (IsWindow(hwnd()))
        Invalidate(true);
}

void PushToTalkButton::OnBlockRecorded(HWAVEIN input, WAVEHDR* header)
{
    // A block of a stopped recorder can arrive after a quick second press started a new one.
    if (!m_recorder || !m_message || !m_recorder->OwnsBlock(input, header))
        return;
    if (header->dwBytesRecorded > 0) {
        uint32_t length = kFrameBufferSize;
        m_recorder->EncodeBlock(reinterpret_cast<const int16_t*>(header->lpData), header->dwBytesRecorded,
                                m_frameBuffer, length);
        if (length > 0)
            QV_ContinueMessage(m_message.Get(), m_frameBuffer, static_cast<int32_t>(length), 0);
    }
    m_recorder->RequeueBuffer(header);
}

LRESULT PushToTalkButton::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MM_WIM_DATA) {
        OnBlockRecorded(reinterpret_cast<HWAVEIN>(wParam), reinterpret_cast<WAVEHDR*>(lParam));
        return 0;
    }
    return ChatButton::WindowProc(window, message, wParam, lParam);
}

LRESULT PushToTalkButton::OnDestroy(HWND window)
{
    // Closing the chat (or a change of user) while the button is held still sends the clip.
    StopRecording();
    return ChatButton::OnDestroy(window);
}

LRESULT PushToTalkButton::OnEraseBackground(HWND, HDC)
{
    return 1;
}

LRESULT PushToTalkButton::OnKey(HWND, UINT key, BOOL down, SHORT, WORD keyDataHigh)
{
    if (IsTalkKey(key)) {
        if (down && !IsRepeat(keyDataHigh) && !m_message)
            StartRecording();
        else if (!down)
            StopRecording();
        return 0;
    }
    if (down && !IsRepeat(keyDataHigh) && !m_message)
        PassDirectionKey(key);
    return 0;
}

LRESULT PushToTalkButton::OnLButtonUp(HWND, int, int, UINT)
{
    ReleaseCapture();
    StopRecording();
    return 0;
}

LRESULT PushToTalkButton::OnPaint(HWND)
{
    const bool recording = IsRecording();
    PaintFace(Phrase(recording ? "release to send" : "push to talk"), recording);
    return 0;
}
