// The chat's voice input: held down (stylus or Enter, Space, Select, "0") it records, and the
// clip goes out as it grows: handed to the chat window empty at once, then appended block by
// block, and completed when the button is let go, so the receiver can listen while the user talks.
#pragma once

#include "ChatButton.h"
#include "VoiceRecorder.h"

#include <api/OwnedHandle.h>
#include <toolkit/Window.h>
#include <api/Types.h>

#include <cstdint>
#include <memory>

class PushToTalkButton : public ChatButton {
public:
    // A child of the chat window, which receives the clip (ChatWindow::kMessageHandOff).
    explicit PushToTalkButton(HWND chatWindow);
    ~PushToTalkButton() override;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    bool IsRecording() const { return m_recorder != nullptr; }
    // Starts a clip when the audio is free; a beep and no clip when it is not.
    void StartRecording();
    // Completes the clip with what was appended, then plays clips that came meanwhile.
    void StopRecording();

protected:
    void OnStylusPress() override { StartRecording(); }

    LRESULT OnDestroy(HWND window) override;
    LRESULT OnEraseBackground(HWND window, HDC dc) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnLButtonUp(HWND window, int x, int y, UINT keys) override;
    LRESULT OnPaint(HWND window) override;

private:
    static constexpr uint32_t kFrameBufferSize = 2048;

    void OnBlockRecorded(HWAVEIN input, WAVEHDR* header);

    uint8_t m_frameBuffer[kFrameBufferSize] {};
    std::unique_ptr<VoiceRecorder> m_recorder;
    OwnedMessage m_message;
};
