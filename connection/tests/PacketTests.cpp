// The packet object, its wire text and the HTTP reply parser.
#include "ProxyTunnel.h"

#include <net/Packet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

TEST(Packet, SerialisesHeadersInByteOrderOfTheirStoredNames)
{
    Packet ping("P");
    ping.SetHeaderInt("PS", 7);
    ping.SetHeaderInt("I", 30);
    EXPECT_EQ(ping.Serialize(), "P\ni: 30\nps: 7\n\n");
    // A name set again, wherever it stands, takes the new value in its place.
    ping.SetHeaderInt("i", 31);
    ping.SetHeaderInt("a", 1);
    EXPECT_EQ(ping.Serialize(), "P\na: 1\ni: 31\nps: 7\n\n");

    Packet logon("LOGON");
    logon.SetHeader("Protocol-Version", "2.0");
    logon.SetHeaderRaw("Operator", "PC_CLIENT");
    logon.SetHeaderRaw("Client-ID", "WM00");
    logon.SetHeader("Name", "demo");
    EXPECT_EQ(logon.Serialize(), "LOGON\nClient-ID: WM00\nOperator: PC_CLIENT\nname: demo\nprotocol-version: 2.0\n\n");
}

// Names are lower-cased several bytes at a time: only A to Z change, wherever in a name they
// fall, a byte with its top bit set is never taken for a letter, and a name is found again
// however it is cased, short or long.
TEST(Packet, HeaderNamesFoldOnlyAsciiLettersWhereverTheyFall)
{
    std::string every;
    for (int c = 1; c < 256; ++c)
        every.push_back(static_cast<char>(c));
    auto fold = [](std::string text, int (*change)(int)) {
        for (char& c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'))
                c = static_cast<char>(change(byte));
        }
        return text;
    };
    auto lower = [](int c) { return c | 0x20; };
    auto upper = [](int c) { return c & ~0x20; };
    // Around '@' and '[', '`' and '{', and their twins with the top bit set.
    for (size_t first : { 0x3Cu, 0x55u, 0x5Du, 0x75u, 0xBCu, 0xD5u }) {
        for (size_t length : { 1u, 7u, 8u, 9u, 16u, 17u, 31u, 33u, 70u }) {
            const std::string name = every.substr(first - 1, length);
            SCOPED_TRACE(testing::Message() << first << " " << length);
            Packet packet("X");
            packet.SetHeader(name, "v");
            ASSERT_EQ(packet.Headers().size(), 1u);
            EXPECT_EQ(packet.Headers()[0].first, fold(name, lower));
            EXPECT_EQ(packet.GetHeader(fold(name, upper)), "v");
            EXPECT_EQ(packet.GetHeader(fold(name, lower)), "v");
        }
    }
}

// A few headers are walked, many are searched: either way every one is found however its name is
// cased, and a name between, before or after them is not. Names share their first bytes and
// their lengths, short of eight bytes and beyond them.
TEST(Packet, LookupsFindEveryHeaderOfShortAndLongPackets)
{
    for (const std::string prefix : { "N", "Name-", "X-Common-Prefix-" }) {
        std::string upper = prefix;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (int count : { 1, 5, 16, 17, 40 }) {
            SCOPED_TRACE(testing::Message() << prefix << count);
            Packet packet("X");
            // Set out of order, with names of equal length beside each other.
            for (int i = count - 1; i >= 0; --i)
                packet.SetHeader(prefix + std::to_string(i * 7 % count), "value " + std::to_string(i * 7 % count));
            ASSERT_EQ(packet.Headers().size(), static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                const std::string value = "value " + std::to_string(i);
                EXPECT_EQ(packet.GetHeader(upper + std::to_string(i)), value);
                EXPECT_EQ(packet.GetHeaderView(prefix + std::to_string(i)), value);
            }
            for (const std::string& absent : { std::string(), prefix, prefix + "00", prefix + "99", std::string("a"),
                                              std::string("zzz"), prefix + "1x", prefix.substr(1) + "1" }) {
                EXPECT_FALSE(packet.HasHeader(absent)) << absent;
                EXPECT_EQ(packet.GetHeaderView(absent), "") << absent;
            }
        }
    }
}

// A header set again takes its new value, longer, shorter or as long, and leaves the others as
// they were; a value read from the packet itself can be set into it.
TEST(Packet, HeadersSetAgainKeepEveryOtherHeader)
{
    Packet packet("X");
    packet.SetHeader("a", "first");
    packet.SetHeader("m", "middle");
    packet.SetHeader("z", "last");
    const std::string values[] = { "1", std::string(300, 'v'), "22", "", "333", std::string(40, 'w'), "4444" };
    for (int round = 0; round < 50; ++round) {
        for (const std::string& value : values) {
            packet.SetHeader("M", value);
            ASSERT_EQ(packet.GetHeader("m"), value);
        }
    }
    EXPECT_EQ(packet.Serialize(), "X\na: first\nm: 4444\nz: last\n\n");
    packet.SetHeader("b", packet.GetHeaderView("z"));
    packet.SetHeader("z", packet.GetHeaderView("a"));
    packet.SetHeader(packet.GetHeaderView("m"), "from a value");
    EXPECT_EQ(packet.Serialize(), "X\n4444: from a value\na: first\nb: last\nm: 4444\nz: first\n\n");
}

TEST(Packet, EmptyValuesAreHeldButNotWrittenAndContentLengthOutlivesTheBody)
{
    Packet packet("X");
    packet.SetHeader("Empty", "");
    EXPECT_TRUE(packet.HasHeader("EMPTY"));
    packet.SetBody("hello");
    EXPECT_EQ(packet.Serialize(), "X\ncontent-length: 5\n\nhello");
    packet.SetBody("");
    EXPECT_EQ(packet.Serialize(), "X\ncontent-length: 5\n\n");
}

TEST(Packet, NumbersInHeaders)
{
    Packet packet;
    packet.SetHeaderUInt64("a", 0);
    packet.SetHeaderUInt64("b", UINT64_MAX);
    packet.SetHeader("c", "12ab");
    packet.SetHeaderInt("d", -42);
    EXPECT_EQ(packet.GetHeader("a"), "0");
    EXPECT_EQ(packet.GetHeader("b"), "18446744073709551615");
    EXPECT_EQ(packet.GetHeaderUInt64("b"), UINT64_MAX);
    EXPECT_EQ(packet.GetHeaderUInt64("c"), 12u);
    EXPECT_EQ(packet.GetHeaderUInt64("missing"), 0u);
    EXPECT_EQ(packet.GetHeaderInt("D"), -42);
    // Beyond 32 bits a number saturates rather than wrapping into a small one.
    const std::pair<const char*, int32_t> wide[] = {
        { "4294967304", INT32_MAX }, { "2147483648", INT32_MAX }, { "99999999999999999999999", INT32_MAX },
        { "-2147483649", INT32_MIN }, { "-99999999999999999999999", INT32_MIN }, { " 17x", 17 }, { "x", 0 },
    };
    for (const auto& [text, value] : wide) {
        packet.SetHeader("e", text);
        EXPECT_EQ(packet.GetHeaderInt("e"), value) << text;
    }
}

TEST(Packet, CopiesMadeOrAssignedKeepEveryField)
{
    // A short text fits in the string itself and moves with it; a long one is on the heap.
    for (const std::string& value : { std::string("1"), std::string(200, 'v') }) {
        for (const bool splittable : { true, false }) {
            Packet source("A");
            source.SetHeader("h", value);
            source.SetHeader("Other", "o");
            source.SetBody("body");
            source.SetSplittable(splittable);
            Packet assigned("B");
            assigned.SetHeader("many", "headers");
            assigned.SetSplittable(!splittable);
            assigned = source;
            Packet moveAssigned("C");
            {
                Packet moving = source;
                moveAssigned = std::move(moving);
            }
            Packet moveMade = Packet(source);
            Packet kept = source;
            source.Clear();
            source.SetHeader("h", "changed");
            for (const Packet* copy : { &kept, &assigned, &moveAssigned, &moveMade }) {
                EXPECT_EQ(copy->Command(), "A");
                EXPECT_EQ(copy->GetHeader("H"), value);
                EXPECT_EQ(copy->GetHeaderView("other"), "o");
                EXPECT_FALSE(copy->HasHeader("many"));
                ASSERT_EQ(copy->Headers().size(), 2u);
                EXPECT_EQ(copy->Headers()[0], Packet::Header("h", value));
                EXPECT_EQ(copy->Body(), "body");
                EXPECT_EQ(copy->Splittable(), splittable) << "a long splittable body would go out whole";
            }
        }
    }
}

struct ParseCase {
    const char* text;
    int32_t result;
    const char* command;
    const char* body;
};

TEST(Packet, ParsesHttpReplies)
{
    const ParseCase cases[] = {
        { "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", 3, "HTTP/1.0 200 OK", "abc" },
        { "HTTP/1.0 200 OK\nContent-Length: 10\n\nabc", -7, "HTTP/1.0 200 OK", "abc" },
        { "HTTP/1.0 200 OK\n\nrest of it", 0, "HTTP/1.0 200 OK", "rest of it" },
        // A negative length counts as absent.
        { "HTTP/1.0 200 OK\nContent-Length: -5\n\nall", 0, "HTTP/1.0 200 OK", "all" },
        { "HTTP/1.0 200 OK\nno end", -1, "HTTP/1.0 200 OK", "" },
    };
    for (const ParseCase& c : cases) {
        Packet packet;
        EXPECT_EQ(packet.Parse(c.text), c.result) << c.text;
        EXPECT_EQ(packet.Command(), c.command) << c.text;
        EXPECT_EQ(packet.Body(), c.body) << c.text;
    }
    Packet packet;
    packet.Parse("S\nsuccess: 1\nlonely\nKey:value\n\n");
    EXPECT_EQ(packet.GetHeader("Success"), "1");
    EXPECT_EQ(packet.GetHeader("lonely"), "lonely");
    EXPECT_EQ(packet.GetHeader("key"), "value");
}

TEST(Packet, SplitText)
{
    std::vector<std::string> pieces;
    SplitText("a.b.", ".", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string> { "a", "b", "" }));
    pieces.clear();
    SplitText("", ".", pieces);
    EXPECT_TRUE(pieces.empty());
    SplitText("whole", ".", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string> { "whole" }));
}

TEST(Encodings, Base64UrlAndTunnelRequest)
{
    EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(":"), 1), "Og==");
    EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>("user:pass"), 9), "dXNlcjpwYXNz");
    EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>("ab"), 2), "YWI=");
    EXPECT_EQ(UrlEncodeString("a b@c.d-\xC3\xA9"), "a%20b%40c%2ed%2d%c3%a9");
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(UrlEncode("a b", buffer, 5), 6);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(UrlEncode("a b", buffer, 6), 6);
    EXPECT_STREQ(buffer, "a%20b");
    EXPECT_EQ(ProxyConnectRequest(1, "h:1", "u", "p"), "CONNECT h:1 HTTP/1.0\n\n");
    EXPECT_EQ(ProxyConnectRequest(2, "h:1", "", ""), "CONNECT h:1 HTTP/1.0\nProxy-Authorization: Basic Og==\n\n");
    EXPECT_EQ(ProxyConnectRequest(3, "h:1", "u", "p"), "");
}
