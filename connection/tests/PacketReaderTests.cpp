// Framing received bytes into packets, whatever the pieces the bytes arrive in.
#include <net/PacketReader.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

struct Seen : PacketReaderSink {
    void OnPacket(Packet& packet) override { packets.push_back(packet); }
    void OnBodyProgress(size_t received, size_t total) override { progress.emplace_back(received, total); }

    std::vector<Packet> packets;
    std::vector<std::pair<size_t, size_t>> progress;
};

struct Outcome {
    std::vector<std::string> packets; // command, sorted headers and body, one text each
    bool failed { false };
};

std::string Describe(const Packet& packet)
{
    std::string text = packet.Command() + "|";
    for (const auto& [name, value] : packet.Headers())
        text.append(name).append("=").append(value).append(";");
    return text + "|" + packet.Body();
}

Outcome ReadInPieces(const std::string& stream, size_t pieceSize)
{
    PacketReader reader;
    Seen seen;
    std::string buffer;
    Outcome outcome;
    for (size_t at = 0; at < stream.size() && !outcome.failed; at += pieceSize) {
        buffer.append(stream, at, pieceSize);
        outcome.failed = !reader.Read(buffer, seen);
    }
    for (const Packet& packet : seen.packets)
        outcome.packets.push_back(Describe(packet));
    return outcome;
}

}

TEST(PacketReader, SameResultWhetherBytesArriveAtOnceOrOneByOne)
{
    const std::string streams[] = {
        "P\n\n",
        "MESG\nMesg-Id: 5\r\nContent-Length: 4\n\nab\0d" "RESPONSE\nmesg-id: 5\n\n"s,
        "HTTP/1.0 200 Connection established\r\nProxy-agent: x\r\n\r\n",
        "X\nno colon here\nA: 1\nA: 2\nB:3\n\nY\n\n",
        "\nempty: command\n\n",
        "SUB PROFILE\ncontent-length: 0\n\nP\n\n",
        "BAD\nContent-Length: -1\n\n",
        "HUGE\nContent-Length: 99999999999\n\n",
        "CUT\nContent-Length: 10\n\nabc",
    };
    for (const std::string& stream : streams) {
        Outcome whole = ReadInPieces(stream, stream.size());
        for (size_t piece : { size_t(1), size_t(2), size_t(3), size_t(7) }) {
            Outcome pieces = ReadInPieces(stream, piece);
            EXPECT_EQ(pieces.packets, whole.packets) << stream << " in pieces of " << piece;
            EXPECT_EQ(pieces.failed, whole.failed) << stream << " in pieces of " << piece;
        }
    }
}

// A line is cut at its last CR wherever the CRs lie: at line ends, inside a line, in a body
// before the next packet's lines.
TEST(PacketReader, EachLineIsCutAtItsLastCarriageReturn)
{
    const std::string stream = "A\r\nX: 1\rjunk\r\nY: 2\n\nB\nContent-Length: 3\n\n\r\r\rC\nZ: a\rb\nW: w\n\n";
    const std::vector<std::string> expected { "A|x=1\rjunk;y=2;|", "B|content-length=3;|\r\r\r", "C|w=w;z=a;|" };
    for (size_t piece : { stream.size(), size_t(1), size_t(5) }) {
        Outcome outcome = ReadInPieces(stream, piece);
        EXPECT_EQ(outcome.packets, expected) << "in pieces of " << piece;
        EXPECT_FALSE(outcome.failed);
    }
}

// Line ends are sought in chunks before a library search takes over: whatever the line's length,
// where it starts and where the buffer stops, the line taken is the one a plain search gives.
TEST(PacketReader, TakesTheSameLineAsAPlainSearchWhereverTheEndFalls)
{
    std::string buffer;
    std::string taken;
    for (size_t length = 0; length <= 70; ++length) {
        for (size_t start = 0; start <= 16; ++start) {
            for (bool carriageReturn : { false, true }) {
                std::string line(length, 'x');
                if (carriageReturn && length > 0)
                    line[length / 2] = '\r';
                const std::string full = std::string(start, 'p') + line + "\nnext\n";
                for (size_t size = start; size <= full.size(); ++size) {
                    buffer.assign(full, 0, size);
                    const size_t end = buffer.find('\n', start);
                    size_t position = start;
                    const bool found = PacketReader::TakeLine(buffer, position, taken);
                    const auto where = [&] { return testing::Message() << length << " from " << start << " in " << size; };
                    ASSERT_EQ(found, end != std::string::npos) << where();
                    if (!found)
                        continue;
                    std::string expected = buffer.substr(start, end - start);
                    if (const size_t cr = expected.rfind('\r'); cr != std::string::npos)
                        expected.resize(cr);
                    ASSERT_EQ(taken, expected) << where();
                    ASSERT_EQ(position, end + 1) << where();
                }
            }
        }
    }
}

TEST(PacketReader, ReadsHeadersBodiesAndSeveralPacketsPerArrival)
{
    Outcome outcome = ReadInPieces("MESG\nMesg-Id: 5\r\nContent-Length: 4\n\nab\0d" "P\n\n"s, 100);
    ASSERT_EQ(outcome.packets.size(), 2u);
    EXPECT_EQ(outcome.packets[0], "MESG|content-length=4;mesg-id=5;|ab\0d"s);
    EXPECT_EQ(outcome.packets[1], "P||");
    outcome = ReadInPieces("X\nno colon here\nA: 1\nA: 2\nB:3\n\n", 1);
    ASSERT_EQ(outcome.packets.size(), 1u);
    EXPECT_EQ(outcome.packets[0], "X|a=2;b=3;|");
    // Each packet holds its own headers only, however the one before filled the reader.
    const std::string longValue(300, 'v');
    outcome = ReadInPieces("A\nZeta: 1\nAlpha: " + longValue + "\nMid: m\n\nB\nalpha: 2\n\nC\n\nD\nZeta: 3\nAlpha: 4\n\n", 5);
    const std::vector<std::string> expected { "A|alpha=" + longValue + ";mid=m;zeta=1;|", "B|alpha=2;|", "C||",
        "D|alpha=4;zeta=3;|" };
    EXPECT_EQ(outcome.packets, expected);
}

TEST(PacketReader, HeadersInAnyOrderReadAsSortedNamesWhereTheLastOfANameHolds)
{
    // Thousands of names, scattered and repeated, as a hostile peer might send them; then a
    // small packet, which must not see any of them.
    std::string stream = "FLOOD\n";
    std::map<std::string, std::string> expected;
    for (int i = 0; i < 6000; ++i) {
        const std::string number = std::to_string((i * 7919) % 2500);
        stream += "Name-" + number + ": " + std::to_string(i) + "\n";
        expected["name-" + number] = std::to_string(i);
    }
    stream += "\nP\nB: 1\nA: 2\nb: 3\n\n";
    std::string flood = "FLOOD|";
    for (const auto& [name, value] : expected)
        flood += name + "=" + value + ";";
    flood += "|";
    for (size_t piece : { size_t(7), size_t(4096) }) {
        Outcome outcome = ReadInPieces(stream, piece);
        ASSERT_FALSE(outcome.failed);
        ASSERT_EQ(outcome.packets.size(), 2u);
        EXPECT_EQ(outcome.packets[0], flood);
        EXPECT_EQ(outcome.packets[1], "P|a=2;b=3;|");
    }
}

TEST(PacketReader, ReadsTheBodyLengthAsAtollDoesAndTheLastLengthHolds)
{
    struct Case {
        std::string headers;
        const char* body; // null when refused
    };
    const Case cases[] = {
        { "Content-Length: 3", "abc" },
        { "Content-Length: \t 3", "abc" },
        { "Content-Length: +3", "abc" },
        { "Content-Length: 003x", "abc" },
        { "Content-Length: -0", "" },
        { "Content-Length: x", "" },
        { "Content-Length:", "" },
        { "Content-Length: +-3", "" },
        { "Content-Length: - 3", "" },
        { "Content-Length: -3", nullptr },
        { "Content-Length: 16777217", nullptr },
        { "Content-Length: 18446744073709551616", nullptr },
        { "Content-Length: -99999999999999999999", nullptr },
        { "Content-Length: -1\nCONTENT-LENGTH: 2", "ab" },
        { "Content-Length: 2\ncontent-length: -1", nullptr },
        { "Content-Length: 2\nContent-Length-X: 5", "ab" },
    };
    for (const Case& c : cases) {
        const std::string stream = "B\n" + c.headers + "\n\nabcdef\n\n";
        Outcome outcome = ReadInPieces(stream, stream.size());
        EXPECT_EQ(outcome.failed, c.body == nullptr) << c.headers;
        if (c.body) {
            ASSERT_FALSE(outcome.packets.empty()) << c.headers;
            const std::string& packet = outcome.packets[0];
            EXPECT_EQ(packet.substr(packet.rfind('|') + 1), c.body) << c.headers;
        }
    }
    // The longest body allowed is waited for, not refused.
    Outcome longest = ReadInPieces("B\nContent-Length: 16777216\n\nabc", 4096);
    EXPECT_FALSE(longest.failed);
    EXPECT_TRUE(longest.packets.empty());
}

TEST(PacketReader, ReportsBodyProgressPerArrival)
{
    PacketReader reader;
    Seen seen;
    std::string buffer = "B\nContent-Length: 3\n\n";
    ASSERT_TRUE(reader.Read(buffer, seen));
    for (char c : std::string("xyz")) {
        buffer += c;
        ASSERT_TRUE(reader.Read(buffer, seen));
    }
    std::vector<std::pair<size_t, size_t>> expected { { 0, 3 }, { 1, 3 }, { 2, 3 }, { 3, 3 } };
    EXPECT_EQ(seen.progress, expected);
    ASSERT_EQ(seen.packets.size(), 1u);
    EXPECT_EQ(seen.packets[0].Body(), "xyz");
}

TEST(PacketReader, RefusesInputItWouldHaveToHoldWithoutBound)
{
    struct Case {
        std::string stream;
        const char* what;
    };
    const Case cases[] = {
        { "BAD\nContent-Length: -1\n\n", "negative length" },
        { "HUGE\nContent-Length: 99999999999\n\n", "length past the ceiling" },
        { std::string(PacketReader::kMaxLineLength + 1, 'a'), "command line without end" },
        { "H\n" + std::string(PacketReader::kMaxLineLength + 1, 'a'), "header line without end" },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ReadInPieces(c.stream, 4096).failed) << c.what;

    // An endless header block of short lines is refused as well.
    PacketReader reader;
    Seen seen;
    std::string buffer = "H\n";
    bool ok = true;
    for (int i = 0; ok && i < 100000; ++i) {
        buffer += "name: value\n";
        ok = reader.Read(buffer, seen);
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(seen.packets.empty());
    // After a refusal the reader starts afresh.
    buffer = "P\n\n";
    EXPECT_TRUE(reader.Read(buffer, seen));
    ASSERT_EQ(seen.packets.size(), 1u);
    EXPECT_EQ(seen.packets[0].Command(), "P");
}

TEST(PacketReader, LineLimitHoldsWhetherTheLineEndArrivesAtOnceOrLater)
{
    for (std::string stream : { std::string(PacketReader::kMaxLineLength + 1, 'c') + "\n\n",
                                "H\nname: " + std::string(PacketReader::kMaxLineLength, 'v') + "\n\n" }) {
        EXPECT_TRUE(ReadInPieces(stream, stream.size()).failed);
        EXPECT_TRUE(ReadInPieces(stream, 4096).failed);
    }
    std::string longest = std::string(PacketReader::kMaxLineLength, 'c') + "\n\n";
    EXPECT_FALSE(ReadInPieces(longest, longest.size()).failed);
    EXPECT_FALSE(ReadInPieces(longest, 4096).failed);
}

// Names are lowered sixteen or eight bytes at a time while the colon is sought: wherever the
// colon falls in or across those bytes, the name is lowered up to it as the C locale lowers it,
// and the value after it is kept as sent.
TEST(PacketReader, NameIsLoweredUpToTheFirstColonWhereverItFalls)
{
    // Letters beside the bytes that border them, and bytes past ASCII.
    const std::string bytes = "ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{az\x80\xC1\xDA\xFF-09";
    for (size_t length = 0; length <= 40; ++length) {
        std::string name;
        for (size_t i = 0; i < length; ++i)
            name += bytes[(i * 7) % bytes.size()];
        std::string lowered = name;
        for (char& c : lowered)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        for (const char* value : { "V", "Value: WITH:COLONS", " Spaced", "" }) {
            SCOPED_TRACE(testing::Message() << length << " " << value);
            std::string stream = "H\n" + name + ":" + value + "\n\n";
            Outcome outcome = ReadInPieces(stream, stream.size());
            ASSERT_EQ(outcome.packets.size(), 1u);
            std::string kept = value;
            if (!kept.empty() && kept[0] == ' ')
                kept.erase(0, 1);
            EXPECT_EQ(outcome.packets[0], "H|" + lowered + "=" + kept + ";|");
        }
    }
}

// The reader's packet is reused for the next one: a packet handed on, kept as a copy or moved
// away, reads its own headers after the reader has gone on to others and is gone itself.
TEST(PacketReader, PacketsKeptFromTheReaderReadTheirOwnHeaders)
{
    const std::string longValue(100, 'L');
    const std::string stream = "A\nMesg-Id: 7\nSource-Id: " + longValue + "\n\nB\nX: 1\n\nC\nMesg-Id: 9\n\n";
    std::vector<Packet> copies;
    std::vector<Packet> moved;
    {
        struct Keep : PacketReaderSink {
            void OnPacket(Packet& packet) override
            {
                copies->push_back(packet);
                Packet copy = packet;
                moved->push_back(std::move(copy));
            }
            std::vector<Packet>* copies;
            std::vector<Packet>* moved;
        } keep;
        keep.copies = &copies;
        keep.moved = &moved;
        PacketReader reader;
        std::string buffer = stream;
        ASSERT_TRUE(reader.Read(buffer, keep));
    }
    for (const std::vector<Packet>* kept : { &copies, &moved }) {
        ASSERT_EQ(kept->size(), 3u);
        EXPECT_EQ((*kept)[0].GetHeader("mesg-id"), "7");
        EXPECT_EQ((*kept)[0].GetHeaderView("SOURCE-ID"), longValue);
        EXPECT_EQ((*kept)[1].GetHeader("x"), "1");
        EXPECT_FALSE((*kept)[1].HasHeader("Mesg-Id"));
        EXPECT_EQ((*kept)[2].GetHeaderUInt64("Mesg-Id"), 9u);
        EXPECT_EQ(Describe((*kept)[0]), "A|mesg-id=7;source-id=" + longValue + ";|");
    }
}
