// Recording from the phone's microphone: the wave input reports each filled block to a window
// (MM_WIM_DATA, wParam the input's handle, lParam the header); the window encodes it and hands the
// buffer back. Ten buffers of two frames are queued, so 400 ms of speech survive a busy UI thread.
#pragma once

#include "VoiceClip.h"

#include <windows.h>
#include <mmsystem.h>

#include <deque>
#include <memory>
#include <vector>

class WaveRecorder {
public:
    virtual ~WaveRecorder();
    WaveRecorder(const WaveRecorder&) = delete;
    WaveRecorder& operator=(const WaveRecorder&) = delete;

    // Encodes a recorded block (`length`: the room on entry, what was written on return).
    virtual void EncodeBlock(const int16_t* samples, size_t bytes, uint8_t* out, uint32_t& length);
    // Adds buffers until ten are queued; false when none could be.
    virtual bool QueueBuffers();
    // Gives a returned buffer to the device again, at the back of the queue.
    virtual void RequeueBuffer(WAVEHDR* header);

    // Whether a block the input reported is one of this recorder's: its own input and a buffer
    // it still holds. A block of a recorder that was stopped may arrive after a new one started.
    bool OwnsBlock(HWAVEIN input, const WAVEHDR* header) const;
    // Stops recording and frees every buffer; what they held is not reported.
    void Stop();
    size_t QueuedBuffers() const { return m_buffers.size(); }

protected:
    WaveRecorder(DWORD bufferSize);
    // Opens the input reporting to `window` and starts recording; false when the device refused.
    bool Open(HWND window);

private:
    struct Buffer {
        WAVEHDR header {};
        std::vector<char> data;
    };

    WAVEFORMATEX m_format { VoiceWaveFormat() };
    DWORD m_bufferSize { 0 };
    HWAVEIN m_waveIn { nullptr };
    std::deque<std::unique_ptr<Buffer>> m_buffers;
};

class VoiceRecorder : public WaveRecorder {
public:
    // A recorder that records for `window`, or null when the microphone could not be opened.
    static std::unique_ptr<VoiceRecorder> Start(HWND window);

    void EncodeBlock(const int16_t* samples, size_t bytes, uint8_t* out, uint32_t& length) override;

private:
    explicit VoiceRecorder(std::unique_ptr<SpeexVoiceEncoder> encoder);

    std::unique_ptr<SpeexVoiceEncoder> m_encoder;
};
