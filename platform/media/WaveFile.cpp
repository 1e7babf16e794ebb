#include "media/WaveFile.h"

#include <samplerate.h>
#include <sndfile.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace platform::media {

namespace {

// libsndfile reads from memory through these.
struct Memory {
    const uint8_t* data;
    sf_count_t size;
    sf_count_t at;
};

sf_count_t memory_length(void* user) { return static_cast<Memory*>(user)->size; }

sf_count_t memory_seek(sf_count_t offset, int whence, void* user)
{
    auto& m = *static_cast<Memory*>(user);
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m.at + offset : m.size + offset;
    if (to < 0 || to > m.size)
        return -1;
    m.at = to;
    return m.at;
}

sf_count_t memory_read(void* out, sf_count_t count, void* user)
{
    auto& m = *static_cast<Memory*>(user);
    sf_count_t n = std::min(count, m.size - m.at);
    std::memcpy(out, m.data + m.at, static_cast<size_t>(n));
    m.at += n;
    return n;
}

sf_count_t memory_write(const void*, sf_count_t, void*) { return 0; }
sf_count_t memory_tell(void* user) { return static_cast<Memory*>(user)->at; }

std::optional<Sound> read_open(SNDFILE* file, const SF_INFO& info, std::string* error)
{
    auto fail = [&](const char* why) -> std::optional<Sound> {
        if (error)
            *error = why;
        sf_close(file);
        return std::nullopt;
    };
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV)
        return fail("not a RIFF WAVE file");
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
        break;
    default:
        return fail("not PCM");
    }
    if (info.channels < 1 || info.channels > 2 || info.samplerate < 1000 || info.samplerate > 192000)
        return fail("unplayable channels or rate");
    if (info.frames <= 0)
        return fail("no samples");
    Sound sound;
    sound.rate = info.samplerate;
    sound.channels = info.channels;
    // Never trust the declared length: read what is there.
    constexpr sf_count_t kLimit = 192000 * 60 * 10;
    std::vector<int16_t> block(4096 * static_cast<size_t>(info.channels));
    for (;;) {
        sf_count_t got = sf_readf_short(file, block.data(), 4096);
        if (got <= 0)
            break;
        sound.samples.insert(sound.samples.end(), block.begin(), block.begin() + got * info.channels);
        if (static_cast<sf_count_t>(sound.frames()) > kLimit)
            return fail("too long");
    }
    sf_close(file);
    if (sound.samples.empty()) {
        if (error)
            *error = "no samples";
        return std::nullopt;
    }
    return sound;
}

}

std::optional<Sound> ReadWave(const void* data, size_t size, std::string* error)
{
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(static_cast<const char*>(data) + 8, "WAVE", 4) != 0) {
        if (error)
            *error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    Memory memory { static_cast<const uint8_t*>(data), static_cast<sf_count_t>(size), 0 };
    SF_VIRTUAL_IO io { memory_length, memory_seek, memory_read, memory_write, memory_tell };
    SF_INFO info {};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!file) {
        if (error)
            *error = sf_strerror(nullptr);
        return std::nullopt;
    }
    return read_open(file, info, error);
}

std::optional<Sound> ReadWaveFile(const std::string& host_path, std::string* error)
{
    std::ifstream in(host_path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "no such file";
        return std::nullopt;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadWave(bytes.data(), bytes.size(), error);
}

std::vector<int16_t> ConvertSound(const Sound& sound, int rate, int channels)
{
    if (rate == sound.rate && channels == sound.channels)
        return sound.samples;
    size_t frames = sound.frames();
    std::vector<float> mixed(frames * static_cast<size_t>(channels));
    for (size_t f = 0; f < frames; ++f) {
        const int16_t* in = &sound.samples[f * sound.channels];
        float mono = sound.channels == 1 ? in[0] / 32768.0f : (in[0] + in[1]) / 65536.0f;
        for (int c = 0; c < channels; ++c)
            mixed[f * channels + c] = sound.channels == channels ? in[c] / 32768.0f : mono;
    }
    std::vector<float> resampled;
    if (rate == sound.rate) {
        resampled = std::move(mixed);
    } else {
        double ratio = static_cast<double>(rate) / sound.rate;
        resampled.resize(static_cast<size_t>(frames * ratio + 16) * channels);
        SRC_DATA job {};
        job.data_in = mixed.data();
        job.input_frames = static_cast<long>(frames);
        job.data_out = resampled.data();
        job.output_frames = static_cast<long>(resampled.size() / channels);
        job.src_ratio = ratio;
        if (src_simple(&job, SRC_SINC_MEDIUM_QUALITY, channels) != 0)
            return {};
        resampled.resize(static_cast<size_t>(job.output_frames_gen) * channels);
    }
    std::vector<int16_t> out(resampled.size());
    src_float_to_short_array(resampled.data(), out.data(), static_cast<int>(out.size()));
    return out;
}

WaveWriter::WaveWriter(const std::string& host_path, int rate, int channels)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    m_file = sf_open(host_path.c_str(), SFM_WRITE, &info);
}

WaveWriter::~WaveWriter()
{
    if (m_file)
        sf_close(static_cast<SNDFILE*>(m_file));
}

void WaveWriter::Write(const int16_t* samples, size_t frames)
{
    if (!m_file || frames == 0)
        return;
    sf_writef_short(static_cast<SNDFILE*>(m_file), samples, static_cast<sf_count_t>(frames));
    sf_write_sync(static_cast<SNDFILE*>(m_file)); // the header counts what is there now
}

}
