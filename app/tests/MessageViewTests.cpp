// The message view's rows as pixels: bubbles that join along one sender's run and end at a status
// line, and the progress bar of a message on its way.
#include "chat/EventItem.h"
#include "chat/ImageMessageItem.h"
#include "chat/MessageItem.h"
#include "chat/MessageView.h"
#include "chat/RichText.h"

#include "MessageRecords.h"
#include "ScreenSizes.h"
#include "SolidPicture.h"

#include "../../toolkit/tests/DialogScript.h"
#include "../../toolkit/tests/MenuDriver.h"
#include "shell/AdminActionTable.h"

#include <toolkit/ComboBox.h>
#include <toolkit/ControlWindowClass.h>
#include <toolkit/FileDialog.h>
#include <toolkit/FontCache.h>
#include <toolkit/Timer.h>
#include <toolkit/ThemeManager.h>
#include <toolkit/Window.h>

#include <api/Api.h>
#include <api/Connection.h>
#include <common/Image.h>
#include <common/TextConversion.h>
#include <common/TimeOfDay.h>

#include <DeviceTest.h>
#include <platform/DeviceSimulator.h>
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
    const char* caption { nullptr };
    const char* advertUrl { nullptr };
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
        if (incoming.caption) {
            record.mask |= kMessageMaskCaption;
            record.caption = incoming.caption;
        }
        if (incoming.advertUrl) {
            record.mask |= kMessageMaskAdvertUrl;
            record.advertUrl = incoming.advertUrl;
        }
        MessageHandle message = QV_CreateMessage(&record);
        messages.push_back(message);
        return view->AddMessage(message);
    }

    // A view of its own for the next case: no rows above.
    void FreshView()
    {
        view = std::make_unique<MessageView>(host->hwnd(), nullptr);
        MoveWindow(view->hwnd(), 0, 0, 240, 320, TRUE);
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

// A row keeps its text as last drawn between paints: after each change the view shows what a
// view made afresh for the same messages shows, and the change shows.
TEST_F(MessageViewTest, AfterAChangeTheViewShowsWhatAFreshViewShows)
{
    // Still one line: the row keeps its size, its text changes.
    const std::string grown = "Fine, thanks, x";
    const struct {
        const char* change;
        std::function<void(MessageView&, const std::vector<MessageHandle>&)> make;
    } cases[] = {
        { "the body grows while it arrives",
          [&](MessageView&, const std::vector<MessageHandle>& sent) {
              MessageData record {};
              record.size = sizeof record;
              record.mask = kMessageMaskBody;
              record.body = grown.data();
              record.bodyLength = static_cast<int32_t>(grown.size());
              QV_SetMessageData(sent[1], &record);
          } },
        { "the row is chosen",
          [](MessageView& shown, const std::vector<MessageHandle>&) {
              SetFocus(shown.hwnd());
              shown.SetSelection(1);
          } },
        { "a larger font",
          [](MessageView&, const std::vector<MessageHandle>&) {
              QV_SetSettingLong("Core/Display/Font/Size", 2);
              ResetFonts();
              QV_EventRaise(kEventGuiRefresh, nullptr);
          } },
        { "another theme",
          [](MessageView&, const std::vector<MessageHandle>&) {
              QV_SetVariantString("my_profile/privileges", "1050624"); // every theme is open to premium users
              GetThemeManager()->SelectTheme(ThemeManager::Cute);
          } },
        { "a narrower view",
          [](MessageView& shown, const std::vector<MessageHandle>&) { MoveWindow(shown.hwnd(), 0, 0, 170, 320, TRUE); } },
    };
    auto pixels = [this] {
        RECT client {};
        GetClientRect(view->hwnd(), &client);
        std::vector<COLORREF> shown;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x)
                shown.push_back(Pixel(x, y));
        return shown;
    };
    auto fresh = [this] {
        view = std::make_unique<MessageView>(host->hwnd(), nullptr);
        MoveWindow(view->hwnd(), 0, 0, 240, 320, TRUE);
        for (MessageHandle message : messages)
            view->AddMessage(message);
        view->JumpTo(true);
    };
    Add({ .sender = alice, .body = "Hello there, how is the weather where you are today?" });
    Add({ .sender = bob, .body = "Fine, thanks" });
    Add({ .body = "Good to hear :) see you [Lounge]" });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        fresh();
        Paint();
        const std::vector<COLORREF> before = pixels();
        c.make(*view, messages);
        Paint();
        const std::vector<COLORREF> after = pixels();
        EXPECT_NE(after, before);
        fresh();
        c.make(*view, messages);
        Paint();
        EXPECT_EQ(pixels(), after);

        GetThemeManager()->SelectTheme(ThemeManager::Classic);
        QV_SetSettingLong("Core/Display/Font/Size", 0);
        ResetFonts();
    }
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

// A long chat keeps only the words its rows show: a row scrolled out of sight lets them go, and
// brought back it paints as it did.
TEST_F(MessageViewTest, ARowOutOfSightLetsItsWordsGoAndPaintsAsBeforeWhenBack)
{
    auto* first = dynamic_cast<TextMessageItem*>(Add({ .sender = alice, .body = "see http://x.org/a now :) and then" }));
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 40; ++i)
        Add({ .sender = i % 2 ? alice : bob, .body = "line " + std::to_string(i) + " of a chat that goes on and on" });
    auto pixels = [this](const RECT& rect) {
        std::vector<COLORREF> shown;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                shown.push_back(Pixel(x, y));
        return shown;
    };
    view->JumpTo(true);
    Paint();
    const RECT row = view->GetItemRect(0);
    ASSERT_GT(row.bottom - row.top, GetSmallLineHeight());
    const std::vector<COLORREF> before = pixels(row);
    EXPECT_TRUE(first->HoldsWords());
    view->JumpTo(false);
    Paint();
    EXPECT_FALSE(first->HoldsWords()) << "out of sight";
    int holding = 0;
    for (const auto& each : view->GetRows())
        if (auto* text = dynamic_cast<TextMessageItem*>(each.Get()))
            holding += text->HoldsWords() ? 1 : 0;
    EXPECT_LE(holding, view->PaintedRowCount()) << "only the rows in sight hold their words";
    view->JumpTo(true);
    Paint();
    EXPECT_TRUE(first->HoldsWords());
    const RECT back = view->GetItemRect(0);
    EXPECT_TRUE(EqualRect(&row, &back));
    EXPECT_EQ(pixels(row), before) << "painted as before";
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

namespace {

// What a translated template reads with the names put in, found independently of the row.
std::string Filled(const char* key, std::vector<std::pair<std::string, std::string>> names)
{
    std::string text = QV_GetPhrase(key);
    for (const auto& [marker, name] : names) {
        size_t at = text.find(marker);
        if (at != std::string::npos)
            text.replace(at, marker.size(), name);
    }
    return text;
}

// Event rows: {what arrived, the text its row shows}.
struct EventCase {
    const char* name;
    const char* contentType;
    std::string body;
    std::string shown;
};

class EventRowTest : public MessageViewTest, public ::testing::WithParamInterface<EventCase> {
protected:
    static EventItem* EventAt(MessageView& view, size_t index)
    {
        return index < view.GetRows().size() ? dynamic_cast<EventItem*>(view.GetRows()[index].Get()) : nullptr;
    }
};

TEST_P(EventRowTest, ShowsTheSentenceOfItsEvent)
{
    const EventCase& test = GetParam();
    EXPECT_EQ(Add({ .sender = alice, .body = test.body, .contentType = test.contentType }), nullptr)
        << "an event is no bubble";
    EventItem* row = EventAt(*view, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(WideToUtf8(row->Text()), test.shown);
    EXPECT_EQ(row->GetText(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EventRowTest,
    ::testing::Values(
        EventCase { "ban", "morvanta/x-admin", AdminBody(4, "Bob"),
                    Filled("banned", { { "(TARGET)", "Bob" }, { "(SOURCE)", "Alice" } }) },
        EventCase { "admin", "morvanta/x-admin", AdminBody(1, "Bob"),
                    Filled("admined", { { "(TARGET)", "Bob" }, { "(SOURCE)", "Alice" } }) },
        EventCase { "regularise", "morvanta/x-admin", AdminBody(0, "Bob"),
                    Filled("regularized", { { "(TARGET)", "Bob" }, { "(SOURCE)", "Alice" } }) },
        EventCase { "kick", "morvanta/x-admin", AdminBody(16, "Bob"),
                    Filled("kicked", { { "(TARGET)", "Bob" }, { "(SOURCE)", "Alice" } }) },
        EventCase { "unknown-action", "morvanta/x-admin", AdminBody(32, "Bob"), "" },
        // A name that reads like a marker is a name: it is not filled in again.
        EventCase { "marker-in-name", "morvanta/x-admin", AdminBody(8, "(SOURCE)"),
                    Filled("silenced", { { "(TARGET)", "\x01" }, { "(SOURCE)", "Alice" }, { "\x01", "(SOURCE)" } }) },
        // Another client's short body: nothing past it is read.
        EventCase { "short-admin-body", "morvanta/x-admin", LittleEndianBytes(4, 4),
                    Filled("banned", { { "(TARGET)", "" }, { "(SOURCE)", "Alice" } }) },
        EventCase { "empty-admin-body", "morvanta/x-admin", "", "" },
        EventCase { "joined", "morvanta/x-group", LittleEndianBytes(0, 4),
                    Filled("joined the group", { { "(PERSON)", "Alice" } }) },
        EventCase { "left", "morvanta/x-group", LittleEndianBytes(1, 4),
                    Filled("left the group", { { "(PERSON)", "Alice" } }) },
        EventCase { "group-other", "morvanta/x-group", LittleEndianBytes(2, 4), "" },
        EventCase { "server-event", "morvanta/x-event", "Maintenance at noon", "Maintenance at noon" }),
    [](const ::testing::TestParamInfo<EventCase>& info) {
        std::string name = info.param.name;
        std::erase(name, '-');
        return name;
    });

// The acting member of a notice, by the names its record carries.
struct ActorCase {
    const char* customNickname;
    const char* nickname;
    const char* userName;
    const char* named;
};

class EventActorTest : public MessageViewTest, public ::testing::WithParamInterface<ActorCase> { };

TEST_P(EventActorTest, IsNamedAsTheUserNamedItElseByItsNickname)
{
    const ActorCase& test = GetParam();
    ContactData data {};
    data.size = sizeof data;
    data.mask = kContactMaskNickname | kContactMaskUserName | kContactMaskCustomNickname;
    data.customNickname = test.customNickname;
    data.nickname = test.nickname;
    data.userName = test.userName;
    ContactHandle actor = QV_CreateContact(&data);
    Add({ .sender = actor, .body = AdminBody(4, "Bob"), .contentType = "morvanta/x-admin" });
    Add({ .sender = actor, .body = LittleEndianBytes(1, 4), .contentType = "morvanta/x-group" });
    ASSERT_EQ(view->GetRows().size(), 2u);
    auto* admin = dynamic_cast<EventItem*>(view->GetRows()[0].Get());
    auto* group = dynamic_cast<EventItem*>(view->GetRows()[1].Get());
    ASSERT_TRUE(admin && group);
    EXPECT_EQ(WideToUtf8(admin->Text()), Filled("banned", { { "(TARGET)", "Bob" }, { "(SOURCE)", test.named } }));
    EXPECT_EQ(WideToUtf8(group->Text()), Filled("left the group", { { "(PERSON)", test.named } }));
    QV_ReleaseContact(actor);
}

INSTANTIATE_TEST_SUITE_P(
    Names, EventActorTest,
    ::testing::Values(ActorCase { "Ali", "Alice", "alice01", "Ali" }, ActorCase { "", "Alice", "alice01", "Alice" },
                      // A notice shows no user name: the name stays empty.
                      ActorCase { "", "", "alice01", "" }),
    [](const ::testing::TestParamInfo<ActorCase>& info) { return std::to_string(info.index); });

TEST_F(EventRowTest, AnEventSplitsARunAndALongOneWrapsOverMoreLines)
{
    MessageItem* before = Add({ .sender = alice, .body = "one" });
    Add({ .sender = alice, .body = AdminBody(8, "Bob"), .contentType = "morvanta/x-admin" });
    MessageItem* after = Add({ .sender = alice, .body = "two" });
    Add({ .sender = bob, .body = "Service notice: " + std::string(20, 'x') + " the server restarts at noon today",
          .contentType = "morvanta/x-event" });
    view->AddStatusLine(u"logged in");
    Paint();
    SaveScreen("message-view-events-240x320");
    EXPECT_TRUE(before->IsLastOfRun() && after->IsFirstOfRun()) << "two bubbles";

    EventItem* admin = EventAt(*view, 1);
    EventItem* notice = EventAt(*view, 3);
    EventItem* status = EventAt(*view, 4);
    ASSERT_TRUE(admin && notice && status);
    const RECT adminRect = view->GetItemRect(1);
    const RECT noticeRect = view->GetItemRect(3);
    HDC dc = GetDC(view->hwnd());
    SelectObject(dc, GetSmallFont()->Handle());
    RECT one { 0, 0, 200, 0 };
    DrawTextW(dc, u"x", 1, &one, DT_CALCRECT | DT_WORDBREAK);
    ReleaseDC(view->hwnd(), dc);
    const int line = one.bottom - one.top;
    EXPECT_EQ(adminRect.bottom - adminRect.top, line + 2);
    EXPECT_GE(noticeRect.bottom - noticeRect.top, 2 * line + 2) << "wrapped";

    // Each in its own colour, indented like the bubbles.
    auto colourIn = [&](const RECT& rect, COLORREF colour) {
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                if (Pixel(x, y) == colour)
                    return x;
        return -1;
    };
    const int indent = colourIn(adminRect, theme().EventText);
    EXPECT_GE(indent, MessageItem::Margin() + 3);
    EXPECT_GE(colourIn(view->GetItemRect(4), theme().StatusLineText), MessageItem::Margin() + 3);
}

class EventMenuTest : public EventRowTest {
protected:
    EventMenuTest()
    {
        primary = QV_GetPrimaryService();
        QV_RegisterFunction(ServiceFunctionName(kServiceGetMyHandle, primary).c_str(), &EventMenuTest::Me, this);
        room = QV_GetGroup(5001, 1);
    }
    ~EventMenuTest() override
    {
        QV_UnregisterFunction(ServiceFunctionName(kServiceGetMyHandle, primary).c_str());
        QV_ReleaseGroup(room);
        QV_ReleaseService(primary);
    }
    static intptr_t Me(void* context, void*)
    {
        return reinterpret_cast<intptr_t>(QV_DuplicateContactHandle(static_cast<EventMenuTest*>(context)->me));
    }

    // The items of the row's menu; empty when none opened.
    std::vector<std::u16string> MenuOf(size_t index)
    {
        std::vector<std::u16string> items;
        MenuDriver driver;
        driver.Post([&] {
            items = platform_test::PopupMenuItems();
            platform_test::DismissPopupMenu();
        });
        RECT rect = view->GetItemRect(static_cast<int>(index));
        POINT at { rect.left + 10, rect.top + 2 };
        ClientToScreen(view->hwnd(), &at);
        view->GetRows()[index]->ContextMenu(at);
        return items;
    }

    MessageHandle GroupMessage(ContactHandle sender, const char* type, const std::string& body)
    {
        MessageHandle message = CreateCompleteMessage(sender, room, true, type, body, 1);
        messages.push_back(message);
        return message;
    }

    ServiceHandle primary { nullptr };
    GroupHandle room { nullptr };
    ContactHandle me { nullptr };
};

TEST_F(EventMenuTest, AnotherMembersEventOffersTheirContactMenuAndTheUsersOwnOffersNone)
{
    me = bob;
    view->AddMessage(GroupMessage(alice, "morvanta/x-admin", AdminBody(8, "Bob")));
    view->AddMessage(GroupMessage(alice, "morvanta/x-group", LittleEndianBytes(0, 4)));
    view->AddMessage(GroupMessage(bob, "morvanta/x-group", LittleEndianBytes(1, 4)));
    view->AddStatusLine(u"logged in");
    EXPECT_EQ(MenuOf(0), std::vector<std::u16string> { Utf8ToWide(QV_GetPhrase("contact")) });
    EXPECT_EQ(MenuOf(1), std::vector<std::u16string> { Utf8ToWide(QV_GetPhrase("contact")) });
    EXPECT_TRUE(MenuOf(2).empty()) << "the user's own leaving";
    EXPECT_TRUE(MenuOf(3).empty()) << "a status line";
}

}

namespace {

std::string Picture(int width, int height, const char16_t* type = u"image/png")
{
    return SolidPicture(width, height, type);
}

std::string ReadDeviceFile(const std::u16string& path)
{
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), u"rb");
    if (!file)
        return "<missing>";
    char buffer[4096];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, read);
    std::fclose(file);
    return bytes;
}

std::u16string PictureFolder()
{
    char folder[520] {};
    QV_GetFilePath(2, folder);
    return Utf8ToWide(folder);
}

class ImageRowTest : public MessageViewTest {
protected:
    ~ImageRowTest() override { QV_SetSettingLong("Core/Messages/ShowThumbnails", 1); }

    ImageMessageItem* AddPicture(Incoming incoming)
    {
        if (!incoming.contentType || std::strcmp(incoming.contentType, "text/plain") == 0)
            incoming.contentType = "image/png";
        return dynamic_cast<ImageMessageItem*>(Add(incoming));
    }

    // Pixels of the picture's colour in the row, and the box they fill.
    int PictureArea(int index, RECT* box = nullptr)
    {
        const RECT rect = view->GetItemRect(index);
        RECT found { INT_MAX, INT_MAX, INT_MIN, INT_MIN };
        int count = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                if (Pixel(x, y) == kPictureColour) {
                    ++count;
                    found = RECT { std::min<LONG>(found.left, x), std::min<LONG>(found.top, y),
                                   std::max<LONG>(found.right, x + 1), std::max<LONG>(found.bottom, y + 1) };
                }
        if (box)
            *box = found;
        return count;
    }
};

TEST(ImageThumbnail, FitsTheBubblesWidthThenAnInchOfHeight)
{
    struct Case {
        int width, height, maxWidth, maxHeight;
        LONG fitWidth, fitHeight;
    };
    const Case cases[] = {
        { 2000, 1000, 200, 96, 192, 96 }, // the width step, then the height step
        { 100, 50, 200, 96, 100, 50 },    // small pictures keep their size
        { 50, 400, 200, 96, 12, 96 },
        { 3000, 2, 200, 96, 0, 0 },       // a line too thin to show
        { 0, 100, 200, 96, 0, 0 },
        { 100, 100, 0, 96, 0, 0 },        // no room at all
    };
    for (const Case& c : cases) {
        const SIZE fit = ImageMessageItem::FitThumbnail(c.width, c.height, c.maxWidth, c.maxHeight);
        EXPECT_EQ(fit.cx, c.fitWidth) << c.width << "x" << c.height;
        EXPECT_EQ(fit.cy, c.fitHeight) << c.width << "x" << c.height;
    }
}

TEST_F(ImageRowTest, AThumbnailFillsTheBubbleWidthWithItsCaptionCentredBelow)
{
    const std::string picture = Picture(600, 200);
    ASSERT_FALSE(picture.empty());
    ImageMessageItem* row = AddPicture({ .sender = alice, .body = picture, .caption = "Our new office" });
    ASSERT_NE(row, nullptr);
    Paint();
    SaveScreen("message-view-picture-240x320");
    ASSERT_TRUE(row->HasThumbnail());
    // 240 less both margins and 6: 228 wide, so 76 high.
    const int width = 240 - 2 * MessageItem::Margin() - 6;
    EXPECT_EQ(row->ThumbnailSize().cx, width);
    EXPECT_EQ(row->ThumbnailSize().cy, width / 3);
    RECT box {};
    EXPECT_GT(PictureArea(0, &box), width * (width / 3) * 9 / 10);
    const RECT rect = view->GetItemRect(0);
    EXPECT_NEAR((box.left + box.right) / 2, (rect.left + rect.right) / 2, 2) << "centred";
    // The caption's line below the picture adds its height to the row.
    EXPECT_GT(rect.bottom - rect.top, GetSmallLineHeight() + width / 3 + 8);
    bool captionBelow = false;
    for (int y = box.bottom + 1; y < rect.bottom && !captionBelow; ++y)
        for (int x = rect.left; x < rect.right && !captionBelow; ++x)
            captionBelow = Pixel(x, y) == theme().MessageTextOther;
    EXPECT_TRUE(captionBelow);

    // Five seconds after it was decoded the thumbnail goes; the next paint makes it again.
    SendMessageW(TimerHost::Instance().hwnd(), WM_TIMER, row->Id(), 0);
    EXPECT_FALSE(row->HasThumbnail());
    Paint();
    EXPECT_TRUE(row->HasThumbnail());
}

TEST_F(ImageRowTest, WithoutThumbnailsAPictureIsATappableLinkButAnAdvertisementStillShowsIt)
{
    QV_SetSettingLong("Core/Messages/ShowThumbnails", 0);
    const std::string picture = Picture(120, 60);
    ImageMessageItem* plain = AddPicture({ .sender = alice, .body = picture });
    ImageMessageItem* advert = AddPicture({ .sender = bob, .body = picture, .advertUrl = "http://ads.example/1" });
    ASSERT_TRUE(plain && advert);
    Paint();
    SaveScreen("message-view-picture-link-240x320");
    EXPECT_FALSE(plain->HasThumbnail());
    EXPECT_EQ(PictureArea(0), 0);
    EXPECT_TRUE(advert->HasThumbnail());
    EXPECT_EQ(PictureArea(1), 120 * 60);

    // A tap on the words writes the picture to the picture folder and opens it in the viewer.
    platform_test::ClearShellExecutions();
    const RECT rect = view->GetItemRect(0);
    POINT at { rect.left + MessageItem::Margin() + 3 + 10,
               rect.top + GetSmallLineHeight() + 1 + GetSmallLineHeight() / 2 };
    ClientToScreen(view->hwnd(), &at);
    PlatformTest_Tap(at.x, at.y);
    PlatformTest_RunUntilIdle();
    std::vector<platform_test::ShellExecution> opened = platform_test::ShellExecutions();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].file, PictureFolder() + u"image.png");
    EXPECT_TRUE(opened[0].verb.empty());
    EXPECT_EQ(ReadDeviceFile(opened[0].file), picture);

    // The advertisement's picture opens its link.
    advert->Activate();
    opened = platform_test::ShellExecutions();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].file, u"http://ads.example/1");
}

TEST_F(ImageRowTest, APictureThatDoesNotDecodeKeepsItsPlaceAndShowsNothing)
{
    ImageMessageItem* row = AddPicture({ .sender = alice, .body = "\xff\xd8 not really a picture",
                                         .contentType = "image/jpeg" });
    ASSERT_NE(row, nullptr);
    Paint();
    EXPECT_FALSE(row->HasThumbnail());
    const RECT rect = view->GetItemRect(0);
    EXPECT_GE(rect.bottom - rect.top, GetSmallLineHeight() + GetLogPixelsY()) << "an inch is kept";
}

TEST_F(ImageRowTest, ViewingWritesTheSecondNameWhenTheFirstIsTakenAndBeepsForAnUnknownType)
{
    const std::string picture = Picture(40, 30, u"image/jpeg");
    ImageMessageItem* row = AddPicture({ .sender = alice, .body = picture, .contentType = "image/jpeg" });
    ASSERT_NE(row, nullptr);
    // Something holds the first name, as the viewer holds the last picture on the phone.
    const std::u16string held = PictureFolder() + u"image.jpg";
    ASSERT_TRUE(CreateDirectoryW(held.c_str(), nullptr));
    platform_test::ClearShellExecutions();
    row->SaveToFile();
    std::vector<platform_test::ShellExecution> opened = platform_test::ShellExecutions();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].file, PictureFolder() + u"image1.jpg");
    EXPECT_EQ(ReadDeviceFile(opened[0].file), picture);
    RemoveDirectoryW(held.c_str());

    ImageMessageItem* odd = AddPicture({ .sender = alice, .body = picture, .contentType = "image/x-unknown" });
    ASSERT_NE(odd, nullptr);
    const size_t sounds = platform::simulator::RecordTexts("sound").size();
    odd->SaveToFile();
    EXPECT_EQ(platform_test::ShellExecutions().size(), 1u) << "nothing to open";
    const std::vector<std::string> after = platform::simulator::RecordTexts("sound");
    ASSERT_EQ(after.size(), sounds + 1);
    EXPECT_EQ(after.back(), "beep 0xFFFFFFFF");
}

TEST_F(ImageRowTest, SaveAsKeepsTheBytesForJpegAndReencodesUnderTheNewExtension)
{
    const std::string picture = Picture(64, 48);
    ImageMessageItem* row = AddPicture({ .sender = alice, .body = picture });
    ASSERT_NE(row, nullptr);
    const std::u16string folder = PictureFolder();
    EXPECT_EQ(row->WriteAs(folder + u"kept.jpg", 1), ImageMessageItem::SaveResult::Saved);
    EXPECT_EQ(ReadDeviceFile(folder + u"kept.jpg"), picture) << "the bytes as they came, PNG or not";

    const std::vector<std::u16string> formats = ImageMessageItem::ExtraSaveFormats();
    ASSERT_FALSE(formats.empty());
    ASSERT_EQ(formats[0], u"image/png");
    EXPECT_EQ(row->WriteAs(folder + u"copy.jpg", 2), ImageMessageItem::SaveResult::Saved);
    EXPECT_EQ(ReadDeviceFile(folder + u"copy.jpg"), "<missing>");
    const std::string png = ReadDeviceFile(folder + u"copy.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    Image reread(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    UINT width = 0, height = 0;
    EXPECT_TRUE(reread.Size(width, height));
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 48u);

    ImageMessageItem* broken = AddPicture({ .sender = alice, .body = "not a picture" });
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->WriteAs(folder + u"broken.jpg", 2), ImageMessageItem::SaveResult::ReformatFailed);
    EXPECT_EQ(ReadDeviceFile(folder + u"broken.png"), "<missing>") << "nothing is written";
}

// "save as" from the row's menu: the file dialog offers a fresh default name and the formats
// this phone can write; PNG chosen for a name ending in .jpg, the picture is written re-encoded
// under the same name ending in .png.
TEST_F(ImageRowTest, SaveAsFromTheMenuWritesTheChosenFormatUnderItsOwnExtension)
{
    const std::string picture = SolidPicture(48, 32, u"image/jpeg");
    ImageMessageItem* row = AddPicture({ .sender = alice, .body = picture, .contentType = "image/jpeg" });
    ASSERT_NE(row, nullptr);
    auto dialog = [] {
        HWND form = GetForegroundWindow();
        return form ? dynamic_cast<FileDialog*>(static_cast<Window*>(GetPropW(form, u"Yarvo"))) : nullptr;
    };
    std::u16string proposed;
    std::vector<std::u16string> filters;
    DialogScript script;
    script.Start({ [&] {
                      if (!dialog()) {
                          script.Again();
                          return;
                      }
                      proposed = dialog()->Name(MAX_PATH);
                      HWND box = dialog()->FilterBox()->hwnd();
                      for (int i = 0; i < SendMessageW(box, CB_GETCOUNT, 0, 0); ++i) {
                          WCHAR text[64] {};
                          SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                          filters.push_back(text);
                      }
                      SendMessageW(box, CB_SETCURSEL, 1, 0);
                      SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE),
                                   reinterpret_cast<LPARAM>(box));
                      dialog()->SetName(u"trip.jpg");
                  },
                   [] { PlatformTest_KeyPress(VK_TSOFT1); } });
    MenuDriver driver;
    driver.Post([] { platform_test::ChoosePopupMenuItem(1); });
    row->ContextMenu(POINT { 20, 20 });
    script.StopWatchdog();
    EXPECT_FALSE(script.WatchdogFired());

    ASSERT_EQ(proposed.size(), 13u);
    EXPECT_EQ(proposed.substr(0, 3), u"IMG");
    EXPECT_EQ(proposed.substr(9), u".jpg");
    ASSERT_GE(filters.size(), 2u);
    EXPECT_EQ(filters[0], u"JPEG Image (*.jpg)");
    EXPECT_EQ(filters[1], u"PNG Image (*.png)");
    const std::string png = ReadDeviceFile(u"\\My Documents\\trip.png");
    ASSERT_GT(png.size(), 8u) << png;
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(ReadDeviceFile(u"\\My Documents\\trip.jpg"), "<missing>") << "no empty file under the first name";
}

// An advertisement's picture sent to oneself: the picture with its caption, then its link.
TEST_F(ImageRowTest, AnAdvertisementsMenuSendsThePictureAndItsLinkToTheUser)
{
    ServiceHandle primary = QV_GetPrimaryService();
    const std::string myHandle = ServiceFunctionName(kServiceGetMyHandle, primary);
    QV_RegisterFunction(myHandle.c_str(), [](void* context, void*) -> intptr_t {
        return reinterpret_cast<intptr_t>(QV_DuplicateContactHandle(static_cast<ContactHandle>(context)));
    }, bob);
    struct Sent {
        std::string type, body, caption;
        HandleBlock* target;
    };
    std::vector<Sent> sent;
    Subscription* outgoing = QV_EventSubscribe([](void* context, void* parameter) -> intptr_t {
        MessageData record = MessageRecord(static_cast<MessageHandle>(parameter));
        static_cast<std::vector<Sent>*>(context)->push_back(
            { record.contentType, MessageBodyText(record), record.caption ? record.caption : "", record.target });
        return 0;
    }, kEventMessagesNewOutgoing, &sent, 0);

    const std::string picture = Picture(30, 20);
    ImageMessageItem* row = AddPicture({ .sender = alice, .body = picture, .caption = "Sale",
                                         .advertUrl = "http://ads.example/2" });
    ASSERT_NE(row, nullptr);
    std::vector<std::u16string> items;
    MenuDriver driver;
    driver.Post([&] {
        items = platform_test::PopupMenuItems();
        platform_test::ChoosePopupMenuItem(0);
    });
    row->ContextMenu(POINT { 20, 20 });
    QV_EventUnsubscribe(outgoing);
    QV_UnregisterFunction(myHandle.c_str());
    QV_ReleaseService(primary);

    const std::vector<std::u16string> expected { Utf8ToWide(QV_GetPhrase("send to self")), u"http://ads.example/2",
                                                 Utf8ToWide(QV_GetPhrase("view")), u"",
                                                 Utf8ToWide(QV_GetPhrase("jump to top")),
                                                 Utf8ToWide(QV_GetPhrase("jump to bottom")) };
    EXPECT_EQ(items, expected) << "no saving and no contact menu for an advertisement";
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, "image/png");
    EXPECT_EQ(sent[0].body, picture);
    EXPECT_EQ(sent[0].caption, "Sale");
    EXPECT_EQ(sent[0].target, bob);
    EXPECT_EQ(sent[1].type, "text/plain");
    EXPECT_EQ(sent[1].body, std::string("http://ads.example/2") + '\0');
}

TEST_F(ImageRowTest, MoreOfThePictureArrivingDropsTheThumbnail)
{
    const std::string picture = Picture(100, 50);
    ImageMessageItem* row = AddPicture({ .sender = alice, .body = picture.substr(0, picture.size() / 2),
                                         .complete = 0, .totalLength = static_cast<int32_t>(picture.size()) });
    ASSERT_NE(row, nullptr);
    Paint();
    const std::string rest = picture.substr(picture.size() / 2);
    row->DecodeThumbnail();
    QV_ContinueMessage(row->Message(), rest.data(), static_cast<int32_t>(rest.size()), 1);
    EXPECT_FALSE(row->HasThumbnail());
    Paint();
    EXPECT_TRUE(row->HasThumbnail()) << "the whole picture decodes";
    EXPECT_EQ(PictureArea(0), 100 * 50);
}

}

namespace {

// A row's menu by command id: {the row, the ids of its items in order (0: separator or popup)}.
struct MenuIdCase {
    const char* name;
    const char* contentType;
    bool fromAlice; // else the user's own
    const char* advertUrl;
    std::vector<UINT> ids;
};

constexpr const char* kProgram = "\\Program Files\\Yarvo\\wceload.exe";

class RowMenuIdTest : public ImageRowTest, public ::testing::WithParamInterface<MenuIdCase> { };

TEST_P(RowMenuIdTest, NumbersItsOwnItemsFirstAndTheSharedOnesAfterThem)
{
    const MenuIdCase& test = GetParam();
    const bool picture = std::strncmp(test.contentType, "image/", 6) == 0;
    MessageItem* row = Add({ .sender = test.fromAlice ? alice : nullptr,
                             .body = picture ? Picture(30, 20) : std::string("buy now"),
                             .contentType = test.contentType, .advertUrl = test.advertUrl });
    ASSERT_NE(row, nullptr);
    std::vector<UINT> ids;
    MenuDriver driver;
    driver.Post([&] {
        ids = platform_test::PopupMenuItemIds();
        platform_test::DismissPopupMenu();
    });
    row->ContextMenu(POINT { 20, 20 });
    EXPECT_EQ(ids, test.ids);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowMenuIdTest,
    ::testing::Values(
        // Send to self 2, the link 4, copy 1, jumps 5 and 6.
        MenuIdCase { "text-advert", "text/plain", true, "http://ads.example/3", { 2, 4, 1, 0, 5, 6 } },
        MenuIdCase { "text-advert-not-web", "text/plain", true, kProgram, { 2, 1, 0, 5, 6 } },
        // A picture's own view 1 and save as 2 come first: send to self 3, the link 5, jumps 6 and 7.
        MenuIdCase { "picture-advert", "image/png", true, "http://ads.example/4", { 3, 5, 1, 0, 6, 7 } },
        MenuIdCase { "picture-advert-not-web", "image/png", true, kProgram, { 3, 1, 0, 6, 7 } },
        MenuIdCase { "picture-own", "image/png", false, nullptr, { 1, 2, 0, 6, 7 } },
        MenuIdCase { "picture-other", "image/png", true, nullptr, { 1, 2, 0, 0, 0, 6, 7 } },
        MenuIdCase { "voice-other", "audio/x-speex", true, nullptr, { 1, 0, 0, 0, 5, 6 } }),
    [](const ::testing::TestParamInfo<MenuIdCase>& info) {
        std::string name = info.param.name;
        std::erase(name, '-');
        return name;
    });

// An advertisement whose link is a program or a file: a tap, a double tap or the row's action
// opens nothing; one with a web address opens it.
TEST_F(ImageRowTest, AnAdvertisementOpensOnlyAWebAddress)
{
    struct Case {
        const char* advertUrl;
        bool opens;
    };
    const Case cases[] = {
        { "http://ads.example/5", true },
        { kProgram, false },
        { "\\My Documents\\offer.cab", false },
        { "http:\\..\\.device\\device-id", false },
        { "file:///etc/passwd", false },
    };
    const std::string picture = Picture(60, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advertUrl);
        FreshView();
        MessageItem* text = Add({ .sender = bob, .body = "buy now", .advertUrl = c.advertUrl });
        MessageItem* image = AddPicture({ .sender = bob, .body = picture, .advertUrl = c.advertUrl });
        ASSERT_TRUE(text && image);
        Paint();
        platform_test::ClearShellExecutions();
        // The first word of the text; the middle of the picture.
        const RECT first = view->GetItemRect(0);
        const RECT second = view->GetItemRect(1);
        const POINT taps[] = {
            { first.left + MessageItem::Margin() + 3 + 4, first.top + 1 + GetSmallLineHeight() + GetSmallLineHeight() / 2 },
            { (second.left + second.right) / 2, second.top + GetSmallLineHeight() + 15 },
        };
        for (POINT at : taps) {
            ClientToScreen(view->hwnd(), &at);
            PlatformTest_Tap(at.x, at.y);
            PlatformTest_RunUntilIdle();
        }
        text->Activate();
        image->Activate();
        std::vector<platform_test::ShellExecution> opened = platform_test::ShellExecutions();
        if (c.opens) {
            ASSERT_EQ(opened.size(), 4u) << "two taps and two actions";
            for (const platform_test::ShellExecution& run : opened)
                EXPECT_EQ(WideToUtf8(run.file), c.advertUrl);
        } else {
            EXPECT_TRUE(opened.empty()) << WideToUtf8(opened.front().file);
        }
    }
}

// A body with more web links than the menu numbers before the group names, or before the
// contact's commands (kick and ban among them, which are tried first): the link items stop at
// 100, each opens its own link, and the group names keep their own numbers.
TEST_F(EventMenuTest, ABodysLinkItemsStopShortOfTheGroupAndContactCommands)
{
    uint32_t kick = 0;
    for (const AdminAction& action : AdminActions())
        if (action.flag == 16)
            kick = action.commandId;
    ASSERT_GT(kick, 200u);
    std::u16string joined;
    QV_RegisterFunction(
        "Windows/Group/Join",
        [](void* context, void* parameter) -> intptr_t {
            *static_cast<std::u16string*>(context) = static_cast<const char16_t*>(parameter);
            return 1;
        },
        &joined);
    struct Case {
        const char* name;
        size_t links;
    };
    const Case cases[] = {
        { "a few", 3 },
        { "as many as the items take", 100 },
        { "one reaching the group names", 101 },
        { "as many as reach kicking the sender", kick - 100 + 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshView();
        std::string body = "[Night owls]";
        for (size_t i = 0; i < c.links; ++i)
            body += " http://x.org/" + std::to_string(i);
        MessageItem* row = view->AddMessage(GroupMessage(alice, "text/plain", body));
        ASSERT_NE(row, nullptr);
        const size_t shown = std::min<size_t>(c.links, 100);
        std::vector<std::u16string> items;
        MenuDriver driver;
        driver.Post([&] {
            items = platform_test::PopupMenuItems();
            // The last link item offered.
            platform_test::ChoosePopupMenuItem(static_cast<int>(shown));
        });
        platform_test::ClearShellExecutions();
        joined.clear();
        row->ContextMenu(POINT { 20, 20 });
        ASSERT_GT(items.size(), shown + 1);
        EXPECT_EQ(items[1], u"http://x.org/0");
        EXPECT_EQ(items[shown], Utf8StringToWide("http://x.org/" + std::to_string(shown - 1)));
        EXPECT_EQ(items[shown + 1], u"[Night owls]");
        std::vector<platform_test::ShellExecution> opened = platform_test::ShellExecutions();
        ASSERT_EQ(opened.size(), 1u) << "the chosen link was not opened";
        EXPECT_EQ(opened[0].file, Utf8StringToWide("http://x.org/" + std::to_string(shown - 1)));
        EXPECT_TRUE(joined.empty());
    }
    QV_UnregisterFunction("Windows/Group/Join");
}

}
