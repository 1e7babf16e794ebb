#include "VoiceRecorder.h"

#include <algorithm>

namespace {

constexpr size_t kQueuedBuffers = 10;

}

WaveRecorder::WaveRecorder(DWORD bufferSize)
    : m_bufferSize(bufferSize)
{
}

WaveRecorder::~WaveRecorder()
{
    Stop();
    if (m_waveIn)
        waveInClose(m_waveIn);
}

bool WaveRecorder::Open(HWND window)
{
    if (waveInOpen(&m_waveIn, WAVE_MAPPER, &m_format, reinterpret_cast<DWORD_PTR>(window),
                   reinterpret_cast<DWORD_PTR>(this), CALLBACK_WINDOW)
        != MMSYSERR_NOERROR) {
        m_waveIn = nullptr;
        return false;
    }
    return QueueBuffers() && waveInStart(m_waveIn) == MMSYSERR_NOERROR;
}

void WaveRecorder::EncodeBlock(const int16_t*, size_t, uint8_t*, uint32_t& length)
{
    length = 0;
}

bool WaveRecorder::QueueBuffers()
{
    while (m_buffers.size() < kQueuedBuffers) {
        auto buffer = std::make_unique<Buffer>();
        buffer->data.assign(m_bufferSize, 0);
        buffer->header.lpData = buffer->data.data();
        buffer->header.dwBufferLength = m_bufferSize;
        if (waveInPrepareHeader(m_waveIn, &buffer->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
            break;
        if (waveInAddBuffer(m_waveIn, &buffer->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            waveInUnprepareHeader(m_waveIn, &buffer->header, sizeof(WAVEHDR));
            break;
        }
        m_buffers.push_back(std::move(buffer));
    }
    return !m_buffers.empty();
}

void WaveRecorder::RequeueBuffer(WAVEHDR* header)
{
    auto it = std::find_if(m_buffers.begin(), m_buffers.end(), [header](const auto& b) { return &b->header == header; });
    if (it == m_buffers.end())
        return;
    std::unique_ptr<Buffer> buffer = std::move(*it);
    m_buffers.erase(it);
    if (waveInAddBuffer(m_waveIn, &buffer->header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR) {
        m_buffers.push_back(std::move(buffer));
        return;
    }
    // A buffer the device would not take back is freed; the others go on recording.
    waveInUnprepareHeader(m_waveIn, &buffer->header, sizeof(WAVEHDR));
}

bool WaveRecorder::OwnsBlock(HWAVEIN input, const WAVEHDR* header) const
{
    return input == m_waveIn && m_waveIn
        && std::any_of(m_buffers.begin(), m_buffers.end(), [header](const auto& b) { return &b->header == header; });
}

void WaveRecorder::Stop()
{
    if (!m_waveIn)
        return;
    waveInReset(m_waveIn);
    while (!m_buffers.empty()) {
        waveInUnprepareHeader(m_waveIn, &m_buffers.front()->header, sizeof(WAVEHDR));
        m_buffers.pop_front();
    }
}

VoiceRecorder::VoiceRecorder(std::unique_ptr<SpeexVoiceEncoder> encoder)
    : WaveRecorder(static_cast<DWORD>(encoder->FrameSize()) * 4)
    , m_encoder(std::move(encoder))
{
}

std::unique_ptr<VoiceRecorder> VoiceRecorder::Start(HWND window)
{
    std::unique_ptr<VoiceRecorder> recorder(new VoiceRecorder(std::make_unique<SpeexVoiceEncoder>()));
    if (!recorder->Open(window))
        return nullptr;
    return recorder;
}

void VoiceRecorder::EncodeBlock(const int16_t* samples, size_t bytes, uint8_t* out, uint32_t& length)
{
    m_encoder->EncodeBlock(samples, bytes, out, length);
}
