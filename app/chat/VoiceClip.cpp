#include "VoiceClip.h"

#include <speex/speex.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kLengthBytes = 2;

}

WAVEFORMATEX VoiceWaveFormat()
{
    WAVEFORMATEX format {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 16000;
    format.nAvgBytesPerSec = 32000;
    format.nBlockAlign = 2;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    return format;
}

bool ReadVoiceFrame(const uint8_t* body, size_t bodyLength, size_t& position, VoiceFrame& frame)
{
    if (!body || position > bodyLength || bodyLength - position < kLengthBytes)
        return false;
    size_t length = static_cast<size_t>(body[position]) | static_cast<size_t>(body[position + 1]) << 8;
    if (bodyLength - position - kLengthBytes < length)
        return false;
    frame.bits = body + position + kLengthBytes;
    frame.length = length;
    position += kLengthBytes + length;
    return true;
}

SpeexVoiceEncoder::SpeexVoiceEncoder()
{
    m_encoder = speex_encoder_init(speex_lib_get_mode(SPEEX_MODEID_WB));
    spx_int32_t on = 1;
    float quality = 1.0f;
    speex_encoder_ctl(m_encoder, SPEEX_SET_VBR, &on);
    speex_encoder_ctl(m_encoder, SPEEX_SET_DTX, &on);
    speex_encoder_ctl(m_encoder, SPEEX_SET_VBR_QUALITY, &quality);
    speex_encoder_ctl(m_encoder, SPEEX_GET_FRAME_SIZE, &m_frameSize);
    speex_bits_init(&m_bits);
    m_frame.resize(static_cast<size_t>(m_frameSize));
}

SpeexVoiceEncoder::~SpeexVoiceEncoder()
{
    speex_bits_destroy(&m_bits);
    speex_encoder_destroy(m_encoder);
}

void SpeexVoiceEncoder::EncodeBlock(const int16_t* samples, size_t bytes, uint8_t* out, uint32_t& length)
{
    const size_t capacity = length;
    size_t written = 0;
    size_t left = bytes / sizeof(int16_t);
    while (left > 0) {
        size_t n = std::min(left, m_frame.size());
        // Speex always reads a whole frame: a short one is padded, never read past the samples.
        std::copy_n(samples, n, m_frame.begin());
        std::fill(m_frame.begin() + static_cast<std::ptrdiff_t>(n), m_frame.end(), int16_t { 0 });
        speex_bits_reset(&m_bits);
        speex_encode_int(m_encoder, m_frame.data(), &m_bits);
        size_t room = capacity - written;
        if (room < kLengthBytes || static_cast<size_t>(speex_bits_nbytes(&m_bits)) > room - kLengthBytes)
            break; // a cut frame would not decode: leave it out
        int count = speex_bits_write(&m_bits, reinterpret_cast<char*>(out + written + kLengthBytes),
                                     static_cast<int>(room - kLengthBytes));
        out[written] = static_cast<uint8_t>(count & 0xFF);
        out[written + 1] = static_cast<uint8_t>((count >> 8) & 0xFF);
        written += kLengthBytes + static_cast<size_t>(count);
        samples += n;
        left -= n;
    }
    length = static_cast<uint32_t>(written);
}

SpeexVoiceDecoder::SpeexVoiceDecoder()
{
    m_decoder = speex_decoder_init(speex_lib_get_mode(SPEEX_MODEID_WB));
    spx_int32_t on = 1;
    speex_decoder_ctl(m_decoder, SPEEX_SET_ENH, &on);
    speex_decoder_ctl(m_decoder, SPEEX_GET_FRAME_SIZE, &m_frameSize);
    speex_bits_init(&m_bits);
}

SpeexVoiceDecoder::~SpeexVoiceDecoder()
{
    speex_bits_destroy(&m_bits);
    speex_decoder_destroy(m_decoder);
}

bool SpeexVoiceDecoder::DecodeFrame(const uint8_t* bits, size_t length, int16_t* out)
{
    speex_bits_read_from(&m_bits, reinterpret_cast<const char*>(bits), static_cast<int>(length));
    if (speex_decode_int(m_decoder, &m_bits, out) != 0) {
        std::memset(out, 0, static_cast<size_t>(m_frameSize) * sizeof(int16_t));
        return false;
    }
    return true;
}
