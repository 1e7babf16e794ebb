// Arbitrary bytes through the packet reader, as a hostile server could send them: the first
// byte chooses how the stream is cut into arrivals, and every cut must give the same packets.
// The bodies also go through the HTTP reply parser that "URL" answers use.
#include <net/PacketReader.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Collect : PacketReaderSink {
    void OnPacket(Packet& packet) override
    {
        text += packet.Command();
        text += '\x01';
        for (const auto& [name, value] : packet.Headers())
            text.append(name).append(1, '\x02').append(value).append(1, '\x03');
        text += packet.Body();
        text += '\x04';
        Packet reply;
        reply.Parse(packet.Body());
    }
    std::string text;
};

std::string Read(const std::string& stream, size_t piece, bool& failed)
{
    PacketReader reader;
    Collect sink;
    std::string buffer;
    failed = false;
    for (size_t at = 0; at < stream.size() && !failed; at += piece) {
        buffer.append(stream, at, piece);
        failed = !reader.Read(buffer, sink);
    }
    return sink.text;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t piece = 1 + data[0] % 17;
    bool failedWhole = false;
    bool failedPieces = false;
    std::string whole = Read(stream, stream.size() ? stream.size() : 1, failedWhole);
    std::string pieces = Read(stream, piece, failedPieces);
    if (whole != pieces || failedWhole != failedPieces)
        std::abort();
    return 0;
}
