// The message view's rows as pixels: bubbles that join along one sender's run and end at a status
// line, and the progress bar of a message on its way.
#include "chat/MessageItem.h"
#include "chat/MessageView.h"
#include "chat/RichText.h"

#include "ScreenSizes.h"

#include "../../toolkit/tests/MenuDriver.h"

#include <toolkit/ControlWindowClass.h>
#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>
#include <toolkit/Window.h>

#include <api/Api.h>
#include <common/TextConversion.h>
#include <common/TimeOfDay.h>

#include <DeviceTest.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Incoming {
    ContactHandle sender { nullptr }; // null: the user's own
    std::string body { "hello" };
    const char* contentType { "text/plain" };
    int32_t origin { 1 };
    uint8_t complete { 1 };
    int32_t totalLength { 0 };  // announced by the sender
    int32_t transferred { 0 };  // sent so far, for the user's own
};

class MessageViewTest : public testdevice::DeviceTest {
protected:
    MessageViewTest()
    {
        host = std::make_unique<Window>(GetControlWindowClass().Name(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320,
                                        nullptr, nullptr);
        view = std::make_unique<MessageView>(host->hwnd(), nullptr);
        MoveWindow(view->hwnd(), 0, 0, 240, 320, TRUE);
        alice = Contact("Alice");
        bob = Contact("Bob");
    }
    ~MessageViewTest() override
    {
        testdevice::SaveScreenshotOnFailure("message-view-");
        view.reset();
        host.reset();
        for (MessageHandle message : messages)
            QV_ReleaseMessage(message);
        QV_ReleaseContact(alice);
        QV_ReleaseContact(bob);
        PlatformTest_RunUntilIdle();
        QV_API_Cleanup();
        platform_test::ResetShell();
    }

    static ContactHandle Contact(const char* name)
    {
        ContactData data {};
        data.size = sizeof data;
        data.mask = kContactMaskNickname;
        data.nickname = name;
        return QV_CreateContact(&data);
    }

    MessageItem* Add(const Incoming& incoming)
    {
        MessageData record {};
        record.size = sizeof record;
        record.mask = kMessageMaskSender | kMessageMaskContentType | kMessageMaskBody | kMessageMaskComplete
            | kMessageMaskOrigin;
        // One length in the store: what arrived is announced, what went out is counted.
        record.mask |= incoming.origin == 0 ? kMessageMaskTotalLength2 : kMessageMaskTotalLength;
        record.sender = incoming.sender;
        record.contentType = incoming.contentType;
        record.body = incoming.body.data();
        record.bodyLength = static_cast<int32_t>(incoming.body.size());
        record.complete = incoming.complete;
        record.origin = incoming.origin;
        record.totalLength = incoming.totalLength;
        record.totalLength2 = incoming.transferred;
        MessageHandle message = QV_CreateMessage(&record);
        messages.push_back(message);
        return view->AddMessage(message);
    }

    void Paint()
    {
        InvalidateRect(view->hwnd(), nullptr, FALSE);
        UpdateWindow(view->hwnd());
        PlatformTest_RunUntilIdle();
    }

    COLORREF Pixel(int x, int y)
    {
        POINT point { x, y };
        ClientToScreen(view->hwnd(), &point);
        return PlatformTest_ScreenPixel(point.x, point.y);
    }

    void SaveScreen(const std::string& name)
    {
        std::filesystem::create_directories(YARVO_GALLERY_DIR);
        EXPECT_TRUE(PlatformTest_SaveScreenshot((std::string(YARVO_GALLERY_DIR) + "/" + name + ".png").c_str()));
    }

    Theme& theme() { return *GetThemeManager()->CurrentTheme(); }

    FreshScreen screen { kScreenSizes[0] };
    std::unique_ptr<Window> host;
    std::unique_ptr<MessageView> view;
    ContactHandle alice { nullptr };
    ContactHandle bob { nullptr };
    std::vector<MessageHandle> messages;
};

TEST_F(MessageViewTest, ARunOfOneSenderIsOneBubbleAndAStatusLineEndsIt)
{
    MessageItem* first = Add({ .sender = alice, .body = "one" });
    MessageItem* second = Add({ .sender = alice, .body = "two" });
    view->AddStatusLine(u"logged in");
    MessageItem* third = Add({ .sender = alice, .body = "three" });
    MessageItem* bobs = Add({ .sender = bob, .body = "four" });
    Paint();
    SaveScreen("message-view-runs-240x320");

    EXPECT_TRUE(first->IsFirstOfRun() && !first->IsLastOfRun());
    EXPECT_TRUE(!second->IsFirstOfRun() && second->IsLastOfRun());
    EXPECT_TRUE(third->IsFirstOfRun() && third->IsLastOfRun()) << "the status line ended the run";
    EXPECT_TRUE(bobs->IsFirstOfRun() && bobs->IsLastOfRun());

    RECT client {};
    GetClientRect(view->hwnd(), &client);
    const int L = client.left + MessageItem::Margin();
    const int middle = (client.left + client.right) / 2;
    const RECT one = view->GetItemRect(0);
    const RECT two = view->GetItemRect(1);
    const RECT three = view->GetItemRect(3);
    const RECT four = view->GetItemRect(4);
    const COLORREF outline = theme().OtherBubbleOutline;
    const COLORREF fill = theme().OtherBubbleFill;
    ASSERT_NE(outline, fill);

    // One left edge from the first row's bevel down to the second row's.
    for (int y = one.top + 3; y <= two.bottom - 7; ++y)
        ASSERT_EQ(Pixel(L, y), outline) << "y " << y;
    // Across the joint the bubble is filled: no top edge on the second row, no gap.
    for (int y = one.bottom - 2; y < two.top + 2; ++y)
        EXPECT_EQ(Pixel(middle, y), fill) << "y " << y;
    // The run ends above the second row's bottom: the bottom edge, then the view behind it.
    EXPECT_EQ(Pixel(middle, two.bottom - 5), outline);
    EXPECT_NE(Pixel(middle, two.bottom - 2), fill);
    EXPECT_NE(Pixel(middle, two.bottom - 2), outline);
    // After the status line a new bubble starts with its top edge, and so does Bob's.
    EXPECT_EQ(Pixel(middle, three.top + 1), outline);
    EXPECT_EQ(Pixel(middle, four.top + 1), outline);
    EXPECT_NE(Pixel(middle, three.bottom - 2), fill) << "the third row ends its own bubble";
}

// A status line between an older line and the first message keeps them apart.
TEST_F(MessageViewTest, AnOlderLineAboveAStatusLineStartsItsOwnBubble)
{
    view->AddStatusLine(u"logged in");
    MessageItem* below = Add({ .sender = alice, .body = "below" });
    MessageData record {};
    record.size = sizeof record;
    record.mask = kMessageMaskSender | kMessageMaskContentType | kMessageMaskBody | kMessageMaskComplete
        | kMessageMaskOrigin;
    record.sender = alice;
    record.contentType = "text/plain";
    record.body = "older";
    record.bodyLength = 5;
    record.complete = 1;
    record.origin = 3;
    MessageHandle message = QV_CreateMessage(&record);
    messages.push_back(message);
    view->AddHistoryPlaceholder();
    MessageItem* older = view->PlaceHistoryMessage(message, 0);
    ASSERT_NE(older, nullptr);
    EXPECT_TRUE(older->IsFirstOfRun() && older->IsLastOfRun());
    EXPECT_TRUE(below->IsFirstOfRun());
    MessageItem* next = Add({ .sender = alice, .body = "next" });
    EXPECT_FALSE(next->IsFirstOfRun()) << "joins the message above it, not the older line";
    EXPECT_TRUE(older->IsLastOfRun());
}

TEST_F(MessageViewTest, TheUsersOwnConsecutiveMessagesJoinInABubbleOfTheirOwnColour)
{
    MessageItem* first = Add({ .body = "mine", .origin = 0 });
    MessageItem* second = Add({ .body = "mine too", .origin = 0 });
    Paint();
    EXPECT_EQ(first->GetKind(), MessageItem::Kind::Own);
    EXPECT_TRUE(first->IsFirstOfRun() && !first->IsLastOfRun() && !second->IsFirstOfRun());
    const RECT one = view->GetItemRect(0);
    EXPECT_EQ(Pixel(MessageItem::Margin(), one.top + 5), theme().OwnBubbleOutline);
}

TEST_F(MessageViewTest, RowsMeasureAgainWhenTheFontsChange)
{
    Add({ .sender = alice, .body = "a line of text" });
    const int before = view->GetItemRect(0).bottom - view->GetItemRect(0).top;
    QV_SetSettingLong("Core/Display/Font/Size", 2);
    ResetFonts();
    QV_EventRaise(kEventGuiRefresh, nullptr);
    const int after = view->GetItemRect(0).bottom - view->GetItemRect(0).top;
    QV_SetSettingLong("Core/Display/Font/Size", 0);
    ResetFonts();
    EXPECT_GT(after, before);
}

TEST_F(MessageViewTest, TimeStampsShowSecondsTodayYesterdayWithoutAndTheDateBefore)
{
    TimeOfDay now {};
    CurrentTime(now);
    auto shown = [](int32_t seconds) { return WideToUtf8(MessageItem::FormatTime(seconds, 0)); };
    const std::string today = shown(now.seconds);
    EXPECT_EQ(today.size(), 8u) << today << ": hh:mm:ss";
    const std::string yesterday = shown(now.seconds - 86400);
    const std::string prefix = std::string(QV_GetPhrase("yesterday")) + ", ";
    EXPECT_EQ(yesterday.substr(0, prefix.size()), prefix) << yesterday;
    EXPECT_EQ(yesterday.size(), prefix.size() + 5) << yesterday << ": the time without seconds";
    const std::string older = shown(now.seconds - 10 * 86400);
    EXPECT_EQ(std::count(older.begin(), older.end(), '/'), 2) << older << ": the short date";
    EXPECT_EQ(older.find(':'), std::string::npos) << older;
}

// A tap on a link in a text row opens it, with the hand under the stylus; a tap beside it only
// selects the row.
TEST_F(MessageViewTest, ATapOnALinkInARowOpensIt)
{
    Add({ .sender = alice, .body = "first" });
    auto* row = dynamic_cast<TextMessageItem*>(Add({ .sender = alice, .body = "see http://x.org/a now" }));
    ASSERT_NE(row, nullptr);
    Paint();
    RECT link {};
    for (const auto& element : row->Text().Elements())
        if (element->IsLink() && !element->Rects().empty())
            link = element->Rects().front();
    ASSERT_FALSE(IsRectEmpty(&link));
    const RECT rect = view->GetItemRect(1);
    // Content origin: the bubble's inner left edge, below the header line.
    POINT at { rect.left + MessageItem::Margin() + view->AvatarColumn() + 3 + (link.left + link.right) / 2,
               rect.top + GetSmallLineHeight() + (link.top + link.bottom) / 2 };
    ClientToScreen(view->hwnd(), &at);
    platform_test::ClearShellExecutions();
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    SetCursor(arrow);
    // Down a little left of the middle, then along the link: further than a tap and hold lets
    // the stylus wander, so the move reaches the list.
    ASSERT_GT(link.right - link.left, 20);
    PlatformTest_StylusDown(at.x - 8, at.y);
    PlatformTest_StylusMove(at.x, at.y);
    PlatformTest_StylusUp(at.x, at.y);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND)) << "the hand over the link";
    EXPECT_EQ(view->Selection(), 1);
    std::vector<platform_test::ShellExecution> opened = platform_test::ShellExecutions();
    ASSERT_EQ(opened.size(), 1u) << "the first tap selects and opens";
    EXPECT_EQ(opened.back().file, u"http://x.org/a");

    POINT beside { rect.right - 20, rect.bottom - 8 };
    ClientToScreen(view->hwnd(), &beside);
    SetCursor(arrow);
    PlatformTest_StylusDown(beside.x - 8, beside.y);
    PlatformTest_StylusMove(beside.x, beside.y);
    PlatformTest_StylusUp(beside.x, beside.y);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(GetCursor(), arrow) << "no hand beside the link";
    EXPECT_EQ(platform_test::ShellExecutions().size(), 1u);
}

// The avatar column follows the view's width in inches.
TEST_F(MessageViewTest, AvatarsShowFromThreeInchesOfWidth)
{
    struct Case {
        int width, dpi, column, avatar;
    };
    const Case cases[] = { { 240, 96, 0, 0 }, { 400, 96, 26, 22 }, { 600, 96, 36, 32 },
                           { 480, 192, 0, 0 }, { 800, 192, 26, 22 }, { 1100, 192, 36, 32 } };
    for (const Case& c : cases) {
        testdevice::ScreenScope scope(std::max(c.width, 240), 320, c.dpi, u"PocketPC");
        ResetFonts();
        MoveWindow(host->hwnd(), 0, 0, c.width, 320, TRUE);
        MoveWindow(view->hwnd(), 0, 0, c.width, 320, TRUE);
        EXPECT_EQ(view->AvatarColumn(), c.column) << c.width << " at " << c.dpi;
        EXPECT_EQ(view->AvatarSize(), c.avatar) << c.width << " at " << c.dpi;
    }
    ResetFonts();
}

// Progress bars: {what the row is, the fill expected as a fraction of the bar, or none}.
struct ProgressCase {
    const char* name;
    Incoming incoming;
    int64_t numerator;
    int64_t denominator; // 0: no bar
};

class ProgressBarTest : public MessageViewTest, public ::testing::WithParamInterface<ProgressCase> { };

TEST_P(ProgressBarTest, FillsTheShareThatArrivedAndNeverLeavesItsBox)
{
    const ProgressCase& test = GetParam();
    Incoming incoming = test.incoming;
    if (!incoming.sender && incoming.origin != 0)
        incoming.sender = alice;
    MessageItem* row = Add(incoming);
    Paint();
    int64_t done = 0;
    int64_t total = 0;
    ASSERT_EQ(row->Progress(done, total), test.denominator != 0);

    const RECT rect = view->GetItemRect(0);
    HDC dc = GetDC(view->hwnd());
    RECT box = MessageItem::ProgressBox(dc, rect);
    ReleaseDC(view->hwnd(), dc);
    const COLORREF bar = row->GetKind() == MessageItem::Kind::Own ? theme().MessageHeaderOwn : theme().MessageHeaderOther;
    const int y = (box.top + box.bottom) / 2;
    InflateRect(&box, -2, -2);
    if (test.denominator == 0) {
        EXPECT_NE(Pixel(box.left, y), bar) << "no outline";
        return;
    }
    EXPECT_EQ(Pixel(box.left, y), bar) << "the outline";
    InflateRect(&box, -2, -2);
    const int inner = box.right - box.left;
    const int expected = static_cast<int>(inner * test.numerator / test.denominator);
    int filled = 0;
    while (filled < inner && Pixel(box.left + filled, y) == bar)
        ++filled;
    EXPECT_EQ(filled, expected);
    // Right of the bar's box there is bubble, never bar.
    for (int x = box.right + 2; x < rect.right; ++x)
        ASSERT_NE(Pixel(x, y), bar) << "x " << x;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProgressBarTest,
    ::testing::Values(
        ProgressCase { "quarter-received", { .body = std::string(250, 'v'), .contentType = "audio/x-speex", .complete = 0, .totalLength = 1000 }, 1, 4 },
        ProgressCase { "more-than-announced", { .body = std::string(250, 'v'), .contentType = "audio/x-speex", .complete = 0, .totalLength = 100 }, 1, 1 },
        ProgressCase { "received-whole", { .body = std::string(250, 'v'), .contentType = "audio/x-speex", .complete = 1, .totalLength = 250 }, 0, 0 },
        ProgressCase { "no-total", { .body = std::string(250, 'v'), .contentType = "audio/x-speex", .complete = 0 }, 0, 0 },
        ProgressCase { "own-sent-part", { .body = std::string(1000, ' '), .origin = 0, .transferred = 300 }, 3, 10 },
        ProgressCase { "own-sent-whole", { .body = std::string(1000, ' '), .origin = 0, .transferred = 1000 }, 0, 0 }),
    [](const ::testing::TestParamInfo<ProgressCase>& info) {
        std::string name = info.param.name;
        std::erase(name, '-');
        return name;
    });

TEST(ProgressFill, IsComputedWideAndClampedToTheBar)
{
    struct Case {
        int inner;
        int64_t done, total;
        int expected;
    };
    const Case cases[] = {
        { 60, 0, 100, 0 },
        { 60, 50, 100, 30 },
        { 60, 100, 100, 60 },
        { 60, 250, 100, 60 },                      // the sender announced less than came
        { 60, 5, 0, 0 },                           // nothing announced
        { 60, -5, 100, 0 },
        { 200, INT32_MAX / 2, INT32_MAX, 99 },     // inner x done overflows 32 bits
        { 200, INT32_MAX, INT32_MAX, 200 },
        { 0, 5, 10, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressFill(c.inner, c.done, c.total), c.expected) << c.inner << " " << c.done << "/" << c.total;
}


// A row's menu: {the item chosen (separators count), what it did}.
struct MenuCase {
    const char* name;
    int position;
    std::u16string clipboard;
    std::u16string opened;
    std::u16string joined;
    int selected;
    int then { -1 }; // the item of the submenu the first choice opened
    bool propertiesShown { false };
};

class RowMenuTest : public MessageViewTest, public ::testing::WithParamInterface<MenuCase> {
protected:
    static intptr_t OnJoin(void* context, void* parameter)
    {
        *static_cast<std::u16string*>(context) = static_cast<const char16_t*>(parameter);
        return 1;
    }
    static intptr_t OnProperties(void* context, void* parameter)
    {
        *static_cast<void**>(context) = parameter;
        return 1;
    }
};

TEST_P(RowMenuTest, OffersTheBodysLinksAndGroupsAndDoesWhatIsChosen)
{
    const MenuCase& test = GetParam();
    std::u16string joined;
    QV_RegisterFunction("Windows/Group/Join", &RowMenuTest::OnJoin, &joined);
    void* propertiesOf = nullptr;
    QV_RegisterFunction("Contact/Properties", &RowMenuTest::OnProperties, &propertiesOf);
    Add({ .sender = alice, .body = "first" });
    MessageItem* row = Add({ .sender = alice, .body = "See www.example.com, [Test room] or\rhttp://x.org/a b [open" });
    Paint();
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    platform_test::ClearShellExecutions();

    MenuDriver driver;
    driver.Post([&] {
        platform_test::ChoosePopupMenuItem(test.position);
        if (test.then >= 0)
            platform_test::ChoosePopupMenuItem(test.then);
    });
    RECT rect = view->GetItemRect(1);
    POINT at { rect.left + 10, rect.top + 10 };
    ClientToScreen(view->hwnd(), &at);
    row->ContextMenu(at);
    QV_UnregisterFunction("Windows/Group/Join");
    QV_UnregisterFunction("Contact/Properties");

    std::u16string clipboard;
    if (OpenClipboard(nullptr)) {
        if (auto* text = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT)))
            clipboard = text;
        CloseClipboard();
    }
    EXPECT_EQ(clipboard, test.clipboard);
    std::vector<platform_test::ShellExecution> opened = platform_test::ShellExecutions();
    EXPECT_EQ(opened.empty() ? std::u16string() : opened.back().file, test.opened);
    EXPECT_EQ(joined, test.joined);
    EXPECT_EQ(view->Selection(), test.selected);
    EXPECT_EQ(propertiesOf, test.propertiesShown ? static_cast<void*>(alice) : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, RowMenuTest,
    ::testing::Values(
        MenuCase { "copy", 0, u"See www.example.com, [Test room] or\rhttp://x.org/a b [open", u"", u"", 1 },
        // A link runs to a space or a carriage return, its comma and all.
        MenuCase { "first-link", 1, u"", u"http://www.example.com,", u"", 1 },
        MenuCase { "second-link", 2, u"", u"http://x.org/a", u"", 1 },
        // An opening bracket without its closing one offers nothing.
        MenuCase { "group", 3, u"", u"", u"Test room", 1 },
        // Then a separator and the sender's contact menu: block, a separator, properties.
        MenuCase { "contact-properties", 5, u"", u"", u"", 1, 2, true },
        MenuCase { "jump-to-top", 7, u"", u"", u"", 0 },
        MenuCase { "jump-to-bottom", 8, u"", u"", u"", 1 }),
    [](const ::testing::TestParamInfo<MenuCase>& info) {
        std::string name = info.param.name;
        std::erase(name, '-');
        return name;
    });

}
