// One exchange with the update service, against a peer that answers with the bytes of each case:
// the request as sent, what each reply leads to, and what is kept of a download broken off.
#include "UpdateFixture.h"

#include <UpdateOverviewItem.h>
#include <UpdateSession.h>

#include <zlib.h>

namespace {

using updatetest::CannedService;
using updatetest::Md5Text;
using updatetest::Package;

struct OwnerCalls final : UpdateSession::Owner {
    void SetUpdateAvailable(bool flag, uint32_t size) override
    {
        availableCalls.push_back(flag ? int64_t(size) : -1);
    }
    void OnUpdateDownloaded() override { ++downloaded; }
    // The size of each offer; -1 for each "no update".
    std::vector<int64_t> availableCalls;
    int downloaded { 0 };
};

std::string Reply(const std::string& status, const std::string& headers, const std::string& body)
{
    return "HTTP/1.0 " + status + "\r\n" + headers + "\r\n" + body;
}

std::string Deflated(const std::string& bytes)
{
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(length, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()));
    out.resize(length);
    return out;
}

class UpdateSessionTest : public updatetest::UpdateTest {
protected:
    // The plug-in's row, made as the plug-in's start makes it: the session only tells it.
    void SetUp() override
    {
        UpdateTest::SetUp();
        GetUpdateOverviewItem();
    }

    // Runs one session against a peer answering `reply` until the connection has closed.
    std::string Exchange(const std::string& reply, bool wantFile)
    {
        CannedService service(reply);
        QV_SetSettingLong("Updates/ServerPort", service.Port());
        session = std::make_unique<UpdateSession>(owner, wantFile);
        EXPECT_TRUE(PumpUntil([&] { return !session->HasSocket() && session->CurrentState() != UpdateSession::kWaiting; }))
            << "state " << session->CurrentState();
        return service.RequestText();
    }

    void TearDown() override
    {
        session.reset();
        // The row of this test's home window goes with it.
        DeleteUpdateOverviewItem();
        UpdateTest::TearDown();
    }

    OwnerCalls owner;
    std::unique_ptr<UpdateSession> session;
};

TEST_F(UpdateSessionTest, RequestDescribesTheBuildTheUserAndAPartialDownload)
{
    QV_SetVariantLong(kVariantSubId, 4711);
    QV_SetVariantLong(kVariantPrivileges, 0x800 | 0x1000);
    WriteProgramFile("update.part", std::string("\0\0\x10\0", 4) + "0123456789abcdef0123456789abcdef" + std::string(9000 - 36, 'x'));

    const std::string request = Exchange(Reply("200 OK", "Content-Length: 0\r\n", ""), true);
    const std::string body =
        "<?xml version='1.0'?>\n<root><platform><name>PocketPC</name><version>31</version><language>iso lang code</language>"
        "<appid>00502</appid></platform><user><subid>4711</subid><beta>1</beta></user><getfile>1</getfile>"
        "<alreadygotmd5>0123456789abcdef0123456789abcdef</alreadygotmd5><alreadygotbytes>9000</alreadygotbytes></root>";
    EXPECT_EQ(request, "POST /u2.php HTTP/1.0\ncontent-length: " + std::to_string(body.size())
                  + "\ncontent-type: text/xml\nhost: 127.0.0.1\n\n" + body);
    EXPECT_EQ(session->CurrentState(), UpdateSession::kNoUpdate);
    EXPECT_EQ(home->RowCount(), 0u) << "no update: the row goes";
}

TEST_F(UpdateSessionTest, APartialDownloadOfOnlyItsHeadIsNotAnnounced)
{
    QV_SetVariantLong(kVariantPrivileges, 0x1000);
    WriteProgramFile("update.part", std::string(36, 'h'));
    const std::string request = Exchange(Reply("200 OK", "Content-Length: 0\r\n", ""), false);
    EXPECT_NE(request.find("<beta>0</beta></user><getfile>0</getfile></root>"), std::string::npos) << request;
}

struct ReplyCase {
    const char* name;
    bool wantFile;
    std::string reply;
    UpdateSession::State state;
    std::vector<int64_t> availableCalls;
    int downloaded;
    // The cabinet's content afterwards; "<missing>" when there is none.
    std::string cabinet;
};

const std::string kCabinet = "MSCF" + updatetest::NoiseBytes(3000, 3);
const std::string kPayload = Deflated(kCabinet);
const std::string kPackage = Package(kCabinet, kPayload, Md5Text(kPayload));
const std::string kHead = kPackage.substr(0, 36);
const std::string kSuccess = "Update-Script-Success: 1\r\n";

std::string Length(const std::string& body)
{
    return "Content-Length: " + std::to_string(body.size()) + "\r\n";
}

class UpdateReplies : public UpdateSessionTest, public ::testing::WithParamInterface<ReplyCase> { };

TEST_P(UpdateReplies, LeadToTheirState)
{
    const ReplyCase& c = GetParam();
    Exchange(c.reply, c.wantFile);
    EXPECT_EQ(session->CurrentState(), c.state);
    EXPECT_EQ(owner.availableCalls, c.availableCalls);
    EXPECT_EQ(owner.downloaded, c.downloaded);
    EXPECT_EQ(ProgramFile("update.cab"), c.cabinet);
}

const std::string kNotZlib = std::string(200, 'z');
const std::string kGarbled = Package(kCabinet, kNotZlib, Md5Text(kNotZlib));
const std::string kWrongDigest = Package(kCabinet, kPayload, std::string(32, '0'));

INSTANTIATE_TEST_SUITE_P(UpdateSession, UpdateReplies, ::testing::Values(
    ReplyCase { "HeadOffersTheUpdate", false, Reply("200 OK", Length(kHead) + kSuccess, kHead), UpdateSession::kAvailable,
                { int64_t(kPayload.size()) }, 0, "<missing>" },
    ReplyCase { "PackageIsUnpacked", true, Reply("200 OK", Length(kPackage) + kSuccess, kPackage), UpdateSession::kDownloaded,
                {}, 1, kCabinet },
    ReplyCase { "HeadAloneIsNoPackage", true, Reply("200 OK", Length(kHead) + kSuccess, kHead), UpdateSession::kFailed,
                { -1 }, 0, "<missing>" },
    ReplyCase { "NotFound", false, Reply("404 Not Found", Length(kHead) + kSuccess, kHead), UpdateSession::kFailed,
                { -1 }, 0, "<missing>" },
    ReplyCase { "EmptyBodyIsNoUpdate", false, Reply("200 OK", "Content-Length: 0\r\n" + kSuccess, ""), UpdateSession::kNoUpdate,
                {}, 0, "<missing>" },
    ReplyCase { "ScriptFailed", false, Reply("200 OK", Length(kHead) + "Update-Script-Success: 0\r\n", kHead),
                UpdateSession::kFailed, { -1 }, 0, "<missing>" },
    ReplyCase { "LengthUnannounced", false, Reply("200 OK", kSuccess, kHead), UpdateSession::kFailed, { -1 }, 0, "<missing>" },
    ReplyCase { "ResumeWithoutPart", true, Reply("200 OK", Length(kPackage) + kSuccess + "Update-Script-Offset: 100\r\n", kPackage),
                UpdateSession::kFailed, { -1 }, 0, "<missing>" },
    ReplyCase { "ShortHead", false, Reply("200 OK", "Content-Length: 20\r\n" + kSuccess, kHead.substr(0, 20)),
                UpdateSession::kFailed, { -1 }, 0, "<missing>" },
    ReplyCase { "WrongDigestLeavesAnEmptyCabinet", true, Reply("200 OK", Length(kWrongDigest) + kSuccess, kWrongDigest),
                UpdateSession::kFailed, { -1 }, 0, "" },
    ReplyCase { "PayloadThatDoesNotInflate", true, Reply("200 OK", Length(kGarbled) + kSuccess, kGarbled),
                UpdateSession::kFailed, { -1 }, 0, "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateSessionTest, ResumedReplyContinuesThePartKept)
{
    const std::string first = kPackage.substr(0, 1000), rest = kPackage.substr(1000);
    WriteProgramFile("update.part", first);
    Exchange(Reply("200 OK", Length(rest) + kSuccess + "Update-Script-Offset: 1000\r\n", rest), true);
    EXPECT_EQ(session->CurrentState(), UpdateSession::kDownloaded);
    EXPECT_EQ(ProgramFile("update.cab"), kCabinet);
    EXPECT_FALSE(ProgramFileExists("update.part")) << "taken into the package";
}

TEST_F(UpdateSessionTest, ProgressShowsOnTheRowWhileTheBodyArrives)
{
    const std::string body = updatetest::NoiseBytes(40000, 7);
    Exchange(Reply("200 OK", "Content-Length: 81920\r\n" + kSuccess, body), true);
    const StandInHome::Row* row = home->RowTitled("downloading updates");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->subtitle, "downloading 39/80 kB (48 %)");
    ASSERT_EQ(home->sections.size(), 1u);
    EXPECT_EQ(home->sections.front().name, "UPDATES");
    EXPECT_EQ(home->sections.front().title, "automatic updates");
    EXPECT_TRUE(home->sections.front().insertedFirst);
}

struct BrokenOffCase {
    const char* name;
    size_t received;
    bool continues; // the reply resumed an earlier part
    std::string partBefore;
    std::string partAfter;
};

class BrokenOffDownloads : public UpdateSessionTest, public ::testing::WithParamInterface<BrokenOffCase> { };

TEST_P(BrokenOffDownloads, KeepWhatIsWorthKeeping)
{
    const BrokenOffCase& c = GetParam();
    if (!c.partBefore.empty())
        WriteProgramFile("update.part", c.partBefore);
    const std::string body(c.received, 'b');
    Exchange(Reply("200 OK", "Content-Length: 50000\r\n" + kSuccess + (c.continues ? "Update-Script-Offset: 9000\r\n" : ""), body),
             true);
    EXPECT_EQ(session->CurrentState(), UpdateSession::kDownloading);
    session.reset();
    EXPECT_EQ(ProgramFile("update.part"), c.partAfter) << "kept once, by the close; not again by the destruction";
}

INSTANTIATE_TEST_SUITE_P(UpdateSession, BrokenOffDownloads, ::testing::Values(
    BrokenOffCase { "TooLittleIsDropped", 8000, false, "", "<missing>" },
    BrokenOffCase { "MoreThan8kIsKept", 8193, false, "", std::string(8193, 'b') },
    BrokenOffCase { "AFreshDownloadReplacesAnOldPart", 9000, false, std::string(9500, 'o'), std::string(9000, 'b') },
    BrokenOffCase { "AResumedOneIsAppended", 9000, true, std::string(9000, 'a'), std::string(9000, 'a') + std::string(9000, 'b') }),
    [](const auto& info) { return std::string(info.param.name); });

// A reply longer than what was asked for can need fails at once: a check takes no more than a
// head, a download no more than the longest package, and no part of it is kept on disk.
TEST_F(UpdateSessionTest, RepliesPastWhatTheRequestCanNeedFailAndKeepNothing)
{
    struct Case {
        const char* name;
        bool wantFile;
        std::string headers;
        size_t sent; // body bytes the service sends before it closes
        std::string partBefore;
    };
    const std::string tooLong = "Content-Length: " + std::to_string(UpdateSession::MaxPackageLength() + 1) + "\r\n";
    const Case cases[] = {
        { "a check announcing 400 MiB", false, "Content-Length: 419430400\r\n" + kSuccess, 5000, "" },
        { "a check running on without a length", false, kSuccess, 5000, "" },
        { "a download announcing more than any package", true, tooLong + kSuccess, 20000, "" },
        { "a resumed one", true, tooLong + kSuccess + "Update-Script-Offset: 9000\r\n", 20000, std::string(9000, 'a') },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner = OwnerCalls();
        if (!c.partBefore.empty())
            WriteProgramFile("update.part", c.partBefore);
        Exchange(Reply("200 OK", c.headers, std::string(c.sent, 'x')), c.wantFile);
        EXPECT_EQ(session->CurrentState(), UpdateSession::kFailed);
        EXPECT_EQ(owner.availableCalls, std::vector<int64_t> { -1 });
        EXPECT_LE(session->Reply().Body().size(), UpdateSession::kMaxCheckReply) << "nothing of it held";
        EXPECT_EQ(home->RowCount(), 0u);
        session.reset();
        EXPECT_FALSE(ProgramFileExists("update.part"));
    }
}

TEST_F(UpdateSessionTest, UnreachableServiceTakesTheRowAwayAndStaysWaiting)
{
    const int port = hostsockets::FreePort();
    QV_SetSettingLong("Updates/ServerPort", port);
    session = std::make_unique<UpdateSession>(owner, false);
    EXPECT_NE(home->RowTitled("automatic updates"), nullptr) << "connecting";
    EXPECT_TRUE(PumpUntil([&] { return home->RowCount() == 0; }));
    EXPECT_EQ(session->CurrentState(), UpdateSession::kWaiting);
    EXPECT_TRUE(owner.availableCalls.empty());
}

}
