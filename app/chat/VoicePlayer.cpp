#include "VoicePlayer.h"

#include "NewMessageNotifier.h"

#include <toolkit/ControlWindowClass.h>

#include <api/Api.h>

#include <pm.h>

#include <algorithm>
#include <new>

namespace {

constexpr size_t kQueuedBlocks = 10;

}

WaveOutput::WaveOutput()
{
    m_audioPower = SetPowerRequirement(u"WAV1:", D0, POWER_NAME | POWER_FORCE, nullptr, 0);
    m_speakerPower = SetPowerRequirement(u"SPK1:", D0, POWER_NAME | POWER_FORCE, nullptr, 0);
}

WaveOutput::~WaveOutput()
{
    if (m_waveOut)
        waveOutClose(m_waveOut);
    if (m_audioPower)
        ReleasePowerRequirement(m_audioPower);
    if (m_speakerPower)
        ReleasePowerRequirement(m_speakerPower);
}

bool WaveOutput::Open(HWND window)
{
    if (waveOutOpen(&m_waveOut, WAVE_MAPPER, &m_format, reinterpret_cast<DWORD_PTR>(window), 0, CALLBACK_WINDOW)
        != MMSYSERR_NOERROR) {
        m_waveOut = nullptr;
        return false;
    }
    return true;
}

VoicePlayer::VoicePlayer()
    : SingleInstance(Components().voicePlayer)
{
    QV_AudioLock();
}

VoicePlayer::~VoicePlayer()
{
    if (m_waveOut && !m_queued.empty()) {
        // Every buffer comes back at once; their late MM_WOM_DONE find no player.
        waveOutReset(m_waveOut);
        for (auto& block : m_queued)
            waveOutUnprepareHeader(m_waveOut, &block->header, sizeof(WAVEHDR));
        m_queued.clear();
    }
    QV_AudioUnlock();
}

VoicePlayer* VoicePlayer::Instance()
{
    if (VoicePlayer* playing = Components().voicePlayer)
        return playing;
    VoicePlayerWindow* window = GetVoicePlayerWindow();
    if (!window)
        return nullptr;
    auto* player = new (std::nothrow) VoicePlayer();
    if (!player)
        return nullptr;
    Components().voicePlayer = player;
    // An output that cannot open would never report a finished buffer: the player ends now.
    if (!player->Open(window->hwnd()) || !player->FeedBlocks()) {
        delete player;
        return nullptr;
    }
    return player;
}

bool VoicePlayer::WriteFrame(const VoiceFrame& frame)
{
    auto block = std::make_unique<Block>();
    block->samples.resize(static_cast<size_t>(m_decoder.FrameSize()));
    m_decoder.DecodeFrame(frame.bits, frame.length, block->samples.data());
    block->header.lpData = reinterpret_cast<LPSTR>(block->samples.data());
    block->header.dwBufferLength = static_cast<DWORD>(block->samples.size() * sizeof(int16_t));
    if (waveOutPrepareHeader(m_waveOut, &block->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
        return false;
    if (waveOutWrite(m_waveOut, &block->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        // Never reported back: dropped here rather than waited for.
        waveOutUnprepareHeader(m_waveOut, &block->header, sizeof(WAVEHDR));
        return false;
    }
    m_queued.push_back(std::move(block));
    return true;
}

bool VoicePlayer::FeedBlocks()
{
    NewMessageNotifier* notifier = Components().newMessageNotifier;
    if (!notifier)
        return !m_queued.empty();
    std::deque<OwnedMessage>& clips = notifier->VoiceQueue();
    while (!clips.empty() && m_queued.size() < kQueuedBlocks) {
        MessageHandle clip = clips.front().Get();
        MessageData record = MessageDataOf(clip);
        const auto* body = static_cast<const uint8_t*>(record.body);
        size_t length = record.bodyLength > 0 ? static_cast<size_t>(record.bodyLength) : 0;
        VoiceFrame frame;
        bool done = true;
        if (ReadVoiceFrame(body, length, m_readPosition, frame)) {
            WriteFrame(frame);
            done = m_readPosition >= length;
        }
        if (done) {
            clips.pop_front();
            m_readPosition = 0;
        }
    }
    return !m_queued.empty();
}

void VoicePlayer::OnBufferDone(HWAVEOUT output, WAVEHDR* header)
{
    VoicePlayer* player = Components().voicePlayer;
    if (!player || output != player->m_waveOut || player->m_queued.empty())
        return;
    auto& queued = player->m_queued;
    auto it = std::find_if(queued.begin(), queued.end(), [header](const auto& b) { return &b->header == header; });
    if (it == queued.end())
        return;
    waveOutUnprepareHeader(output, header, sizeof(WAVEHDR));
    queued.erase(it);
    if (!player->FeedBlocks())
        delete player;
}

VoicePlayerWindow::VoicePlayerWindow()
    : Window(GetControlWindowClass().Name(), u"", 0, 0, 0, 0, 0, nullptr, GetModuleHandleW(nullptr))
    , SingleInstance(Components().voicePlayerWindow)
{
}

LRESULT VoicePlayerWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MM_WOM_DONE) {
        VoicePlayer::OnBufferDone(reinterpret_cast<HWAVEOUT>(wParam), reinterpret_cast<WAVEHDR*>(lParam));
        return 0;
    }
    return Window::WindowProc(window, message, wParam, lParam);
}

VoicePlayerWindow* GetVoicePlayerWindow()
{
    return MakeOnce(Components().voicePlayerWindow);
}
