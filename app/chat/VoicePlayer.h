// Playing the clips of the new-message notifier's voice queue, one after another, a decoded frame
// per wave buffer. The player exists only while it plays and holds the audio lock for as long as
// it exists; the hidden player window receives the device's MM_WOM_DONE.
#pragma once

#include "VoiceClip.h"
#include "shell/ComponentTable.h"

#include <toolkit/Window.h>

#include <windows.h>
#include <mmsystem.h>

#include <deque>
#include <memory>
#include <vector>

class WaveOutput {
public:
    virtual ~WaveOutput();
    WaveOutput(const WaveOutput&) = delete;
    WaveOutput& operator=(const WaveOutput&) = delete;

    HWAVEOUT Handle() const { return m_waveOut; }

protected:
    WaveOutput();
    // Opens the output reporting to `window`; false when the device refused.
    bool Open(HWND window);

    WAVEFORMATEX m_format { VoiceWaveFormat() };
    HWAVEOUT m_waveOut { nullptr };

private:
    HANDLE m_audioPower { nullptr };
    HANDLE m_speakerPower { nullptr };
};

class SpeexOutput : public WaveOutput {
protected:
    SpeexVoiceDecoder m_decoder;
};

class VoicePlayer : public SpeexOutput, public SingleInstance<VoicePlayer> {
public:
    // The playing player, started on the notifier's voice queue when there is none; null when
    // nothing could be played (the player then ended at once and gave its audio lock back).
    static VoicePlayer* Instance();
    ~VoicePlayer() override;

    // A buffer the output finished with (MM_WOM_DONE); may end the player.
    static void OnBufferDone(HWAVEOUT output, WAVEHDR* header);

private:
    struct Block {
        WAVEHDR header {};
        std::vector<int16_t> samples;
    };

    VoicePlayer();
    // Decodes frames of the queue's clips into the output until ten are queued; whether any is.
    bool FeedBlocks();
    bool WriteFrame(const VoiceFrame& frame);

    std::deque<std::unique_ptr<Block>> m_queued;
    size_t m_readPosition { 0 };
};

class VoicePlayerWindow : public Window, public SingleInstance<VoicePlayerWindow> {
public:
    VoicePlayerWindow();
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The player window, made with the first player and kept for the program's life.
VoicePlayerWindow* GetVoicePlayerWindow();
