// Packets read and parsed per second, and MB/s, beside a memchr scan for line ends over the
// same bytes: a stream of keep-alives, messages and a profile-sized packet, fed in receive-sized
// arrivals as the socket hands them over.
#include <net/PacketReader.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

std::string MakeStream(size_t& packets)
{
    std::string stream;
    packets = 0;
    for (int i = 0; i < 2000; ++i) {
        Packet message("MESG");
        message.SetHeaderInt("Mesg-Id", 40000 + i);
        message.SetHeader("Source-Id", "1000001");
        message.SetHeader("Content-Type", "text/plain");
        message.SetHeader("Timestamp", "1700000000.123456");
        message.SetBody(std::string(40 + i % 200, 'm'));
        stream += message.Serialize();
        stream += "P\n\n";
        packets += 2;
        if (i % 100 == 0) {
            Packet profile("SUB PROFILE");
            profile.SetBody(std::string(30000, 'p'));
            stream += profile.Serialize();
            ++packets;
        }
    }
    return stream;
}

struct Count : PacketReaderSink {
    void OnPacket(Packet& packet) override { bytes += packet.Body().size() + packet.Command().size(); ++packets; }
    size_t bytes { 0 };
    size_t packets { 0 };
};

constexpr size_t kArrival = 4096;

void BM_PacketReader(benchmark::State& state)
{
    size_t packets = 0;
    const std::string stream = MakeStream(packets);
    for (auto _ : state) {
        PacketReader reader;
        Count sink;
        std::string buffer;
        for (size_t at = 0; at < stream.size(); at += kArrival) {
            buffer.append(stream, at, kArrival);
            reader.Read(buffer, sink);
        }
        benchmark::DoNotOptimize(sink.bytes);
        if (sink.packets != packets)
            state.SkipWithError("packet count differs");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * packets));
}
BENCHMARK(BM_PacketReader);

// The reference: finding every line end of the same bytes with memchr.
void BM_MemchrLineScan(benchmark::State& state)
{
    size_t packets = 0;
    const std::string stream = MakeStream(packets);
    for (auto _ : state) {
        size_t lines = 0;
        const char* at = stream.data();
        const char* end = at + stream.size();
        while (const void* found = std::memchr(at, '\n', static_cast<size_t>(end - at))) {
            ++lines;
            at = static_cast<const char*>(found) + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * packets));
}
BENCHMARK(BM_MemchrLineScan);

}

BENCHMARK_MAIN();
