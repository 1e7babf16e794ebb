#include "ControlFixture.h"
#include "DialogScript.h"
#include "Gallery.h"
#include "PictureFolder.h"

#include <toolkit/FileBrowserList.h>
#include <toolkit/FileDialog.h>
#include <toolkit/FileItem.h>
#include <toolkit/PictureControl.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <api/Connection.h>
#include <api/Contacts.h>
#include <api/Device.h>
#include <api/Functions.h>
#include <api/Handles.h>
#include <api/Icons.h>
#include <api/Names.h>
#include <api/Services.h>
#include <api/Settings.h>
#include <common/Image.h>
#include <common/TextConversion.h>
#include <language/LanguageManager.h>

#include <platform_shell_test.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 210);

// A solid picture as the imaging factory decodes it.
std::unique_ptr<Image> Solid(int width, int height, COLORREF colour)
{
    std::string bytes = picturefolder::MakePicture(picturefolder::Format::Png, width, height, { colour, colour, colour });
    return std::make_unique<Image>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::u16string Phrase(const char* key)
{
    return Utf8ToWide(TranslatePhrase(key));
}

std::string Narrow(const std::u16string& text)
{
    return WideToUtf8(text);
}

class PictureTest : public ControlTest {
protected:
    PictureTest()
    {
        QV_API_Cleanup();
        MoveWindow(picture.hwnd(), 20, 40, 200, 150, TRUE);
        PlatformTest_RunUntilIdle();
        host.commands.clear();
    }
    ~PictureTest() override
    {
        platform::simulator::Reset();
        QV_API_Cleanup();
    }

    void Paint()
    {
        InvalidateRect(picture.hwnd(), nullptr, FALSE);
        UpdateWindow(picture.hwnd());
        PlatformTest_RunUntilIdle();
    }
    COLORREF At(int x, int y) { return Pixel(picture.hwnd(), x, y); }
    // The shown picture's width and height; 0 x 0 for none.
    std::pair<UINT, UINT> Shown() const
    {
        UINT width = 0;
        UINT height = 0;
        if (picture.GetImage())
            picture.GetImage()->Size(width, height);
        return { width, height };
    }
    size_t CommandsFromPicture() const
    {
        size_t count = 0;
        for (const auto& command : host.commands)
            count += command.control == picture.hwnd();
        return count;
    }

    PictureControl picture { host.hwnd(), u"no picture" };
    DialogScript script;
};

TEST_F(PictureTest, APictureIsScaledDownKeepingItsShapeOrShownAsItIsCentred)
{
    picture.SetEditLabel(false);
    picture.SetRaisedEdge(false);
    struct Case {
        int width, height;
        RECT drawn; // in the 200x150 control
    };
    const Case cases[] = {
        { 400, 100, { 0, 50, 200, 100 } },
        { 100, 300, { 75, 0, 125, 150 } },
        { 50, 30, { 75, 60, 125, 90 } },
        { 200, 150, { 0, 0, 200, 150 } },
    };
    for (const Case& c : cases) {
        picture.SetImage(Solid(c.width, c.height, kRed));
        Paint();
        const RECT& r = c.drawn;
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        for (POINT inside : { POINT { r.left + 1, r.top + 1 }, POINT { r.right - 2, r.bottom - 2 },
                              POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 } })
            EXPECT_EQ(At(inside.x, inside.y), kRed) << name << " at " << inside.x << "," << inside.y;
        for (POINT outside : { POINT { r.left - 1, r.top - 1 }, POINT { r.right, r.bottom } }) {
            if (outside.x >= 0 && outside.y >= 0 && outside.x < 200 && outside.y < 150) {
                EXPECT_NE(At(outside.x, outside.y), kRed) << name << " at " << outside.x << "," << outside.y;
            }
        }
    }
}

// The "edit" label goes below a picture that leaves it room, so none of the picture is covered;
// a picture that fills the control has the label in its corner.
TEST_F(PictureTest, TheEditLabelKeepsClearOfAPictureWithRoomBelowIt)
{
    picture.SetEditLabel(true);
    picture.SetRaisedEdge(false);
    struct Case {
        int width, height;
        bool labelBelow;
    };
    for (const Case& c : { Case { 60, 60, true }, Case { 200, 150, false } }) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        picture.SetImage(Solid(c.width, c.height, kRed));
        Paint();
        // The red picture's bounds and size in pixels, and the ink (neither red nor the top row's
        // background) below it.
        RECT red { 200, 150, 0, 0 };
        int redPixels = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                if (At(x, y) == kRed) {
                    ++redPixels;
                    red = { std::min<LONG>(red.left, x), std::min<LONG>(red.top, y), std::max<LONG>(red.right, x + 1),
                            std::max<LONG>(red.bottom, y + 1) };
                }
        int inkBelow = 0;
        for (int y = red.bottom; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                inkBelow += At(x, y) != kRed && At(x, y) != At(x, 0);
        if (c.labelBelow) {
            EXPECT_EQ(red.right - red.left, c.width) << name;
            EXPECT_EQ(red.bottom - red.top, c.height) << name;
            EXPECT_EQ(redPixels, c.width * c.height) << name << ": nothing drawn over the picture";
            EXPECT_GT(inkBelow, 5) << name << ": the label under it";
        } else {
            EXPECT_LT(redPixels, c.width * c.height) << name << ": the label in the picture's corner";
        }
    }
}

TEST_F(PictureTest, PreferredHeightIsThePicturesUpToFourFifthsOfTheParent)
{
    MoveWindow(host.hwnd(), 0, 0, 240, 200, TRUE);
    EXPECT_EQ(picture.GetPreferredHeight(), 0);
    picture.SetImage(Solid(20, 300, kRed));
    EXPECT_EQ(picture.GetPreferredHeight(), 160);
    picture.SetImage(Solid(20, 100, kRed));
    EXPECT_EQ(picture.GetPreferredHeight(), 100);
}

TEST_F(PictureTest, KeysMoveTheFocusOrReachTheParent)
{
    struct Case {
        std::vector<UINT> held;
        UINT key;
        std::vector<WPARAM> moves;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        { {}, VK_TAB, { 0 }, {} },         { { VK_SHIFT }, VK_TAB, { 1 }, {} },
        { { VK_CONTROL }, VK_TAB, {}, { "9" } }, { {}, VK_LEFT, { 1 }, {} },
        { {}, VK_UP, { 1 }, {} },          { {}, VK_RIGHT, { 0 }, {} },
        { {}, VK_DOWN, { 0 }, {} },
    };
    for (const Case& c : cases) {
        SetFocus(picture.hwnd());
        host.focusMoves.clear();
        host.keys.clear();
        for (UINT held : c.held)
            PlatformTest_KeyDown(held);
        Press(c.key);
        for (UINT held : c.held)
            PlatformTest_KeyUp(held);
        PlatformTest_RunUntilIdle();
        EXPECT_EQ(host.focusMoves, c.moves) << c.key;
        EXPECT_EQ(host.keys, c.keys) << c.key;
    }
}

TEST_F(PictureTest, APictureIsLoadedThroughTheOpenDialogUnlessReadOnly)
{
    picturefolder::Fill(u"\\My Documents");
    auto tapFile = [](const std::string& name) {
        HWND form = GetForegroundWindow();
        auto* dialog = dynamic_cast<FileDialog*>(static_cast<Window*>(GetPropW(form, u"Yarvo")));
        ASSERT_NE(dialog, nullptr) << "the open dialog is up";
        FileBrowserList& list = *dialog->Browser();
        for (int i = 0; i < static_cast<int>(list.GetRows().size()); ++i) {
            if (Narrow(static_cast<FileItem&>(*list.GetRows()[static_cast<size_t>(i)]).Name()) != name)
                continue;
            list.EnsureVisible(i);
            PlatformTest_RunUntilIdle();
            RECT row = list.GetItemRect(i);
            DoubleTap(list.hwnd(), (row.left + row.right) / 2, (row.top + row.bottom) / 2);
            return;
        }
        ADD_FAILURE() << name << " is not listed";
    };

    // Enter opens the menu; "load" opens the dialog; a double tap on the picture takes it.
    SetFocus(picture.hwnd());
    // The key goes first: the steps run inside the menu's and the dialog's loops.
    PlatformTest_KeyPress(VK_RETURN);
    script.Start({ [] { ASSERT_TRUE(platform_test::ChoosePopupMenuItem(0)); }, [&] { tapFile("beach.JPG"); } });
    PlatformTest_RunUntilIdle();
    script.StopWatchdog();
    EXPECT_FALSE(script.WatchdogFired());
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(Shown(), std::make_pair(320u, 160u));
    EXPECT_TRUE(picture.Changed());
    EXPECT_EQ(CommandsFromPicture(), 1u);
    Paint();
    COLORREF middle = At(100, 75);
    EXPECT_NEAR(GetGValue(middle), GetGValue(picturefolder::kJpegMiddle), 40);
    EXPECT_LT(GetRValue(middle), 40);

    // A file that opens but holds no picture is refused and the picture stays.
    std::u16string box;
    SetFocus(picture.hwnd());
    PlatformTest_KeyPress(VK_RETURN);
    script.Start({ [] { ASSERT_TRUE(platform_test::ChoosePopupMenuItem(0)); }, [&] { tapFile("broken.jpg"); },
                   [&] {
                       box = platform_test::MessageBoxText();
                       platform_test::AnswerMessageBox(IDOK);
                   } });
    picture.SetChanged(false);
    PlatformTest_RunUntilIdle();
    script.StopWatchdog();
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(box == Phrase("unsupported file")) << Narrow(box);
    EXPECT_FALSE(picture.Changed());
    EXPECT_EQ(Shown(), std::make_pair(320u, 160u));

    // Read-only: no dialog comes up at all.
    picture.SetReadOnly(true);
    bool dialogShown = false;
    script.Start({ [&] { dialogShown = GetForegroundWindow() != host.hwnd(); } });
    picture.LoadFile();
    EXPECT_FALSE(dialogShown);
    script.StopWatchdog();
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(picture.Changed());
}

TEST_F(PictureTest, TheCameraTakesCancelsOrFailsAndTheStatusSaysWhy)
{
    const std::string given = testdevice::ScratchPath("given.png");
    testdevice::WriteHostFile(given, picturefolder::MakePicture(picturefolder::Format::Png, 64, 48,
                                                               { kBlue, kBlue, kBlue }));
    struct Case {
        const char* camera;
        const char* result;
        bool taken;
        const char* status; // phrase key, or null for the status as it was
    };
    const Case cases[] = {
        { "absent", "", false, "feature not supported on this device" },
        { "present", "cancel", false, nullptr },
        { "present", "fail 8007000E", false, "not enough memory" },
        { "present", "fail 80004005", false, "failed" },
        { "present", "picture", true, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        platform::simulator::Reset();
        platform::simulator::Set("camera", c.camera);
        platform::simulator::Set("camera.result",
                                 std::string(c.result) == "picture" ? "picture " + given : std::string(c.result));
        picture.SetChanged(false);
        picture.SetImage(nullptr);
        picture.SetStatusText(u"no picture");
        host.commands.clear();
        picture.CapturePhoto();
        PlatformTest_RunUntilIdle();
        EXPECT_EQ(picture.Changed(), c.taken);
        EXPECT_EQ(picture.GetImage() != nullptr, c.taken);
        EXPECT_EQ(CommandsFromPicture(), c.taken ? 1u : 0u);
        EXPECT_TRUE(picture.StatusText() == (c.status ? Phrase(c.status) : u"no picture")) << Narrow(picture.StatusText());
    }
    // The shot was asked for as the program asks: a still of 640x480 named capimage.jpg in its picture folder.
    char folder[MAX_PATH] = {};
    QV_GetFilePath(2, folder);
    std::vector<std::string> records = platform::simulator::RecordTexts("camera");
    ASSERT_FALSE(records.empty());
    const std::string asked = std::string("capture owner set dir ") + folder + " name capimage.jpg 640x480 quality 2 mode 0 -> ";
    EXPECT_EQ(records.back().substr(0, asked.size()), asked) << records.back();
    Paint();
    EXPECT_EQ(At(100, 75), kBlue);
}

TEST_F(PictureTest, APastedBitmapBecomesThePictureEvenWhenReadOnly)
{
    picture.SetReadOnly(true);
    // Nothing on the clipboard: the user is told.
    std::u16string box;
    script.Start({ [&] {
        box = platform_test::MessageBoxText();
        platform_test::AnswerMessageBox(IDOK);
    } });
    picture.Paste();
    script.StopWatchdog();
    EXPECT_TRUE(box == Phrase("clipboard does not contain an image")) << Narrow(box);
    EXPECT_FALSE(picture.Changed());

    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 60, 40);
    {
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(kBlue);
        RECT all { 0, 0, 60, 40 };
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(OpenClipboard(host.hwnd()));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, bitmap);
    CloseClipboard();

    picture.Paste();
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(picture.Changed());
    EXPECT_EQ(Shown(), std::make_pair(60u, 40u));
    EXPECT_EQ(CommandsFromPicture(), 1u);
    Paint();
    EXPECT_EQ(At(100, 75), kBlue);
    ASSERT_TRUE(OpenClipboard(host.hwnd()));
    EXPECT_EQ(GetClipboardData(CF_BITMAP), bitmap) << "the clipboard keeps its bitmap";
    CloseClipboard();
}

class ContactPictureTest : public PictureTest {
protected:
    ContactPictureTest()
    {
        primary = QV_GetPrimaryService();
        QV_RegisterFunction(kFunctionGetAvatar, &ContactPictureTest::AvatarAsked, this);
    }
    ~ContactPictureTest() override
    {
        picture.SetContact(nullptr);
        for (ContactHandle contact : contacts)
            QV_ReleaseContact(contact);
        QV_ReleaseService(primary);
    }

    ContactHandle Contact(int64_t id, bool cached)
    {
        ContactData data {};
        data.size = sizeof(data);
        data.mask = kContactMaskId | kContactMaskService | kContactMaskAvatarCached | kContactMaskOnlineStatus;
        data.id = id;
        data.service = primary;
        data.onlineStatus = 1;
        data.avatarCached = cached ? 1 : 0;
        contacts.push_back(QV_CreateContact(&data));
        return contacts.back();
    }
    std::string AvatarPath(int64_t id)
    {
        ServiceData service {};
        service.size = sizeof(service);
        QV_GetServiceData(primary, &service);
        char path[MAX_PATH] = {};
        QV_GetAvatarPath(service.key, std::to_string(id).c_str(), path, sizeof path);
        return path;
    }
    void StoreAvatar(int64_t id, int size, COLORREF colour, const char* version)
    {
        const std::string path = AvatarPath(id);
        const std::string png = picturefolder::MakePicture(picturefolder::Format::Png, size, size, { colour, colour, colour });
        ASSERT_TRUE(testdevice::WriteDeviceFile(Utf8ToWide(path.c_str()).c_str(), png));
        ASSERT_TRUE(testdevice::WriteDeviceFile(Utf8ToWide((path + ".user").c_str()).c_str(), version));
    }

    static intptr_t AvatarAsked(void* context, void* parameter)
    {
        static_cast<ContactPictureTest*>(context)->asked.push_back(*static_cast<AvatarRequestRecord*>(parameter));
        return 1;
    }

    ServiceHandle primary { nullptr };
    std::vector<ContactHandle> contacts;
    std::vector<AvatarRequestRecord> asked;
};

TEST_F(ContactPictureTest, AContactShowsItsStoredAvatarAndAsksForABetterOne)
{
    struct Case {
        int64_t id;
        int avatar; // edge of the stored avatar, 0 for none
        bool cached;
        bool showAvatars;
        bool showsAvatar;
        bool asks;
    };
    const Case cases[] = {
        { 11, 96, true, true, true, true },    // small: asked again, with the stored version
        { 12, 200, true, true, true, false },  // large enough
        { 13, 96, false, true, true, false },  // not flagged as cached
        { 14, 0, true, true, false, true },    // nothing stored: the icon, and a request
        { 15, 96, true, false, false, false }, // avatars off: the icon, no file read, no request
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        QV_SetSettingLong(kSettingShowAvatars, c.showAvatars ? 1 : 0);
        if (c.avatar)
            StoreAvatar(c.id, c.avatar, kRed, "7");
        asked.clear();
        host.commands.clear();
        picture.SetContact(Contact(c.id, c.cached));
        PlatformTest_RunUntilIdle();
        EXPECT_EQ(picture.GetImage() != nullptr, c.showsAvatar);
        EXPECT_EQ(picture.Icon() != nullptr, !c.showsAvatar);
        if (!c.showsAvatar) {
            EXPECT_EQ(picture.IconSize(), 44);
        }
        EXPECT_GE(CommandsFromPicture(), 1u) << "the parent hears of the new picture";
        ASSERT_EQ(asked.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(asked[0].id, c.id);
            EXPECT_EQ(asked[0].iconId, c.avatar ? 7 : 0);
            EXPECT_EQ(asked[0].isGroup, 0);
            EXPECT_EQ(asked[0].size, 0);
        }
        Paint();
        if (c.showsAvatar) {
            EXPECT_EQ(At(100, 75), kRed);
        } else {
            EXPECT_NE(At(100, 75), kRed);
        }
    }

    // A changed contact is read again: a new avatar shows at once.
    QV_SetSettingLong(kSettingShowAvatars, 1);
    ContactHandle contact = Contact(16, false);
    picture.SetContact(contact);
    EXPECT_EQ(picture.GetImage(), nullptr);
    StoreAvatar(16, 60, kBlue, "2");
    ContactData data {};
    data.size = sizeof(data);
    data.mask = kContactMaskAvatarCached;
    data.avatarCached = 1;
    QV_SetContactData(contact, &data, 0);
    Paint();
    EXPECT_NE(picture.GetImage(), nullptr);
    EXPECT_EQ(At(100, 75), kBlue);

    // A picture handed over by another window replaces the contact's for good.
    PostMessageW(picture.hwnd(), WM_APP, 0, reinterpret_cast<LPARAM>(Solid(80, 80, kRed).release()));
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(picture.Changed());
    EXPECT_EQ(picture.Contact(), nullptr);
    Paint();
    EXPECT_EQ(At(100, 75), kRed);
}

}

namespace {

// A form holding what the pickers show: a chosen photo with its "edit" label and raised edge, and
// an image control with nothing to show but its status text.
class PictureScreen : public Form {
public:
    PictureScreen()
        : Form(u"Gallery", nullptr)
    {
        FitToWorkArea(*this);
        photo.SetImage(std::make_unique<Image>(
            reinterpret_cast<const uint8_t*>(kPhoto.data()), kPhoto.size()));
        LayoutSpec top;
        top.left = margin;
        top.top = margin;
        top.right = -margin;
        top.bottom = 50;
        top.bottomPercent = true;
        layout->Place(photo.hwnd(), top);
        LayoutSpec bottom = top;
        bottom.top = 55;
        bottom.topPercent = true;
        bottom.bottom = -margin;
        bottom.bottomPercent = false;
        layout->Place(empty.hwnd(), bottom);
    }

protected:
    LRESULT OnPaint(HWND window) override
    {
        PAINTSTRUCT paint {};
        HDC dc = BeginPaint(window, &paint);
        RECT client {};
        GetClientRect(window, &client);
        GetThemeManager()->CurrentTheme()->FillBackground(dc, client);
        EndPaint(window, &paint);
        return 0;
    }

private:
    const std::string kPhoto = picturefolder::MakePicture(picturefolder::Format::Jpeg, 320, 240,
                                                         { RGB(40, 90, 200), RGB(240, 200, 60), RGB(40, 160, 60) });
    PictureControl photo { hwnd(), u"" };
    ImageControl empty { hwnd(), u"No picture yet: open the menu to load one or take a photo" };
};

const bool kPictureScreens = AddGalleryScreen({ "picture-controls", [](HWND&) -> Form* { return new PictureScreen; },
                                                [](const Theme& theme) { return theme.WindowBackground; } });

}
