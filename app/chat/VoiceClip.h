// The push-to-talk clip ("audio/x-speex"): frames back to back, each a 16-bit little-endian
// length and the bits of one 20 ms Speex wideband frame, so a clip can be sent while it is
// recorded and played while it arrives. The encoder and decoder here know nothing of devices.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <speex/speex_bits.h>

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr const char* kVoiceContentType = "audio/x-speex";

// 16 kHz mono 16-bit PCM: what is recorded and what is played.
WAVEFORMATEX VoiceWaveFormat();

// The frame of a clip body at `position`; advances past it. False when no whole frame begins
// there: the clip ends (or has not arrived further yet).
struct VoiceFrame {
    const uint8_t* bits { nullptr };
    size_t length { 0 };
};
bool ReadVoiceFrame(const uint8_t* body, size_t bodyLength, size_t& position, VoiceFrame& frame);

// Speex wideband, VBR quality 1 with discontinuous transmission.
class SpeexVoiceEncoder {
public:
    SpeexVoiceEncoder();
    ~SpeexVoiceEncoder();
    SpeexVoiceEncoder(const SpeexVoiceEncoder&) = delete;
    SpeexVoiceEncoder& operator=(const SpeexVoiceEncoder&) = delete;

    // Samples per frame.
    int FrameSize() const { return m_frameSize; }
    // Encodes the 16-bit samples of `bytes` into length-prefixed frames in `out`: `length` is the
    // room on entry and what was written on return. A short last frame is padded with silence, an
    // odd last byte is no sample, and a frame that does not fit whole is left out.
    void EncodeBlock(const int16_t* samples, size_t bytes, uint8_t* out, uint32_t& length);

private:
    void* m_encoder { nullptr };
    SpeexBits m_bits {};
    int m_frameSize { 320 };
    std::vector<int16_t> m_frame;
};

// Speex wideband with perceptual enhancement.
class SpeexVoiceDecoder {
public:
    SpeexVoiceDecoder();
    ~SpeexVoiceDecoder();
    SpeexVoiceDecoder(const SpeexVoiceDecoder&) = delete;
    SpeexVoiceDecoder& operator=(const SpeexVoiceDecoder&) = delete;

    int FrameSize() const { return m_frameSize; }
    // Decodes one frame's bits into FrameSize() samples; bits that do not decode give silence
    // and false.
    bool DecodeFrame(const uint8_t* bits, size_t length, int16_t* out);

private:
    void* m_decoder { nullptr };
    SpeexBits m_bits {};
    int m_frameSize { 320 };
};
