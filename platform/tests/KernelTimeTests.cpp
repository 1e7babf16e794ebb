#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

uint64_t ticks(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

SYSTEMTIME make(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0)
{
    SYSTEMTIME st {};
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    st.wMilliseconds = ms;
    return st;
}

TEST(Time, SystemTimeToFileTimeTable)
{
    struct Case {
        SYSTEMTIME st;
        bool ok;
        uint64_t ticks;
        WORD day_of_week;
    };
    const Case cases[] = {
        { make(1601, 1, 1), true, 0, 1 },
        { make(1970, 1, 1), true, 116444736000000000ULL, 4 },
        { make(2000, 2, 29, 12, 34, 56, 789), true, 125963012967890000ULL, 2 },
        { make(2038, 1, 19, 3, 14, 8), true, 116444736000000000ULL + 2147483648ULL * 10000000ULL, 2 },
        { make(2001, 2, 29), false, 0, 0 },
        { make(2000, 13, 1), false, 0, 0 },
        { make(2000, 1, 1, 24), false, 0, 0 },
        { make(1600, 12, 31), false, 0, 0 },
    };
    for (const auto& c : cases) {
        FILETIME ft {};
        EXPECT_EQ(SystemTimeToFileTime(&c.st, &ft) != FALSE, c.ok) << c.st.wYear << "-" << c.st.wMonth << "-" << c.st.wDay;
        if (!c.ok)
            continue;
        EXPECT_EQ(ticks(ft), c.ticks);
        SYSTEMTIME back {};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wDayOfWeek, c.day_of_week);
        SYSTEMTIME expected = c.st;
        expected.wDayOfWeek = c.day_of_week;
        EXPECT_EQ(memcmp(&back, &expected, sizeof back), 0);
    }
}

// Readings keep the last day's date for the next: every reading is checked after every other,
// so each boundary is crossed forwards, backwards and far, as a clock set back or on does.
TEST(Time, FileTimeToSystemTimeAfterAnyEarlierReading)
{
    struct Case {
        uint64_t ticks;
        SYSTEMTIME st; // with its weekday
    };
    auto at = [](WORD y, WORD mo, WORD d, WORD dow, WORD h, WORD mi, WORD s, WORD ms) {
        SYSTEMTIME st = make(y, mo, d, h, mi, s, ms);
        st.wDayOfWeek = dow;
        return st;
    };
    const Case cases[] = {
        { 0, at(1601, 1, 1, 1, 0, 0, 0, 0) },
        { 116444736000000000ULL, at(1970, 1, 1, 4, 0, 0, 0, 0) },
        { 125911583999990000ULL, at(1999, 12, 31, 5, 23, 59, 59, 999) },
        { 125911584000000000ULL, at(2000, 1, 1, 6, 0, 0, 0, 0) },
        { 125963012967890000ULL, at(2000, 2, 29, 2, 12, 34, 56, 789) },
        { 133485407999990000ULL, at(2023, 12, 31, 0, 23, 59, 59, 999) },
        { 133485408000000000ULL, at(2024, 1, 1, 1, 0, 0, 0, 0) },
        { 133536383999990000ULL, at(2024, 2, 28, 3, 23, 59, 59, 999) },
        { 133536384000000000ULL, at(2024, 2, 29, 4, 0, 0, 0, 0) },
        { 133537247999999999ULL, at(2024, 2, 29, 4, 23, 59, 59, 999) }, // the day's last tick
        { 133537248000000000ULL, at(2024, 3, 1, 5, 0, 0, 0, 0) },
        { 157520159999990000ULL, at(2100, 2, 28, 0, 23, 59, 59, 999) }, // no leap day in 2100
        { 157520160000000000ULL, at(2100, 3, 1, 1, 0, 0, 0, 0) },
        { 2650467743999990000ULL, at(9999, 12, 31, 5, 23, 59, 59, 999) },
    };
    auto convert = [](uint64_t ticks) {
        FILETIME ft { static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32) };
        SYSTEMTIME st {};
        EXPECT_TRUE(FileTimeToSystemTime(&ft, &st));
        return st;
    };
    for (const auto& before : cases) {
        for (const auto& c : cases) {
            convert(before.ticks);
            SYSTEMTIME st = convert(c.ticks);
            EXPECT_EQ(memcmp(&st, &c.st, sizeof st), 0)
                << c.ticks << " after " << before.ticks << ": " << st.wYear << "-" << st.wMonth << "-" << st.wDay
                << " (" << st.wDayOfWeek << ") " << st.wHour << ":" << st.wMinute << ":" << st.wSecond << "."
                << st.wMilliseconds;
        }
    }
}

// Central European time, given as a rule so no zone database is needed.
class LocalTime : public testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        m_saved = old ? old : "";
        m_had = old != nullptr;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_had)
            setenv("TZ", m_saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_saved;
    bool m_had = false;
};

TEST_F(LocalTime, FileTimeToLocalFollowsSummerTime)
{
    struct Case {
        SYSTEMTIME utc;
        WORD local_hour;
    };
    const Case cases[] = {
        { make(2024, 1, 15, 12), 13 },
        { make(2024, 7, 1, 12), 14 },
        { make(2024, 3, 31, 0, 59), 1 }, // just before the change at 01:00 UTC
        { make(2024, 3, 31, 1, 0), 3 },
    };
    for (const auto& c : cases) {
        FILETIME utc, local, back;
        ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &utc));
        ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        SYSTEMTIME st;
        FileTimeToSystemTime(&local, &st);
        EXPECT_EQ(st.wHour, c.local_hour) << c.utc.wMonth << "/" << c.utc.wDay << " " << c.utc.wHour;
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
        EXPECT_EQ(ticks(back), ticks(utc));
    }
}

TEST_F(LocalTime, ZoneInformationDescribesBothRules)
{
    TIME_ZONE_INFORMATION tz;
    DWORD id = GetTimeZoneInformation(&tz);
    EXPECT_TRUE(id == TIME_ZONE_ID_STANDARD || id == TIME_ZONE_ID_DAYLIGHT);
    EXPECT_EQ(tz.Bias, -60);
    EXPECT_EQ(tz.DaylightBias, -60);
    EXPECT_EQ(tz.StandardBias, 0);
    EXPECT_EQ(tz.DaylightDate.wMonth, 3);
    EXPECT_EQ(tz.DaylightDate.wDayOfWeek, 0);
    EXPECT_EQ(tz.DaylightDate.wDay, 5);
    EXPECT_EQ(tz.DaylightDate.wHour, 2);
    EXPECT_EQ(tz.StandardDate.wMonth, 10);
    EXPECT_EQ(tz.StandardDate.wDay, 5);
    EXPECT_EQ(tz.StandardDate.wHour, 3);
    EXPECT_EQ(std::u16string(tz.StandardName), u"CET");
}

TEST(Time, LocalAndSystemClocksAgreeWithTheHost)
{
    SYSTEMTIME st;
    GetSystemTime(&st);
    time_t now = time(nullptr);
    tm utc;
    gmtime_r(&now, &utc);
    EXPECT_EQ(st.wYear, utc.tm_year + 1900);
    EXPECT_EQ(st.wDayOfWeek, utc.tm_wday);
    DWORD a = GetTickCount();
    DWORD b = GetTickCount();
    EXPECT_LE(static_cast<DWORD>(b - a), 1000u); // unsigned difference, as callers take it
}

TEST(DateFormat, PicturesAndFlags)
{
    SYSTEMTIME st = make(2009, 3, 7, 14, 5, 9);
    struct Case {
        bool date;
        DWORD flags;
        const char16_t* picture;
        std::u16string expected;
    };
    const Case cases[] = {
        { true, DATE_SHORTDATE, nullptr, u"07/03/2009" },
        { true, DATE_LONGDATE, nullptr, u"07 March 2009" },
        { true, 0, u"d/M/yy", u"7/3/09" },
        { true, 0, u"ddd, dd MMM yyyy", u"Sat, 07 Mar 2009" },
        { true, 0, u"dddd 'of' MMMM", u"Saturday of March" },
        { false, 0, nullptr, u"14:05:09" },
        { false, TIME_NOSECONDS, nullptr, u"14:05" },
        { false, 0, u"h:mm tt", u"2:05 PM" },
        { false, TIME_FORCE24HOURFORMAT, u"hh:mm", u"14:05" },
    };
    for (const auto& c : cases) {
        WCHAR out[64];
        int need = c.date ? GetDateFormatW(LOCALE_USER_DEFAULT, c.flags, &st, c.picture, nullptr, 0)
                          : GetTimeFormatW(LOCALE_USER_DEFAULT, c.flags, &st, c.picture, nullptr, 0);
        EXPECT_EQ(need, static_cast<int>(c.expected.size()) + 1);
        int n = c.date ? GetDateFormatW(LOCALE_USER_DEFAULT, c.flags, &st, c.picture, out, 64)
                       : GetTimeFormatW(LOCALE_USER_DEFAULT, c.flags, &st, c.picture, out, 64);
        EXPECT_EQ(n, need);
        EXPECT_EQ(std::u16string(out), c.expected);
    }
    WCHAR small[4];
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, small, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}
