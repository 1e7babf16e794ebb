#include "ApiFixture.h"

#include <api/Api.h>
#include <common/BitmapDC.h>
#include <common/DibSurface.h>
#include <common/Image.h>
#include <common/ScreenDC.h>
#include <common/TextConversion.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

std::string NameOf(const IconResource& resource)
{
    if (!resource.name)
        return "";
    return WideToUtf8(resource.name);
}

TEST(IconResources, OverlayByPresence)
{
    const std::pair<int32_t, const char*> cases[] = {
        { 0, "" }, { 1, "" }, { 2, "OVERLAY_AWAY" }, { 3, "OVERLAY_INVISIBLE" }, { 4, "OVERLAY_BUSY" },
        { 5, "OVERLAY_BUSY" }, { 6, "OVERLAY_AWAY" }, { 7, "OVERLAY_AWAY" }, { 9, "OVERLAY_AWAY" }, { 10, "" },
        { 100, "" }, { -1, "" },
    };
    for (const auto& [presence, name] : cases) {
        IconResource out { reinterpret_cast<HMODULE>(1), u"x" };
        EXPECT_EQ(QV_GetStateOverlayIconResource(&out, presence), &out);
        EXPECT_EQ(NameOf(out), name) << presence;
        EXPECT_EQ(out.module, *name ? GetModuleHandleW(nullptr) : nullptr) << presence;
    }
}

// RGB of a drawn icon's pixel.
struct Drawn {
    DibSurface surface;
    explicit Drawn(HICON icon, int size) : surface(size, size)
    {
        std::memset(surface.Bits(), 0, static_cast<size_t>(surface.Stride()) * size);
        ScreenDC screen;
        BitmapDC dc(screen.Handle(), surface.Bitmap());
        DrawIconEx(dc.Handle(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    }
    bool IsGrey(int x, int y) const
    {
        const uint8_t* p = surface.Pixel(x, y);
        return p[0] == p[1] && p[1] == p[2];
    }
    COLORREF At(int x, int y) const
    {
        const uint8_t* p = surface.Pixel(x, y);
        return RGB(p[2], p[1], p[0]);
    }
};

class ContactIconTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        primary = QV_GetPrimaryService();
        ServiceData bridgeData {};
        bridgeData.size = sizeof(bridgeData);
        bridgeData.mask = kServiceMaskUserName;
        bridgeData.userName = "someone@bridge";
        bridge = QV_CreateService(&bridgeData);
        QV_RegisterFunction(kFunctionGetAvatar, &ContactIconTest::AvatarAsked, this);
    }
    void TearDown() override
    {
        for (ContactHandle contact : contacts)
            QV_ReleaseContact(contact);
        QV_ReleaseService(bridge);
        QV_ReleaseService(primary);
        CoUninitialize();
        ApiFixture::TearDown();
    }

    ContactHandle Contact(ServiceHandle service, int64_t id, int32_t status, int32_t device, const char* user = "",
                          int32_t iconId = 0)
    {
        ContactData data {};
        data.size = sizeof(data);
        data.mask = kContactMaskId | kContactMaskService | kContactMaskOnlineStatus | kContactMaskDeviceType
            | kContactMaskUserName | kContactMaskIconId;
        data.id = id;
        data.service = service;
        data.onlineStatus = status;
        data.deviceType = device;
        data.userName = user;
        data.iconId = iconId;
        contacts.push_back(QV_CreateContact(&data));
        return contacts.back();
    }

    static std::string KeyOf(ServiceHandle service)
    {
        ServiceData data {};
        data.size = sizeof(data);
        QV_GetServiceData(service, &data);
        return data.key;
    }

    // A picture written where the avatar cache keeps the avatar of `id` under `service`.
    void StoreAvatar(ServiceHandle service, const std::string& id, COLORREF colour, int width = 30, int height = 20)
    {
        ScreenDC screen;
        HBITMAP bitmap = CreateCompatibleBitmap(screen.Handle(), width, height);
        {
            BitmapDC dc(screen.Handle(), bitmap);
            HBRUSH brush = CreateSolidBrush(colour);
            RECT all { 0, 0, width, height };
            FillRect(dc.Handle(), &all, brush);
            DeleteObject(brush);
        }
        std::unique_ptr<Image> image = Image::FromBitmap(bitmap);
        DeleteObject(bitmap);
        uint8_t* png = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(image->Encode(&png, &length, 0, u"image/png", 0), 1);
        char path[1040] = {};
        QV_GetAvatarPath(KeyOf(service).c_str(), id.c_str(), path, sizeof path);
        FILE* file = _wfopen(Utf8ToWide(path).c_str(), u"wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(png, 1, length, file);
        std::fclose(file);
        std::free(png);
    }

    static intptr_t AvatarAsked(void* context, void* parameter)
    {
        static_cast<ContactIconTest*>(context)->asked.push_back(*static_cast<AvatarRequestRecord*>(parameter));
        return 1;
    }

    ServiceHandle primary { nullptr };
    ServiceHandle bridge { nullptr };
    std::vector<ContactHandle> contacts;
    std::vector<AvatarRequestRecord> asked;
};

TEST_F(ContactIconTest, ResourceByDeviceType)
{
    const std::pair<int32_t, const char*> cases[] = {
        { 0, "CONTACT_ONLINE" }, { 1, "CONTACT_BOT" },    { 2, "CONTACT_PC" },     { 3, "CONTACT_MOBILE" },
        { 4, "CONTACT_MAC" },    { 5, "CONTACT_IPHONE" }, { 6, "CONTACT_IPHONE" }, { 7, "CONTACT_ONLINE" },
    };
    for (const auto& [device, name] : cases) {
        IconResource out {};
        QV_GetContactIconResource(&out, Contact(primary, 10 + device, 1, device));
        EXPECT_EQ(NameOf(out), name) << device;
        EXPECT_EQ(out.module, GetModuleHandleW(nullptr));
        // Offline contacts always show the plain contact icon.
        QV_GetContactIconResource(&out, Contact(primary, 20 + device, 0, device));
        EXPECT_EQ(NameOf(out), "CONTACT_ONLINE") << device;
    }
    // A service with an icon of its own gives it to its contacts.
    ServiceData own {};
    own.size = sizeof(own);
    own.mask = kServiceMaskIcon;
    own.iconModule = reinterpret_cast<HMODULE>(0x1000);
    own.iconResource = MAKEINTRESOURCEW(131);
    QV_SetServiceData(bridge, &own);
    IconResource out {};
    QV_GetContactIconResource(&out, Contact(bridge, 30, 1, 2));
    EXPECT_EQ(out.module, own.iconModule);
    EXPECT_EQ(out.name, own.iconResource);
}

TEST_F(ContactIconTest, WithoutAvatarTheProgramsIconAtTheBucketSize)
{
    struct Case {
        int32_t status, asked, bucket;
        bool grey;
    };
    const Case cases[] = {
        { 0, 20, 16, true }, { 100, 44, 44, true }, { 1, 30, 22, false }, { 1, 44, 44, false }, { 2, 40, 32, false },
    };
    for (const Case& c : cases) {
        int32_t size = c.asked;
        HICON icon = QV_GetContactIcon(Contact(primary, 50 + c.asked, c.status, 2), &size);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(size, c.bucket);
        ICONINFO info {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour {};
        GetObjectW(info.hbmColor, sizeof(colour), &colour);
        EXPECT_EQ(colour.bmWidth, c.bucket);
        Drawn drawn(icon, c.bucket);
        // The monitor's screen, at the middle of the icon, is blue unless greyed.
        EXPECT_EQ(drawn.IsGrey(c.bucket / 2, c.bucket / 3), c.grey) << c.status << " " << c.asked;
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST_F(ContactIconTest, BridgeAvatarFoundOnDiskIsUsedAndRemembered)
{
    std::string user = "friend" + std::to_string(getpid()) + "@bridge";
    ContactHandle contact = Contact(bridge, 77, 1, 0, user.c_str());
    int32_t size = 30;
    HICON fallback = QV_GetContactIcon(contact, &size);
    EXPECT_EQ(size, 22); // no file: a miss, the program's icon
    DestroyIcon(fallback);
    ContactData data {};
    data.size = sizeof(data);
    QV_GetContactData(contact, &data);
    EXPECT_EQ(data.avatarCached, 0);

    StoreAvatar(bridge, user, RGB(200, 30, 40));
    size = 30;
    HICON avatar = QV_GetContactIcon(contact, &size);
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(size, 30); // the avatar keeps the size asked for
    Drawn drawn(avatar, 30);
    EXPECT_EQ(drawn.At(3, 3), RGB(200, 30, 40));
    DestroyIcon(avatar);
    QV_GetContactData(contact, &data);
    EXPECT_EQ(data.avatarCached, 1);
    EXPECT_TRUE(asked.empty()); // bridge contacts are never asked for
}

// A picture so long and thin that its cropped side would pass 64 icons is not scaled: the contact
// keeps the program's icon.
TEST_F(ContactIconTest, AvatarsScaledPastSixtyFourIconsShowTheResourceIcon)
{
    struct Case {
        int width, height;
        bool drawn;
    };
    const Case cases[] = {
        { 64, 1, true },
        { 65, 1, false },
        { 1, 64, true },
        { 1, 65, false },
        { 3000, 40, false },
    };
    int64_t id = 78;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::string user = "thin" + std::to_string(c.width) + "x" + std::to_string(c.height) + "."
            + std::to_string(getpid()) + "@bridge";
        ContactHandle contact = Contact(bridge, id++, 1, 0, user.c_str());
        StoreAvatar(bridge, user, RGB(200, 30, 40), c.width, c.height);
        int32_t size = 30;
        HICON icon = QV_GetContactIcon(contact, &size);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(size, c.drawn ? 30 : 22);
        Drawn drawn(icon, size);
        EXPECT_EQ(drawn.At(size / 2, size / 2) == RGB(200, 30, 40), c.drawn);
        DestroyIcon(icon);
    }
}

TEST_F(ContactIconTest, PrimaryContactsAskForTheirAvatarAndUseTheCachedOne)
{
    int64_t id = 4242000 + getpid();
    ContactHandle contact = Contact(primary, id, 0, 0, "", 9);
    StoreAvatar(primary, std::to_string(id), RGB(10, 200, 60));
    int32_t size = 40;
    HICON icon = QV_GetContactIcon(contact, &size);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].id, id);
    EXPECT_EQ(asked[0].iconId, 9);
    EXPECT_EQ(asked[0].isGroup, 0);
    EXPECT_EQ(asked[0].size, 52);
    EXPECT_EQ(size, 32); // not marked cached: the resource icon
    DestroyIcon(icon);

    ContactData cached {};
    cached.size = sizeof(cached);
    cached.mask = kContactMaskAvatarCached;
    cached.avatarCached = 1;
    QV_SetContactData(contact, &cached, 1);
    size = 40;
    icon = QV_GetContactIcon(contact, &size);
    EXPECT_EQ(size, 40);
    Drawn drawn(icon, 40);
    // Offline: the avatar in grey.
    EXPECT_TRUE(drawn.IsGrey(5, 5));
    const uint8_t* pixel = drawn.surface.Pixel(5, 5);
    int w = ((10 + 60) * 85 + 200 * 86) / 256;
    EXPECT_EQ(pixel[0], (w >> 1) + (w >> 2) + 63);
    DestroyIcon(icon);
}

TEST_F(ContactIconTest, GroupIcons)
{
    GroupData data {};
    data.size = sizeof(data);
    data.mask = kGroupMaskService | kGroupMaskId | kGroupMaskIconId;
    data.service = primary;
    data.id = 5;
    data.iconId = 3;
    GroupHandle group = QV_CreateGroup(&data);
    int32_t size = 25;
    HICON icon = QV_GetGroupIcon(group, &size);
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(size, 22);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].isGroup, 1);
    DestroyIcon(icon);
    QV_ReleaseGroup(group);
}

TEST_F(ContactIconTest, AvatarFilesAndSideFiles)
{
    char path[1040] = {};
    QV_GetAvatarPath("abc", "7", path, sizeof path);
    char folder[1040] = {};
    QV_GetFilePath(1, folder);
    // MD5 of "7".
    EXPECT_EQ(std::string(path), std::string(folder) + "abc.8f14e45fceea167a5a36dedd4bea2543");

    std::string prefix = "side" + std::to_string(getpid());
    QV_GetAvatarPath(prefix.c_str(), "7", path, sizeof path);
    EXPECT_EQ(QV_GetAvatarData(prefix.c_str(), "7", nullptr, 0, 1, 0), 0);
    FILE* file = _wfopen(Utf8ToWide((std::string(path) + ".user").c_str()).c_str(), u"wb");
    ASSERT_NE(file, nullptr);
    std::fputs("12345", file);
    std::fclose(file);
    EXPECT_EQ(QV_GetAvatarData(prefix.c_str(), "7", nullptr, 0, 1, 0), 5);
    uint8_t buffer[8] = {};
    EXPECT_EQ(QV_GetAvatarData(prefix.c_str(), "7", buffer, sizeof buffer, 1, 0), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "12345");
    EXPECT_EQ(QV_GetAvatarData(prefix.c_str(), "7", nullptr, 0, 1, 1), 0); // the group's side file is another
    EXPECT_EQ(QV_GetAvatarData(prefix.c_str(), "7", nullptr, 0, 0, 0), 0); // and so is the avatar itself
}

TEST_F(ContactIconTest, AvatarPathsAndDataStayInsideTheCallersBuffer)
{
    constexpr size_t kGuard = 64;
    // Each call writes into `size` bytes followed by a guard that must stay untouched.
    auto guarded = [](size_t size) { return std::string(size + kGuard, '#'); };
    auto guardIntact = [](const std::string& bytes, size_t size) {
        return bytes.compare(size, std::string::npos, std::string(kGuard, '#')) == 0;
    };

    std::string whole = guarded(1024);
    QV_GetAvatarPath("abc", "7", whole.data(), 1024);
    const size_t length = std::strlen(whole.c_str());
    ASSERT_GT(length, 0u);
    const struct {
        size_t size;
        bool fits;
    } paths[] = { { length + 1, true }, { length, false }, { 1, false } };
    for (const auto& c : paths) {
        std::string path = guarded(c.size);
        QV_GetAvatarPath("abc", "7", path.data(), static_cast<int32_t>(c.size));
        EXPECT_TRUE(guardIntact(path, c.size)) << c.size;
        EXPECT_EQ(std::string(path.c_str()), c.fits ? std::string(whole.c_str()) : "") << c.size;
    }

    // A side file longer than the caller made room for: it grew after the caller asked its size.
    const std::string prefix = "grown" + std::to_string(getpid());
    char path[1040] = {};
    QV_GetAvatarPath(prefix.c_str(), "7", path, sizeof path);
    const std::string sideFile = std::string(path) + ".user";
    const std::string contents(300, 'v');
    FILE* file = _wfopen(Utf8ToWide(sideFile.c_str()).c_str(), u"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(contents.data(), 1, contents.size(), file);
    std::fclose(file);
    for (size_t size : { size_t(0), size_t(5), size_t(299), size_t(300), size_t(400) }) {
        std::string buffer = guarded(size);
        const int32_t copied = QV_GetAvatarData(prefix.c_str(), "7", reinterpret_cast<uint8_t*>(buffer.data()),
                                                static_cast<int32_t>(size), 1, 0);
        EXPECT_EQ(copied, static_cast<int32_t>(std::min(size, contents.size()))) << size;
        EXPECT_TRUE(guardIntact(buffer, size)) << size;
        EXPECT_EQ(buffer.substr(0, static_cast<size_t>(copied)), contents.substr(0, static_cast<size_t>(copied)));
    }
    DeleteFileW(Utf8ToWide(sideFile.c_str()).c_str());
}

}
