// The phone's offset from UTC kept in the user's profile: compared when the profile changes, at
// most once an hour, and stored and sent only when it differs.
#include "shell/ComponentTable.h"
#include "shell/TimeZoneReporter.h"

#include <api/Api.h>

#include <DeviceTest.h>
#include <platform/DeviceSimulator.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class TimeZoneReporterTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        QV_API_Cleanup();
        QV_RegisterFunction(kFunctionSendPacket, &TimeZoneReporterTest::Capture, this);
        // The library's own profile map, as a sign-in fills it.
        profile = static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData));
        ASSERT_NE(profile, nullptr);
        platform::simulator::HoldClock();
    }

    void TearDown() override
    {
        DeleteComponent(Components().timeZoneReporter);
        platform::simulator::RunClock();
        QV_SetVariantPtr(kVariantUserData, profile);
        QV_API_Cleanup();
    }

    void StoreOffset(const char* text)
    {
        QV_SetNestedAttribute(profile, TimeZoneReporter::kOffsetKey, &text, static_cast<int32_t>(strlen(text)));
    }

    std::string StoredOffset()
    {
        char* text = nullptr;
        int32_t length = 0;
        QV_GetNestedAttribute(profile, TimeZoneReporter::kOffsetKey, &text, &length);
        std::string value = text ? std::string(text, static_cast<size_t>(length)) : "<none>";
        QV_FreeNestedAttribute(&text);
        return value;
    }

    static void ProfileChanged() { QV_EventRaise(kEventUserDataUpdated, nullptr); }

    // The sub-profile update carrying that offset, as the server receives it.
    static std::string UpdateOf(const std::string& offset)
    {
        return std::string("user_data.ext.utc_offset") + '\0' + '\0' + char(offset.size()) + offset;
    }

    DataMapHandle profile { nullptr };
    std::vector<std::string> packets;

private:
    static intptr_t Capture(void* context, void* parameter)
    {
        const auto* bytes = static_cast<const PacketBytes*>(parameter);
        static_cast<TimeZoneReporterTest*>(context)->packets.emplace_back(static_cast<const char*>(bytes->bytes), bytes->length);
        return 1;
    }
};

struct OffsetCase {
    const char* name;
    const char* zone;
    const char* stored; // null: nothing stored
    const char* sent; // null: nothing sent
};

class UtcOffsets : public TimeZoneReporterTest, public ::testing::WithParamInterface<OffsetCase> { };

TEST_P(UtcOffsets, AreSentOnlyWhenTheyDiffer)
{
    const OffsetCase& c = GetParam();
    platform::simulator::SetTimeZone(c.zone);
    if (c.stored)
        StoreOffset(c.stored);
    GetTimeZoneReporter();
    ProfileChanged();
    if (!c.sent) {
        EXPECT_TRUE(packets.empty());
        EXPECT_EQ(StoredOffset(), c.stored ? c.stored : "<none>");
        return;
    }
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].rfind("SUB PROFILE UPDATE\n", 0), 0u) << packets[0];
    EXPECT_NE(packets[0].find(UpdateOf(c.sent)), std::string::npos) << packets[0];
    EXPECT_EQ(StoredOffset(), c.sent);
}

INSTANTIATE_TEST_SUITE_P(TimeZoneReporter, UtcOffsets, ::testing::Values(
    OffsetCase { "UtcWithNothingStored", "UTC0", nullptr, nullptr },
    OffsetCase { "UtcWithZeroStored", "UTC0", "0", nullptr },
    OffsetCase { "EastAsStored", "UTC-3", "180", nullptr },
    OffsetCase { "EastMoved", "UTC-3", "120", "180" },
    OffsetCase { "WestNothingStored", "EST5", nullptr, "-300" },
    OffsetCase { "HalfHour", "IST-5:30", "0", "330" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeZoneReporterTest, ComparesAtMostOnceAnHour)
{
    platform::simulator::SetTimeZone("UTC-3");
    StoreOffset("180");
    GetTimeZoneReporter();
    ProfileChanged();
    EXPECT_TRUE(packets.empty());

    // The zone changes; a profile change within the hour does not look.
    platform::simulator::SetTimeZone("UTC-2");
    platform::simulator::AdvanceClock(3599 * 1000);
    ProfileChanged();
    EXPECT_TRUE(packets.empty());
    platform::simulator::AdvanceClock(1000);
    ProfileChanged();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_NE(packets[0].find(UpdateOf("120")), std::string::npos);
    EXPECT_EQ(TimeZoneReporter::GetUtcOffsetMinutes(), 120);
}

TEST_F(TimeZoneReporterTest, WithoutAProfileNothingHappensButTheHourStillCounts)
{
    platform::simulator::SetTimeZone("UTC-3");
    QV_SetVariantPtr(kVariantUserData, nullptr);
    GetTimeZoneReporter();
    ProfileChanged();
    QV_SetVariantPtr(kVariantUserData, profile);
    ProfileChanged();
    EXPECT_TRUE(packets.empty()) << "checked a moment ago";
    EXPECT_EQ(StoredOffset(), "<none>");
}

TEST_F(TimeZoneReporterTest, GoesWithItsSlot)
{
    TimeZoneReporter* reporter = GetTimeZoneReporter();
    EXPECT_EQ(GetTimeZoneReporter(), reporter);
    DeleteComponent(Components().timeZoneReporter);
    EXPECT_EQ(Components().timeZoneReporter, nullptr);
    platform::simulator::SetTimeZone("UTC-3");
    ProfileChanged();
    EXPECT_TRUE(packets.empty()) << "no longer listening";
}

}
