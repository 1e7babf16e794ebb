#include "StoreFixture.h"

#include <cstring>
#include <string>

namespace {

class Services : public StoreFixture { };

std::vector<ServiceHandle> Listed()
{
    uint32_t count = 0;
    QV_GetServices(nullptr, &count);
    std::vector<ServiceHandle> out(count);
    QV_GetServices(out.data(), &count);
    out.resize(count);
    for (ServiceHandle s : out)
        QV_ReleaseService(s);
    return out;
}

TEST_F(Services, NullHandlesAreIgnoredByDuplicateAndRelease)
{
    EXPECT_EQ(QV_DuplicateContactHandle(nullptr), nullptr);
    EXPECT_EQ(QV_DuplicateServiceHandle(nullptr), nullptr);
    EXPECT_EQ(QV_DuplicateServiceTypeHandle(nullptr), nullptr);
    EXPECT_EQ(QV_DuplicateDataMapHandle(nullptr), nullptr);
    QV_ReleaseGroup(nullptr);
    QV_ReleaseMessage(nullptr);
    QV_ReleaseContact(nullptr);
    QV_ReleaseService(nullptr);
}

TEST_F(Services, LastReleaseUnlistsTheServiceAndHeldOnesStay)
{
    ServiceHandle a = MakeService(nullptr, "a");
    ServiceHandle b = MakeService(nullptr, "b");
    QV_DuplicateServiceHandle(b);
    EXPECT_EQ(Listed(), (std::vector<ServiceHandle> { a, b }));

    QV_ReleaseService(b);
    EXPECT_EQ(QV_GetHandleReferenceCount(b), 1);
    EXPECT_EQ(Listed(), (std::vector<ServiceHandle> { a, b }));
    QV_ReleaseService(a);
    EXPECT_EQ(Listed(), (std::vector<ServiceHandle> { b }));
    QV_ReleaseService(b);
    EXPECT_TRUE(Listed().empty());
}

TEST_F(Services, DroppedBridgesAreHiddenFromEnumeration)
{
    ServiceHandle s[3] = { MakeService(nullptr, "1"), MakeService(nullptr, "2"), MakeService(nullptr, "3") };
    ServiceData dropped {};
    dropped.size = sizeof dropped;
    dropped.mask = kServiceMaskState;
    dropped.state = kServiceStateDropped;
    QV_SetServiceData(s[1], &dropped);

    uint32_t n = 99;
    QV_GetServices(nullptr, &n);
    EXPECT_EQ(n, 2u);
    ServiceHandle second = QV_GetServiceByIndex(1);
    EXPECT_EQ(second, s[2]);
    EXPECT_EQ(QV_GetHandleReferenceCount(s[2]), 2);
    QV_ReleaseService(second);
    EXPECT_EQ(QV_GetServiceByIndex(2), nullptr);

    ServiceHandle one[2] = {};
    n = 1;
    QV_GetServices(one, &n);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(one[0], s[0]);
    EXPECT_EQ(one[1], nullptr);
    EXPECT_EQ(QV_GetHandleReferenceCount(s[0]), 2);
    QV_ReleaseService(one[0]);
    for (ServiceHandle h : s)
        QV_ReleaseService(h);
}

TEST_F(Services, PrimaryServiceIsMadeOnceAndKeptUntilCleanup)
{
    ServiceHandle first = QV_GetPrimaryService();
    ServiceHandle second = QV_GetPrimaryService();
    EXPECT_EQ(first, second);
    EXPECT_EQ(QV_GetHandleReferenceCount(first), 3);
    ServiceData record {};
    QV_GetServiceData(first, &record);
    EXPECT_EQ(record.type, nullptr);
    EXPECT_STREQ(record.userName, "");
    EXPECT_STREQ(record.key, "");
    QV_ReleaseService(first);
    QV_ReleaseService(second);
    EXPECT_EQ(QV_GetHandleReferenceCount(first), 1);
}

TEST_F(Services, PasswordLeavesItsDigestInTheCallersRecord)
{
    ServiceHandle s = MakeService(nullptr, "me");
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskPassword;
    record.password = "password";
    QV_SetServiceData(s, &record);
    EXPECT_STREQ(record.passwordDigest, "5f4dcc3b5aa765d61d8327deb882cf99");
    ServiceData read {};
    QV_GetServiceData(s, &read);
    EXPECT_STREQ(read.passwordDigest, "5f4dcc3b5aa765d61d8327deb882cf99");
    EXPECT_STREQ(read.password, "password");

    ServiceData empty {};
    empty.mask = kServiceMaskPassword;
    empty.password = "";
    std::memset(empty.passwordDigest, 'x', sizeof empty.passwordDigest);
    QV_SetServiceData(s, &empty);
    EXPECT_EQ(empty.passwordDigest[0], 'x');
    QV_GetServiceData(s, &read);
    EXPECT_STREQ(read.passwordDigest, "");
    QV_ReleaseService(s);
}

TEST_F(Services, OnlyChangedNumbersButEveryTextNotifies)
{
    ServiceHandle s = MakeService(nullptr, "me");
    Notifications heard;
    Subscription* sub = QV_ServiceSubscribe(&Notifications::Record, s, &heard);
    struct Step {
        uint32_t mask;
        int32_t statusCode;
        const char* nickname;
        size_t notified;
    };
    const Step steps[] = {
        { kServiceMaskStatusCode, 0, nullptr, 0 }, // same code
        { kServiceMaskStatusCode, 5, nullptr, 1 },
        { kServiceMaskStatusCode, 5, nullptr, 1 },
        { kServiceMaskNickname, 5, "nick", 2 },
        { kServiceMaskNickname, 5, "nick", 3 }, // same text still notifies
        { 0, 0, nullptr, 3 },
    };
    for (const Step& step : steps) {
        ServiceData record {};
        record.mask = step.mask;
        record.statusCode = step.statusCode;
        record.nickname = step.nickname;
        QV_SetServiceData(s, &record);
        EXPECT_EQ(heard.Count(), step.notified);
    }
    EXPECT_EQ(heard.parameters.back(), s);
    QV_ServiceUnsubscribe(sub);
    QV_ReleaseService(s);
}

TEST_F(Services, KeyIsTheDigestOfTypeCodeAndUserName)
{
    ServiceTypeHandle type = MakeType("x");
    ServiceHandle s = MakeService(type, "y");
    ServiceData record {};
    QV_GetServiceData(s, &record);
    EXPECT_STREQ(record.key, Md5Of("xy").c_str());

    ServiceData nick {};
    nick.mask = kServiceMaskNickname;
    nick.nickname = "other";
    QV_SetServiceData(s, &nick);
    QV_GetServiceData(s, &record);
    EXPECT_STREQ(record.key, Md5Of("xy").c_str());
    EXPECT_EQ(QV_GetHandleReferenceCount(type), 2);
    QV_ReleaseService(s);
    EXPECT_EQ(QV_GetHandleReferenceCount(type), 1);
    QV_DeleteServiceType(type);
}

TEST_F(Services, GivenDataMapIsCopiedNotHeld)
{
    ServiceHandle s = MakeService(nullptr, "me");
    DataMapHandle given = QV_CreateDataMap();
    QV_SetDataMapString(given, "a", "1");
    ServiceData record {};
    record.mask = kServiceMaskData;
    record.data = given;
    QV_SetServiceData(s, &record);
    EXPECT_EQ(QV_GetHandleReferenceCount(given), 1);
    ServiceData read {};
    QV_GetServiceData(s, &read);
    ASSERT_NE(read.data, given);
    EXPECT_STREQ(QV_GetDataMapString(read.data, "a"), "1");
    QV_ReleaseDataMap(given);
    QV_ReleaseService(s);
}

TEST_F(Services, DeletingATypeKeepsTheOthersInOrder)
{
    ServiceTypeHandle t[3] = { MakeType("a"), MakeType("b"), MakeType("c") };
    QV_DeleteServiceType(t[1]);
    ServiceTypeHandle out[4] = {};
    uint32_t n = 4;
    QV_GetServiceTypes(out, &n);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(out[0], t[0]);
    EXPECT_EQ(out[1], t[2]);
    ServiceTypeData read {};
    QV_GetServiceTypeData(out[1], &read);
    EXPECT_STREQ(read.code, "c");
    QV_DeleteServiceType(t[0]);
    QV_DeleteServiceType(t[2]);
}

TEST_F(Services, TypeNumberIsAlwaysCopied)
{
    ServiceTypeData record {};
    record.mask = kServiceTypeMaskAvatar;
    record.avatarType = "png";
    record.avatarWidth = 48;
    record.avatarHeight = 40;
    record.typeNumber = 7;
    ServiceTypeHandle type = QV_CreateServiceType(&record);
    ServiceTypeData change {};
    change.typeNumber = 9;
    QV_SetServiceTypeData(type, &change);
    ServiceTypeData read {};
    QV_GetServiceTypeData(type, &read);
    EXPECT_EQ(read.typeNumber, 9);
    EXPECT_STREQ(read.avatarType, "png");
    EXPECT_EQ(read.avatarWidth, 48);
    EXPECT_STREQ(read.code, "");
    QV_DeleteServiceType(type);
}

TEST_F(Services, ExtendedDataLivesInTheProfileAndGoesToTheServer)
{
    ServiceHandle own = QV_GetPrimaryService();
    ExtendedServiceData both { 0, 0, "busy", "Me" };
    QV_SetExtendedServiceData(own, &both);
    ExtendedServiceData nickOnly { 0, 0, nullptr, "Myself" };
    Notifications heard;
    Subscription* sub = QV_ServiceSubscribe(&Notifications::Record, own, &heard);
    QV_SetExtendedServiceData(own, &nickOnly);
    EXPECT_EQ(heard.Count(), 1u);
    EXPECT_EQ(ProfileAttribute("extbridge.b0.statusoutline"), "busy");
    EXPECT_EQ(ProfileAttribute("extbridge.b0.nicknameoutline"), "Myself");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].command, "SUB PROFILE UPDATE");
    EXPECT_EQ(sent[1].Entries(), (MapEntries { { "user_data.extbridge.b0.nicknameoutline", "Myself" },
                                               { "user_data.extbridge.b0.statusoutline", "busy" } }));

    ExtendedServiceData read {};
    QV_GetExtendedServiceData(own, &read);
    EXPECT_EQ(read.mask, kExtendedMaskStatusOutline | kExtendedMaskNicknameOutline);
    EXPECT_STREQ(read.statusOutline, "busy");
    EXPECT_STREQ(read.nicknameOutline, "Myself");
    // Another read leaves the texts of the first valid, those too long for a string's own buffer too.
    const std::string longer(40, 'n');
    ExtendedServiceData lengthy { 0, 0, nullptr, longer.c_str() };
    QV_SetExtendedServiceData(own, &lengthy);
    ExtendedServiceData first {};
    QV_GetExtendedServiceData(own, &first);
    ExtendedServiceData second {};
    QV_GetExtendedServiceData(own, &second);
    EXPECT_EQ(std::string(first.nicknameOutline), longer);
    EXPECT_EQ(std::string(second.nicknameOutline), longer);

    QV_DeleteExtendedServiceData(own);
    EXPECT_EQ(ProfileAttribute("extbridge.b0"), "<absent>");
    EXPECT_EQ(sent.back().Entries(), (MapEntries { { "user_data.extbridge.b0", "" } }));
    ExtendedServiceData gone {};
    QV_GetExtendedServiceData(own, &gone);
    EXPECT_EQ(gone.mask, 0u);
    QV_ServiceUnsubscribe(sub);
    QV_ReleaseService(own);
}

TEST_F(Services, BridgeWithoutKnownIdHasNoExtendedData)
{
    ServiceTypeHandle type = MakeType("net");
    ServiceHandle bridge = MakeService(type, "me@net");
    ExtendedServiceData record { 0, 0, "away", "N" };
    QV_SetExtendedServiceData(bridge, &record);
    EXPECT_TRUE(sent.empty());
    bridgeIds[bridge] = 12;
    QV_SetExtendedServiceData(bridge, &record);
    EXPECT_EQ(ProfileAttribute("extbridge.b12.statusoutline"), "away");
    QV_ReleaseService(bridge);
    QV_DeleteServiceType(type);
}

TEST_F(Services, SubscriptionOutlivesItsService)
{
    ServiceHandle s = MakeService(nullptr, "me");
    Notifications heard;
    Subscription* sub = QV_ServiceSubscribe(&Notifications::Record, s, &heard);
    QV_ReleaseService(s);
    QV_ServiceUnsubscribe(sub);
    EXPECT_EQ(heard.Count(), 0u);
}

}
