// The photo window of a chat, signed in to the development server through the real messaging
// plug-in: a picture taken with the simulated camera, loaded or pasted, reviewed, captioned, and
// sent to Echo Bot, who sends it back.
#include "chat/ChatModeBar.h"
#include "chat/ChatModule.h"
#include "chat/ChatWindow.h"
#include "chat/MessageItem.h"
#include "chat/MessageView.h"
#include "chat/PhotoButton.h"
#include "chat/PhotoWindow.h"
#include "shell/ComponentTable.h"

#include "ScreenSizes.h"

#include "DemoProgramTest.h"

#include "../../toolkit/tests/DialogScript.h"
#include "../../toolkit/tests/MenuDriver.h"

#include <common/Image.h>

#include <platform/DeviceSimulator.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int64_t kEcho = 1004;

// A 24-bit BMP of a busy scene (every pixel differs from its neighbours), which no JPEG of its
// full size keeps under 64 KB.
void WriteBusyBitmap(const std::string& path, int width, int height)
{
    const uint32_t stride = static_cast<uint32_t>((width * 3 + 3) & ~3);
    const uint32_t pixels = stride * static_cast<uint32_t>(height);
    std::vector<uint8_t> file(54 + pixels, 0);
    auto put32 = [&file](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    put32(34, pixels);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            uint8_t* pixel = &file[54 + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
            pixel[0] = static_cast<uint8_t>(x * 255 / width ^ (noise >> 16));
            pixel[1] = static_cast<uint8_t>(y * 255 / height + (noise >> 24));
            pixel[2] = static_cast<uint8_t>((x + y) & 0xFF);
        }
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
}

std::string Md5Hex(const void* bytes, size_t length)
{
    char hex[33] {};
    QV_MD5_Formatted(static_cast<const uint8_t*>(bytes), static_cast<uint32_t>(length), hex);
    return hex;
}

class PhotoWindowTest : public DemoProgramTest {
protected:
    PhotoWindowTest() : DemoProgramTest("photo-") { }

    void TearDown() override
    {
        platform::simulator::Reset();
        DemoProgramTest::TearDown();
    }

    ChatWindow* OpenEcho()
    {
        GetMainWindow();
        GetContactList();
        GetChatModule();
        SignInAsDemo();
        ContactHandleQuery query {};
        query.id = kEcho;
        ServiceHandle primary = QV_GetPrimaryService();
        QV_CallFunction(ServiceFunctionName(kServiceGetContactHandle, primary).c_str(), &query);
        QV_ReleaseService(primary);
        EXPECT_NE(query.contact, nullptr);
        QV_CallFunction(ChatModule::kContactChatFunction, query.contact);
        ChatWindow* chat = Components().chatModule->FindChat(query.contact);
        QV_ReleaseContact(query.contact);
        EXPECT_TRUE(PumpUntil([&] { return chat && GetForegroundWindow() == chat->hwnd(); }));
        // The chat's own focus move, posted as it opened, comes before anything the user does next.
        PlatformTest_RunUntilIdle();
        return chat;
    }

    static PhotoWindow* Foreground()
    {
        HWND window = GetForegroundWindow();
        return window ? dynamic_cast<PhotoWindow*>(static_cast<Window*>(GetPropW(window, u"Yarvo"))) : nullptr;
    }

    // The user picks the photo mode and presses the photo button: with the stylus, or with
    // Enter (a second tap at once would be a double tap).
    PhotoWindow* PressPhotoButton(ChatWindow* chat, bool withEnter = false)
    {
        chat->ModeBar()->SelectTab(ChatWindow::kModePhoto);
        PlatformTest_RunUntilIdle();
        EXPECT_TRUE(IsWindowVisible(chat->Photo()->hwnd()));
        if (withEnter) {
            SetFocus(chat->Photo()->hwnd());
            PlatformTest_KeyPress(VK_RETURN);
        } else {
            RECT button {};
            GetWindowRect(chat->Photo()->hwnd(), &button);
            PlatformTest_Tap((button.left + button.right) / 2, (button.top + button.bottom) / 2);
        }
        PhotoWindow* photo = nullptr;
        EXPECT_TRUE(PumpUntil([&] { return (photo = Foreground()) != nullptr; }));
        return photo;
    }

    // The "edit" soft key's menu: paste, capture, load.
    void ChooseFromEditMenu(PhotoWindow* photo, int position)
    {
        MenuDriver driver;
        std::vector<std::u16string> items;
        driver.Post([&] {
            items = platform_test::PopupMenuItems();
            platform_test::ChoosePopupMenuItem(position);
        });
        ASSERT_TRUE(platform_test::PressSoftKey(photo->hwnd(), 0));
        PlatformTest_RunUntilIdle();
        EXPECT_EQ(items, (std::vector<std::u16string> { Utf8ToWide(QV_GetPhrase("paste")),
                                                        Utf8ToWide(QV_GetPhrase("capture")),
                                                        Utf8ToWide(QV_GetPhrase("load")) }));
    }

    static std::vector<MessageItem*> Messages(ChatWindow* chat)
    {
        std::vector<MessageItem*> items;
        for (auto& row : chat->View()->GetRows())
            if (auto* item = dynamic_cast<MessageItem*>(row.Get()))
                items.push_back(item);
        return items;
    }

    void SaveScreen(const std::string& name)
    {
        PlatformTest_RunUntilIdle();
        std::filesystem::create_directories(YARVO_GALLERY_DIR);
        const std::string file = std::string(YARVO_GALLERY_DIR) + "/" + name + ".png";
        EXPECT_TRUE(PlatformTest_SaveScreenshot(file.c_str())) << file;
    }
};

// The chat window is of its own class; a key it gets in the photo mode goes to the photo button,
// so Enter on the mode bar's "photo" presses it.
TEST_F(PhotoWindowTest, EnterOnThePhotoModePressesThePhotoButton)
{
    FreshScreen screen(kScreenSizes[0]);
    ChatWindow* chat = OpenEcho();
    ASSERT_NE(chat, nullptr);
    WCHAR className[32] {};
    GetClassNameW(chat->hwnd(), className, 32);
    EXPECT_EQ(std::u16string(className), u"QV_CHATWINDOW");
    EXPECT_NE(Components().chatWindowClass, nullptr) << "kept for the chats to come";
    ASSERT_EQ(GetFocus(), chat->TextInput());
    // Right from the empty input to the mode bar (voice), and on to the photo mode.
    PlatformTest_KeyPress(VK_RIGHT);
    PlatformTest_RunUntilIdle();
    PlatformTest_KeyPress(VK_RIGHT);
    PlatformTest_RunUntilIdle();
    ASSERT_EQ(chat->CurrentInputMode(), ChatWindow::kModePhoto);
    ASSERT_EQ(GetFocus(), chat->ModeBar()->hwnd());

    PlatformTest_KeyDown(VK_RETURN);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(GetFocus(), chat->Photo()->hwnd()) << "the button of the mode takes the key";
    PlatformTest_KeyUp(VK_RETURN);
    PhotoWindow* photo = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return (photo = Foreground()) != nullptr; }));
    if (photo)
        PostMessageW(photo->hwnd(), WM_CLOSE, 0, 0);
}

TEST_F(PhotoWindowTest, ALargeCameraPictureIsSentSmallAndComesBackFromThePeer)
{
    FreshScreen screen(kScreenSizes[0]);
    const std::string shot = root + "/shot.bmp";
    WriteBusyBitmap(shot, 2048, 1536);
    platform::simulator::Set("camera", "present");
    platform::simulator::Set("camera.result", "picture " + shot);
    ChatWindow* chat = OpenEcho();
    ASSERT_NE(chat, nullptr);
    PhotoWindow* photo = PressPhotoButton(chat);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->CaptionEdit(), nullptr) << "the user's own service carries no captions";
    EXPECT_EQ(photo->heading(), Utf8ToWide(QV_GetPhrase("review photo")));
    EXPECT_EQ(platform_test::SoftKeyText(photo->hwnd(), 1), Utf8ToWide(QV_GetPhrase("ok")));
    SaveScreen("photo-empty-240x320");

    ChooseFromEditMenu(photo, 1);
    ASSERT_NE(photo->Picture()->GetImage(), nullptr);
    UINT width = 0, height = 0;
    ASSERT_TRUE(photo->Picture()->GetImage()->Size(width, height));
    EXPECT_EQ(width, 2048u);
    const std::vector<std::string> asked = platform::simulator::RecordTexts("camera");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("owner set"), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find("name capimage.jpg 640x480"), std::string::npos) << asked[0];
    SaveScreen("photo-review-240x320");

    ASSERT_TRUE(platform_test::PressSoftKey(photo->hwnd(), 1));
    ASSERT_TRUE(PumpUntil([&] { return Foreground() == nullptr && Messages(chat).size() == 2; }))
        << Messages(chat).size();
    std::vector<MessageItem*> rows = Messages(chat);
    const MessageData sent = MessageRecord(rows[0]->Message());
    const MessageData echoed = MessageRecord(rows[1]->Message());
    EXPECT_STREQ(sent.contentType, "image/jpeg");
    ASSERT_GT(sent.bodyLength, 0);
    EXPECT_LE(sent.bodyLength, 65535);
    Image sentImage(static_cast<const uint8_t*>(sent.body), static_cast<size_t>(sent.bodyLength));
    ASSERT_TRUE(sentImage.Size(width, height));
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    EXPECT_EQ(sent.caption == nullptr || *sent.caption == 0, true) << "no caption";
    // What the server took and what the peer sent back are the same bytes.
    const std::string digest = Md5Hex(sent.body, static_cast<size_t>(sent.bodyLength));
    EXPECT_NE(Control(R"({"cmd": "message_digests", "from": "demo", "to": "echo"})").find(digest + "=1"),
              std::string::npos);
    EXPECT_STREQ(echoed.contentType, "image/jpeg");
    EXPECT_EQ(Md5Hex(echoed.body, static_cast<size_t>(echoed.bodyLength)), digest);
    SaveScreen("photo-sent-240x320");
}

// The camera's answers the user sees in the picture area; the window stays open with no picture.
TEST_F(PhotoWindowTest, ACancelledMissingOrFailingCameraLeavesTheWindowOpenAndSaysWhy)
{
    FreshScreen screen(kScreenSizes[0]);
    ChatWindow* chat = OpenEcho();
    ASSERT_NE(chat, nullptr);
    struct Case {
        const char* camera;
        const char* result;
        const char* status;
    };
    const Case cases[] = {
        { "absent", "", "feature not supported on this device" },
        { "present", "cancel", "load or capture image" },
        { "present", "fail 80070005", "failed" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.camera) + " " + c.result);
        platform::simulator::Set("camera", c.camera);
        platform::simulator::Set("camera.result", c.result);
        PhotoWindow* photo = PressPhotoButton(chat, true);
        ASSERT_NE(photo, nullptr);
        ChooseFromEditMenu(photo, 1);
        EXPECT_EQ(Foreground(), photo);
        EXPECT_EQ(photo->Picture()->GetImage(), nullptr);
        EXPECT_EQ(WideToUtf8(photo->Picture()->StatusText()), QV_GetPhrase(c.status));
        if (std::string(c.camera) == "absent")
            SaveScreen("photo-no-camera-240x320");
        // Confirming without a picture closes the window and sends nothing.
        ASSERT_TRUE(platform_test::PressSoftKey(photo->hwnd(), 1));
        ASSERT_TRUE(PumpUntil([&] { return Foreground() == nullptr; }));
        EXPECT_TRUE(Messages(chat).empty());
    }
    EXPECT_EQ(Control(R"({"cmd": "message_digests", "from": "demo", "to": "echo"})").find('='), std::string::npos);
}

// Pasting: a bitmap becomes the picture, and an empty clipboard is said so. Where captions are
// allowed the caption goes with it, and the peer's copy carries it too; an empty one adds none.
TEST_F(PhotoWindowTest, APastedPictureGoesWithItsCaptionWhereCaptionsAreAllowed)
{
    FreshScreen screen(kScreenSizes[1]);
    ChatWindow* chat = OpenEcho();
    ASSERT_NE(chat, nullptr);
    struct Case {
        std::u16string caption;
        const char* sent;
    };
    const Case cases[] = { { u"Sunset at the lake", "Sunset at the lake" }, { u"", "" } };
    for (const Case& c : cases) {
        auto* photo = new PhotoWindow(chat->hwnd());
        photo->SetCaptionsAllowed(true);
        photo->Show();
        ASSERT_TRUE(PumpUntil([&] { return Foreground() == photo; }));
        ASSERT_NE(photo->CaptionEdit(), nullptr);
        EXPECT_EQ(SendMessageW(photo->CaptionEdit()->hwnd(), EM_GETLIMITTEXT, 0, 0), 140);

        // A bitmap on the clipboard.
        HDC screenDc = GetDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(screenDc, 320, 200);
        HDC memory = CreateCompatibleDC(screenDc);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        RECT all { 0, 0, 320, 200 };
        HBRUSH sky = CreateSolidBrush(RGB(250, 150, 60));
        FillRect(memory, &all, sky);
        DeleteObject(sky);
        SelectObject(memory, previous);
        DeleteDC(memory);
        ReleaseDC(nullptr, screenDc);
        ASSERT_TRUE(OpenClipboard(photo->hwnd()));
        EmptyClipboard();
        SetClipboardData(CF_BITMAP, bitmap);
        CloseClipboard();
        photo->Paste();
        ASSERT_NE(photo->Picture()->GetImage(), nullptr);

        SetFocus(photo->CaptionEdit()->hwnd());
        PlatformTest_TypeText(c.caption.c_str());
        PlatformTest_RunUntilIdle();
        EXPECT_EQ(Foreground(), photo) << "typing a caption sends nothing yet";
        if (!c.caption.empty())
            SaveScreen("photo-caption-480x640");
        const size_t before = Messages(chat).size();
        ASSERT_TRUE(platform_test::PressSoftKey(photo->hwnd(), 1));
        ASSERT_TRUE(PumpUntil([&] { return Foreground() != photo && Messages(chat).size() == before + 2; }));
        std::vector<MessageItem*> rows = Messages(chat);
        const MessageData sent = MessageRecord(rows[before]->Message());
        const MessageData echoed = MessageRecord(rows[before + 1]->Message());
        EXPECT_STREQ(sent.contentType, "image/jpeg");
        EXPECT_EQ(std::string(sent.caption ? sent.caption : ""), c.sent);
        EXPECT_EQ(std::string(echoed.caption ? echoed.caption : ""), c.sent) << "the peer's copy";
        Image received(static_cast<const uint8_t*>(echoed.body), static_cast<size_t>(echoed.bodyLength));
        UINT width = 0, height = 0;
        ASSERT_TRUE(received.Size(width, height));
        EXPECT_EQ(width, 320u);
        EXPECT_EQ(height, 200u);
    }

    // Nothing on the clipboard: the user is told so, and no picture comes.
    auto* photo = new PhotoWindow(chat->hwnd());
    photo->Show();
    ASSERT_TRUE(PumpUntil([&] { return Foreground() == photo; }));
    ASSERT_TRUE(OpenClipboard(photo->hwnd()));
    EmptyClipboard();
    CloseClipboard();
    std::u16string said;
    DialogScript script;
    script.Start({ [&] {
        if (!platform_test::MessageBoxWindow())
            return script.Again();
        said = platform_test::MessageBoxCaption() + u": " + platform_test::MessageBoxText();
        platform_test::AnswerMessageBox(IDOK);
    } });
    photo->Paste();
    EXPECT_EQ(WideToUtf8(said),
              std::string(QV_GetPhrase("error")) + ": " + QV_GetPhrase("clipboard does not contain an image"));
    EXPECT_EQ(photo->Picture()->GetImage(), nullptr);
    EXPECT_FALSE(script.WatchdogFired());
}

}
