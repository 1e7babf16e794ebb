#include "AvatarStore.h"
#include "NormalizePng.h"
#include "PngBuilder.h"
#include "TestDevice.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <gtest/gtest.h>

namespace {

std::string ReadFileAt(const std::string& path)
{
    return testdevice::ReadDeviceFile(Utf8StringToWide(path).c_str());
}

class AvatarStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        testdevice::MakeRoot();
        QV_API_Cleanup();
        CreateDirectoryW(u"\\Avatars", nullptr);
        own = QV_GetPrimaryService();
        ServiceTypeData type {};
        type.size = sizeof type;
        bridgeType = QV_CreateServiceType(&type);
        ServiceData bridgeRecord {};
        bridgeRecord.size = sizeof bridgeRecord;
        bridgeRecord.mask = kServiceMaskType;
        bridgeRecord.type = bridgeType;
        bridge = QV_CreateService(&bridgeRecord);
        contact = QV_CreateContact(nullptr);
    }
    void TearDown() override
    {
        QV_ReleaseContact(contact);
        QV_ReleaseService(bridge);
        QV_ReleaseService(own);
        QV_DeleteServiceType(bridgeType);
        QV_API_Cleanup();
    }

    static bool Cached(ContactHandle c)
    {
        ContactData record {};
        QV_GetContactData(c, &record);
        return record.avatarCached != 0;
    }

    ServiceHandle own { nullptr };
    ServiceHandle bridge { nullptr };
    ServiceTypeHandle bridgeType { nullptr };
    ContactHandle contact { nullptr };
    const std::string path { "\\Avatars\\7" };
};

} // namespace

TEST_F(AvatarStoreTest, StoresThePictureAndSideFileAndAnEmptyVersionDeletesBoth)
{
    AvatarStore::Store(own, contact, path, "7", "3", "JPEGBYTES", false);
    EXPECT_EQ(ReadFileAt(path), "JPEGBYTES");
    EXPECT_EQ(ReadFileAt(path + ".user"), std::string("3\0" "7\0", 4));
    EXPECT_TRUE(Cached(contact));

    AvatarStore::Store(own, contact, path, "7", "", "", false);
    EXPECT_EQ(ReadFileAt(path), "<missing>");
    EXPECT_EQ(ReadFileAt(path + ".user"), "<missing>");
    EXPECT_FALSE(Cached(contact));
}

TEST_F(AvatarStoreTest, OnlyABridgedServicesPngIsNormalised)
{
    const std::string png = PngBuilder::Picture(9);
    std::string normal;
    ASSERT_EQ(NormalizePngBytes(png, normal), kPngRewritten);

    AvatarStore::Store(bridge, contact, path, "ann", "c1", png, false);
    EXPECT_EQ(ReadFileAt(path), normal);
    AvatarStore::Store(own, contact, path, "7", "4", png, false);
    EXPECT_EQ(ReadFileAt(path), png);
    // Already normal, or refused: stored as received.
    AvatarStore::Store(bridge, contact, path, "ann", "c2", PngBuilder::Picture(6), false);
    EXPECT_EQ(ReadFileAt(path), PngBuilder::Picture(6));
    const std::string broken = png.substr(0, 70);
    AvatarStore::Store(bridge, contact, path, "ann", "c3", broken, false);
    EXPECT_EQ(ReadFileAt(path), broken);
}

TEST_F(AvatarStoreTest, GroupsGetTheirOwnSideFileAndFlag)
{
    GroupHandle group = QV_GetGroup(42, 1);
    AvatarStore::Store(own, group, "\\Avatars\\group42", "group42", "9", "GIF", true);
    EXPECT_EQ(ReadFileAt("\\Avatars\\group42.group"), std::string("9\0group42\0", 10));
    GroupData record {};
    QV_GetGroupData(group, &record);
    EXPECT_EQ(record.avatarCached, 1);
    // Without a target the files are still written.
    AvatarStore::Store(own, nullptr, "\\Avatars\\8", "8", "1", "X", false);
    EXPECT_EQ(ReadFileAt("\\Avatars\\8"), "X");
    QV_ReleaseGroup(group);
}

TEST(AvatarStore, UrlsCarryTypeAndSizeOnlyWhenAsked)
{
    EXPECT_EQ(AvatarStore::Url("av.example", 42, true, 0), "http://av.example/showavatar.php?id=42&type=g");
    EXPECT_EQ(AvatarStore::Url("av.example", 7, false, 96), "http://av.example/showavatar.php?id=7&size=96");
    EXPECT_EQ(AvatarStore::Url("av.example", -5, false, 0), "http://av.example/showavatar.php?id=-5");
}

TEST_F(AvatarStoreTest, TheLibraryReadsBackWhatTheStoreWroteForAService)
{
    AvatarStore::StoreForService(own, contact, "7", "12", "PICTURE", false);
    ServiceData record {};
    QV_GetServiceData(own, &record);
    std::string picture(size_t(QV_GetAvatarData(record.key, "7", nullptr, 0, 0, 0)), '\0');
    QV_GetAvatarData(record.key, "7", reinterpret_cast<uint8_t*>(picture.data()), int32_t(picture.size()), 0, 0);
    EXPECT_EQ(picture, "PICTURE");
    std::string side(size_t(QV_GetAvatarData(record.key, "7", nullptr, 0, 1, 0)), '\0');
    QV_GetAvatarData(record.key, "7", reinterpret_cast<uint8_t*>(side.data()), int32_t(side.size()), 1, 0);
    EXPECT_EQ(side, std::string("12\0" "7\0", 5));
    EXPECT_TRUE(Cached(contact));
}
