// Malformed, truncated, oversized and hostile packets through the command table of a session of
// this process: each is dropped or handled without effect, the state stays where it was, and
// nothing is read, reserved or kept beyond bounds (the sanitizers watch the rest).
#include "../../common/tests/TestDevice.h"
#include "Session.h"
#include "TestSession.h"

#include <api/Api.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

std::string Deflated(const std::string& text)
{
    uLongf length = compressBound(text.size());
    std::string out(length, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(text.data()),
                       text.size()), Z_OK);
    out.resize(length);
    return out;
}

struct HostileCase {
    const char* name;
    int32_t state;
    const char* command;
    Headers headers;
    std::string body;
    // False when the packet is dropped before the command table sees it.
    bool counted;
    // Messages left waiting for more pieces.
    size_t unfinished;
};

class HostilePacket : public testdevice::DeviceTest, public testing::WithParamInterface<HostileCase> {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        QV_API_Cleanup();
        session = &testSession.Start();
        session->SetSubId(1001);
    }
    void TearDown() override
    {
        session->Incoming().FailAll();
        testSession.Stop();
        QV_API_Cleanup();
    }

    TestSession testSession;
    Session* session { nullptr };
};

TEST_P(HostilePacket, IsDroppedOrHandledWithinBounds)
{
    const HostileCase& c = GetParam();
    QV_SetVariantLong(kVariantConnectionState, c.state);
    Packet packet(c.command);
    for (const auto& [name, value] : c.headers)
        packet.SetHeader(name, value);
    packet.SetBody(c.body);
    session->HandlePacket(packet);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), c.state);
    EXPECT_EQ(session->PacketsReceived(), c.counted ? 1u : 0u);
    EXPECT_EQ(session->Incoming().Count(), c.unfinished);
}

const std::string kText(1000, 'm');

INSTANTIATE_TEST_SUITE_P(Table, HostilePacket, testing::Values(
    HostileCase { "CompressedWithoutSize", Session::Online, "MESG",
        { { "Compression", "1" }, { "Mesg-Id", "5" }, { "Source-Id", "1003" } }, Deflated(kText), false, 0 },
    HostileCase { "CompressedSizeAboveTheCeiling", Session::Online, "MESG",
        { { "Compression", "1" }, { "os", "2147483647" }, { "Mesg-Id", "5" }, { "Source-Id", "1003" } },
        Deflated(kText), false, 0 },
    HostileCase { "CompressedSizeNegative", Session::Online, "MESG",
        { { "Compression", "1" }, { "os", "-1000" }, { "Mesg-Id", "5" }, { "Source-Id", "1003" } },
        Deflated(kText), false, 0 },
    HostileCase { "CompressedBodyNotDeflated", Session::Online, "MESG",
        { { "Compression", "1" }, { "os", "1000" }, { "Mesg-Id", "5" }, { "Source-Id", "1003" } }, kText, false, 0 },
    HostileCase { "InflatesPastItsDeclaredSize", Session::Online, "MESG",
        { { "Compression", "1" }, { "os", "10" }, { "Mesg-Id", "5" }, { "Source-Id", "1003" } }, Deflated(kText),
        false, 0 },
    HostileCase { "ChallengeTooShort", Session::LoggingIn, "AUTH", { { "Encryption-Type", "1" } },
        std::string(23, 'c'), true, 0 },
    HostileCase { "ProfileCountsBeyondTheBody", Session::LoggingIn, "SUB PROFILE",
        { { "IV", "8" }, { "RK", "100000" } }, std::string(40, '\0'), true, 0 },
    HostileCase { "ProfileNegativeIvCount", Session::LoggingIn, "SUB PROFILE", { { "IV", "-8" }, { "RK", "0" } },
        std::string(40, '\0'), true, 0 },
    HostileCase { "ProfileIvCountWrapsTo32Bits", Session::LoggingIn, "SUB PROFILE",
        { { "IV", "4294967304" }, { "RK", "0" } }, std::string(40, '\0'), true, 0 },
    HostileCase { "ResponseWithAbsurdIdAndStamp", Session::Online, "RESPONSE",
        { { "Mesg-Id", "999999999999999999999999" }, { "Timestamp", "-99999999999999999999" } }, "abc", true, 0 },
    HostileCase { "FirstPieceClaimingTwoGigabytes", Session::Online, "MESG",
        { { "Mesg-Id", "5" }, { "Source-Id", "1003" }, { "Total-Length", "2147483647" } }, "a", true, 1 },
    HostileCase { "PieceOfAMessageNeverStarted", Session::Online, "MESG",
        { { "Mesg-Id", "6" }, { "Correlation-Id", "77" }, { "Source-Id", "1003" }, { "Last", "1" } }, "z", true, 0 },
    HostileCase { "BridgedMessageWithoutBridges", Session::Online, "MESG",
        { { "Mesg-Id", "7" }, { "Bridge-Id", "9" }, { "Source-Username", "x" } }, "hi", true, 0 },
    HostileCase { "QueryResultNotAMap", Session::Online, "SUB PROFILE QUERY RESULT", {}, std::string(9, '\xff'),
        true, 0 },
    HostileCase { "IconNotAMap", Session::Online, "ICON", {}, std::string(9, '\xff'), true, 0 },
    HostileCase { "UnknownCommand", Session::Online, "NO SUCH COMMAND", { { "Content-Length", "-1" } }, "x", true,
        0 }),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

} // namespace
