// The two lines the home-screen item draws from the shared data, and how texts are cut to fit it.
#include <GlimmetSharedData.h>
#include <TodayItemPainter.h>

#include <api/Api.h>
#include <common/TextConversion.h>

#include <DeviceTest.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

WideString Phrase(const char* key)
{
    return Utf8ToWide(QV_GetPhrase(key));
}

// The phrases come from the library, whose state goes with each test.
class TodayItemTest : public testdevice::DeviceTest {
protected:
    void TearDown() override { QV_API_Cleanup(); }
};

struct LinesCase {
    const char* name;
    uint8_t running;
    const char* nickname;
    const char* username;
    int32_t presence;
    int32_t requested;
    int32_t unread;
    // The expected lines: a phrase key in brackets, or the text itself; "@" stands for the nickname and " - ".
    const char* first;
    const char* presenceKey;
    const char* second;
    bool secondIsPhrase;
};

class TodayItemLinesTest : public TodayItemTest, public ::testing::WithParamInterface<LinesCase> { };

TEST_P(TodayItemLinesTest, FollowTheSharedData)
{
    const LinesCase& c = GetParam();
    GlimmetSharedData data {};
    data.running = c.running;
    CopySharedText(data.nickname, c.nickname);
    CopySharedText(data.username, c.username);
    data.presence = c.presence;
    data.requestedPresence = c.requested;
    data.unreadCount = c.unread;
    const TodayItemLines lines = ComposeTodayItemLines(data);
    const WideString first = c.presenceKey ? Utf8ToWide(c.first) + u" - " + Phrase(c.presenceKey) : Phrase(c.first);
    EXPECT_EQ(lines.first, first);
    EXPECT_EQ(lines.second, c.secondIsPhrase ? Phrase(c.second) : Utf8ToWide(c.second));
}

INSTANTIATE_TEST_SUITE_P(TodayItem, TodayItemLinesTest, ::testing::Values(
    LinesCase { "NotRunning", 0, "Ada", "ada", 1, 1, 4, "application name", nullptr, "click to start application", true },
    LinesCase { "NoNickname", 1, "", "ada", 1, 1, 0, "application name", nullptr, "ada", false },
    LinesCase { "Online", 1, "Ada", "ada", 1, 1, 0, "Ada", "online", "ada", false },
    LinesCase { "Busy", 1, "Ada", "ada", 5, 5, 0, "Ada", "busy", "ada", false },
    LinesCase { "BothOffline", 1, "Ada", "ada", 0, 0, 0, "Ada", "not connected", "ada", false },
    LinesCase { "SigningOut", 1, "Ada", "ada", 1, 0, 0, "Ada", "logging out", "ada", false },
    LinesCase { "SigningIn", 1, "Ada", "", 0, 2, 0, "Ada", "logging in", "click to open", true },
    LinesCase { "OneUnread", 1, "Ada", "ada", 2, 2, 1, "Ada", "away", "new message", true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TodayItemTest, AnUnknownPresenceHasNoWord)
{
    GlimmetSharedData data {};
    data.running = 1;
    CopySharedText(data.nickname, "Ada");
    data.presence = data.requestedPresence = 7;
    EXPECT_EQ(ComposeTodayItemLines(data).first, u"Ada - ");
}

TEST_F(TodayItemTest, TextsAreCutToTheirFieldNeverInsideACharacter)
{
    GlimmetSharedData data {};
    const std::string ascii(300, 'n');
    CopySharedText(data.nickname, ascii.c_str());
    EXPECT_EQ(std::string(data.nickname), ascii.substr(0, 255));

    // 254 bytes, then a two-byte character that would end past the 255th.
    const std::string accented = std::string(254, 'a') + "\xC3\xA9" + "tail";
    CopySharedText(data.username, accented.c_str());
    EXPECT_EQ(std::string(data.username), std::string(254, 'a'));

    CopySharedText(data.username, nullptr);
    EXPECT_EQ(data.username[0], '\0');
}

}
