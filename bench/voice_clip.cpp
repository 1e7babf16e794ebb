// A minute of 16 kHz speech made into a push-to-talk clip block by block, as the recorder does,
// and the clip decoded frame by frame, as the player does; each beside Debian's speexenc and
// speexdec with the same settings (wideband, VBR quality 1, DTX; perceptual enhancement) on the
// same WAV, when they are installed. The ratios are printed after the run (goal: within 1.1x).
#include "chat/VoiceClip.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kSeconds = 60;
constexpr size_t kRate = 16000;
const char* const kSpeexenc = "/usr/bin/speexenc";
const char* const kSpeexdec = "/usr/bin/speexdec";

struct Fixture {
    std::filesystem::path folder;
    std::vector<int16_t> samples;
    std::string clip;
    bool ok { false };
};

// The test fixture's second of speech, repeated for a minute, written as a WAV of its own.
Fixture& Minute()
{
    static Fixture fixture = [] {
        Fixture f;
        std::ifstream in(std::string(YARVO_SOURCE_DIR) + "/platform/tests/data/voice-1s.wav", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t data = bytes.find("data");
        if (data == std::string::npos || bytes.size() < data + 8 + kRate * 2)
            return f;
        const auto* second = reinterpret_cast<const int16_t*>(bytes.data() + data + 8);
        for (int i = 0; i < kSeconds; ++i)
            f.samples.insert(f.samples.end(), second, second + kRate);
        char folder[] = "/tmp/yarvo-voice-bench-XXXXXX";
        if (!mkdtemp(folder))
            return f;
        f.folder = folder;
        std::ofstream wav(f.folder / "minute.wav", std::ios::binary);
        auto u32 = [&](uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
        const uint32_t dataBytes = static_cast<uint32_t>(f.samples.size() * 2);
        wav.write("RIFF", 4);
        u32(36 + dataBytes);
        wav.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(kRate);
        u32(kRate * 2);
        u16(2);
        u16(16);
        wav.write("data", 4);
        u32(dataBytes);
        wav.write(reinterpret_cast<const char*>(f.samples.data()), dataBytes);
        f.ok = static_cast<bool>(wav);
        return f;
    }();
    return fixture;
}

// The recorder's way: blocks of two frames into a 2048-byte buffer, appended to the clip.
std::string Encode(const std::vector<int16_t>& samples)
{
    SpeexVoiceEncoder encoder;
    const size_t block = static_cast<size_t>(encoder.FrameSize()) * 2;
    std::string clip;
    uint8_t out[2048];
    for (size_t at = 0; at + block <= samples.size(); at += block) {
        uint32_t length = sizeof out;
        encoder.EncodeBlock(samples.data() + at, block * 2, out, length);
        clip.append(reinterpret_cast<const char*>(out), length);
    }
    return clip;
}

bool Run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void SetAudioProcessed(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSeconds); // seconds of audio
}

void BM_VoiceClipEncode(benchmark::State& state)
{
    Fixture& minute = Minute();
    if (!minute.ok) {
        state.SkipWithError("no speech fixture");
        return;
    }
    for (auto _ : state) {
        minute.clip = Encode(minute.samples);
        benchmark::DoNotOptimize(minute.clip.data());
    }
    state.counters["clip_bytes"] = static_cast<double>(minute.clip.size());
    SetAudioProcessed(state);
}

void BM_SpeexencEncode(benchmark::State& state)
{
    Fixture& minute = Minute();
    for (auto _ : state) {
        if (!Run({ kSpeexenc, "-w", "--vbr", "--dtx", "--quality", "1", (minute.folder / "minute.wav").string(),
                   (minute.folder / "minute.spx").string() })) {
            state.SkipWithError("speexenc failed");
            return;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(minute.folder / "minute.spx"));
    SetAudioProcessed(state);
}

// The player's way: frame after frame from the body, each decoded into a block of its own.
void BM_VoiceClipDecode(benchmark::State& state)
{
    Fixture& minute = Minute();
    if (!minute.ok) {
        state.SkipWithError("no speech fixture");
        return;
    }
    if (minute.clip.empty())
        minute.clip = Encode(minute.samples);
    const auto* body = reinterpret_cast<const uint8_t*>(minute.clip.data());
    for (auto _ : state) {
        SpeexVoiceDecoder decoder;
        size_t position = 0;
        size_t frames = 0;
        VoiceFrame frame;
        while (ReadVoiceFrame(body, minute.clip.size(), position, frame)) {
            std::vector<int16_t> block(static_cast<size_t>(decoder.FrameSize()));
            decoder.DecodeFrame(frame.bits, frame.length, block.data());
            benchmark::DoNotOptimize(block.data());
            ++frames;
        }
        if (frames != kSeconds * 50u)
            state.SkipWithError("frame count differs");
    }
    SetAudioProcessed(state);
}

void BM_SpeexdecDecode(benchmark::State& state)
{
    Fixture& minute = Minute();
    if (!std::filesystem::exists(minute.folder / "minute.spx")
        && !Run({ kSpeexenc, "-w", "--vbr", "--dtx", "--quality", "1", (minute.folder / "minute.wav").string(),
                  (minute.folder / "minute.spx").string() })) {
        state.SkipWithError("speexenc failed");
        return;
    }
    for (auto _ : state) {
        if (!Run({ kSpeexdec, "--enh", (minute.folder / "minute.spx").string(), (minute.folder / "decoded.wav").string() })) {
            state.SkipWithError("speexdec failed");
            return;
        }
    }
    SetAudioProcessed(state);
}

// Keeps each benchmark's real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void PrintRatio(const RatioReporter& reporter, const char* ours, const char* theirs, const char* what)
{
    auto a = reporter.times.find(ours);
    auto b = reporter.times.find(theirs);
    if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
        std::printf("%s: %.3fx the time of %s (goal: within 1.1x)\n", what, a->second / b->second, theirs);
}

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_VoiceClipEncode", BM_VoiceClipEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_VoiceClipDecode", BM_VoiceClipDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
    // The references run only where Debian's speex tools are installed.
    const bool tools = access(kSpeexenc, X_OK) == 0 && access(kSpeexdec, X_OK) == 0;
    if (tools) {
        benchmark::RegisterBenchmark("BM_SpeexencEncode", BM_SpeexencEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("BM_SpeexdecDecode", BM_SpeexdecDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
    } else {
        std::printf("speexenc and speexdec are not installed (Debian package speex): no reference to compare\n");
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintRatio(reporter, "BM_VoiceClipEncode/real_time", "BM_SpeexencEncode/real_time", "encoding");
    PrintRatio(reporter, "BM_VoiceClipDecode/real_time", "BM_SpeexdecDecode/real_time", "decoding");
    if (!Minute().folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(Minute().folder, ignored);
    }
    return 0;
}
