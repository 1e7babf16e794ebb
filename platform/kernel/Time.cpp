#include "kernel/Clock.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kUnixEpochTicks = 116444736000000000LL; // 1970-01-01 in 100 ns since 1601

int64_t days_from_civil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civil_from_days(int64_t z, int& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

unsigned days_in_month(int year, unsigned month)
{
    static const unsigned days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

int64_t ticks_of(const FILETIME& ft)
{
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME filetime_of(int64_t ticks)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return ft;
}

// Seconds east of UTC in the host's time zone at the UTC instant `t`.
long offset_at(time_t t)
{
    tm local;
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;

// A day's date packed in one word: the day number since 1601 in the upper half, then the year,
// weekday, month and day.
uint64_t pack_date(int64_t days)
{
    int y;
    unsigned m, d;
    civil_from_days(days + days_from_civil(1601, 1, 1), y, m, d);
    const auto weekday = static_cast<uint64_t>(((days + 1) % 7 + 7) % 7); // 1601-01-01 was a Monday
    return static_cast<uint64_t>(days) << 32 | static_cast<uint64_t>(y) << 16 | weekday << 9 | m << 5 | d;
}

void systemtime_from_ticks(int64_t ticks, SYSTEMTIME& st)
{
    // The clock is read far more often than the date changes: the last day worked out is kept in
    // one word that any thread reads or replaces whole, so a reading within that day only splits
    // the time of day, with no division of the whole tick count.
    static std::atomic<uint64_t> last_date { 0 };
    uint64_t date = last_date.load(std::memory_order_relaxed);
    const auto day_start = static_cast<uint64_t>(static_cast<int64_t>(date) >> 32) * kTicksPerDay;
    // Unsigned: a reading before the kept day wraps to a rest beyond it.
    uint64_t rest = static_cast<uint64_t>(ticks) - day_start;
    if (date == 0 || rest >= static_cast<uint64_t>(kTicksPerDay)) {
        // Rounded down, so a time before 1601 (a local time near it) is still a date and a time of day.
        int64_t days = ticks / kTicksPerDay - (ticks % kTicksPerDay < 0);
        date = pack_date(days);
        last_date.store(date, std::memory_order_relaxed);
        rest = static_cast<uint64_t>(ticks) - static_cast<uint64_t>(days) * kTicksPerDay;
    }
    st.wYear = static_cast<WORD>(date >> 16);
    st.wMonth = static_cast<WORD>(date >> 5 & 0xF);
    st.wDay = static_cast<WORD>(date & 0x1F);
    st.wDayOfWeek = static_cast<WORD>(date >> 9 & 0x7);
    // Within a day the milliseconds fit 32 bits, whose divisions are cheaper.
    const auto ms = static_cast<uint32_t>(rest / 10000);
    st.wHour = static_cast<WORD>(ms / 3600000);
    st.wMinute = static_cast<WORD>(ms / 60000 % 60);
    st.wSecond = static_cast<WORD>(ms / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(ms % 1000);
}

int64_t now_ticks()
{
    return platform::Clock::Get().UtcTicks();
}

const char16_t* const kMonths[] = { u"January", u"February", u"March", u"April", u"May", u"June", u"July",
    u"August", u"September", u"October", u"November", u"December" };
const char16_t* const kDays[] = { u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday",
    u"Saturday" };

std::u16string number(unsigned value, int digits)
{
    std::u16string s;
    do {
        s.insert(s.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value);
    while (static_cast<int>(s.size()) < digits)
        s.insert(s.begin(), u'0');
    return s;
}

// Expands a date or time picture: runs of one letter are fields, '...' is literal text.
std::u16string expand(const std::u16string& picture, const SYSTEMTIME& st, bool date)
{
    std::u16string out;
    for (size_t i = 0; i < picture.size();) {
        char16_t c = picture[i];
        if (c == u'\'') {
            size_t end = picture.find(u'\'', i + 1);
            if (end == i + 1) {
                out += u'\'';
                i += 2;
                continue;
            }
            out += picture.substr(i + 1, (end == std::u16string::npos ? picture.size() : end) - i - 1);
            i = end == std::u16string::npos ? picture.size() : end + 1;
            continue;
        }
        size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        i += run;
        int n = static_cast<int>(run);
        if (date && c == u'd') {
            if (n <= 2)
                out += number(st.wDay, n);
            else if (n == 3)
                out += std::u16string(kDays[st.wDayOfWeek % 7]).substr(0, 3);
            else
                out += kDays[st.wDayOfWeek % 7];
        } else if (date && c == u'M') {
            unsigned m = st.wMonth >= 1 && st.wMonth <= 12 ? st.wMonth : 1;
            if (n <= 2)
                out += number(m, n);
            else if (n == 3)
                out += std::u16string(kMonths[m - 1]).substr(0, 3);
            else
                out += kMonths[m - 1];
        } else if (date && c == u'y') {
            if (n <= 2)
                out += number(st.wYear % 100, n);
            else
                out += number(st.wYear, 4);
        } else if (date && c == u'g') {
            out += u"A.D.";
        } else if (!date && c == u'h') {
            unsigned h = st.wHour % 12;
            out += number(h == 0 ? 12 : h, std::min(n, 2));
        } else if (!date && c == u'H') {
            out += number(st.wHour, std::min(n, 2));
        } else if (!date && c == u'm') {
            out += number(st.wMinute, std::min(n, 2));
        } else if (!date && c == u's') {
            out += number(st.wSecond, std::min(n, 2));
        } else if (!date && c == u't') {
            const char16_t* marker = st.wHour < 12 ? u"AM" : u"PM";
            out += n == 1 ? std::u16string(1, marker[0]) : std::u16string(marker);
        } else {
            out.append(run, c);
        }
    }
    return out;
}

int deliver(const std::u16string& text, LPWSTR out, int out_size)
{
    int need = static_cast<int>(text.size()) + 1;
    if (out_size == 0)
        return need;
    if (!out || out_size < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return need;
}

bool valid(const SYSTEMTIME& st)
{
    return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1
        && st.wDay <= days_in_month(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60
        && st.wMilliseconds < 1000;
}

// Removes the fields a TIME_ flag leaves out, with the separator before them.
std::u16string trim_picture(std::u16string picture, DWORD flags)
{
    auto drop = [&](char16_t field) {
        size_t at = picture.find(field);
        if (at == std::u16string::npos)
            return;
        size_t start = at;
        while (start > 0 && picture[start - 1] != u'h' && picture[start - 1] != u'H' && picture[start - 1] != u'm')
            --start;
        size_t end = at;
        while (end < picture.size() && picture[end] == field)
            ++end;
        picture.erase(start, end - start);
    };
    if (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS))
        drop(u's');
    if (flags & TIME_NOMINUTESORSECONDS)
        drop(u'm');
    if (flags & TIME_NOTIMEMARKER)
        drop(u't');
    return picture;
}

}

void GetSystemTime(LPSYSTEMTIME time)
{
    systemtime_from_ticks(now_ticks(), *time);
}

void GetCurrentFT(LPFILETIME file_time)
{
    const int64_t ticks = now_ticks();
    constexpr int64_t kTicksPerMillisecond = 10000;
    int64_t rest = ticks % kTicksPerMillisecond;
    if (rest < 0)
        rest += kTicksPerMillisecond; // rounded down, as the calendar split rounds a time before 1601
    *file_time = filetime_of(ticks - rest);
}

void GetLocalTime(LPSYSTEMTIME time)
{
    FILETIME utc = filetime_of(now_ticks());
    FILETIME local;
    FileTimeToLocalFileTime(&utc, &local);
    systemtime_from_ticks(ticks_of(local), *time);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME file_time)
{
    if (!st || !file_time || !valid(*st)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t days = days_from_civil(st->wYear, st->wMonth, st->wDay) - days_from_civil(1601, 1, 1);
    int64_t seconds = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
    *file_time = filetime_of(seconds * kTicksPerSecond + st->wMilliseconds * 10000LL);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* file_time, LPSYSTEMTIME st)
{
    if (!file_time || !st || ticks_of(*file_time) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    systemtime_from_ticks(ticks_of(*file_time), *st);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* file_time, LPFILETIME local)
{
    int64_t ticks = ticks_of(*file_time);
    time_t t = static_cast<time_t>((ticks - kUnixEpochTicks) / kTicksPerSecond);
    *local = filetime_of(ticks + offset_at(t) * kTicksPerSecond);
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME file_time)
{
    int64_t ticks = ticks_of(*local);
    time_t guess = static_cast<time_t>((ticks - kUnixEpochTicks) / kTicksPerSecond);
    long offset = offset_at(guess - offset_at(guess)); // the offset in force at the UTC instant
    *file_time = filetime_of(ticks - offset * kTicksPerSecond);
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    uint64_t x = static_cast<uint64_t>(ticks_of(*a));
    uint64_t y = static_cast<uint64_t>(ticks_of(*b));
    return x < y ? -1 : (x > y ? 1 : 0);
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION info)
{
    *info = TIME_ZONE_INFORMATION {};
    tzset();
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    int year = local.tm_year + 1900;
    time_t start = static_cast<time_t>(days_from_civil(year, 1, 1) * 86400);
    long january = offset_at(start);
    long july = offset_at(start + 182 * 86400);
    long standard = std::min(january, july);
    long daylight = std::max(january, july);
    info->Bias = static_cast<LONG>(-standard / 60);
    for (int i = 0; i < 31 && tzname[0] && tzname[0][i]; ++i)
        info->StandardName[i] = static_cast<WCHAR>(static_cast<unsigned char>(tzname[0][i]));
    for (int i = 0; i < 31 && tzname[1] && tzname[1][i]; ++i)
        info->DaylightName[i] = static_cast<WCHAR>(static_cast<unsigned char>(tzname[1][i]));
    if (standard == daylight)
        return TIME_ZONE_ID_UNKNOWN;
    info->DaylightBias = static_cast<LONG>(-(daylight - standard) / 60);
    // Each change of offset this year, as "the n-th weekday of the month" at its local time.
    auto describe = [&](time_t before, time_t after, SYSTEMTIME& st) {
        while (after - before > 1) {
            time_t mid = before + (after - before) / 2;
            (offset_at(mid) == offset_at(before) ? before : after) = mid;
        }
        FILETIME ft = filetime_of(kUnixEpochTicks + (static_cast<int64_t>(after) + offset_at(before)) * kTicksPerSecond);
        FileTimeToSystemTime(&ft, &st);
        st.wYear = 0;
        st.wDay = static_cast<WORD>(static_cast<unsigned>(st.wDay + 7) > days_in_month(year, st.wMonth) ? 5 : (st.wDay - 1) / 7 + 1);
        st.wSecond = 0;
        st.wMilliseconds = 0;
    };
    for (int day = 0; day < 366; ++day) {
        time_t a = start + day * 86400;
        time_t b = a + 86400;
        long oa = offset_at(a);
        long ob = offset_at(b);
        if (oa != ob)
            describe(a, b, ob == daylight ? info->DaylightDate : info->StandardDate);
    }
    return local.tm_gmtoff == daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

int GetDateFormatW(LCID, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int out_size)
{
    SYSTEMTIME st;
    if (date) {
        st = *date;
        FILETIME ft; // fills in the day of the week
        if (!SystemTimeToFileTime(&st, &ft)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        FileTimeToSystemTime(&ft, &st);
    } else {
        GetLocalTime(&st);
    }
    std::u16string picture = format ? std::u16string(format)
                                    : ((flags & DATE_LONGDATE) ? u"dd MMMM yyyy" : u"dd/MM/yyyy");
    return deliver(expand(picture, st, true), out, out_size);
}

int GetTimeFormatW(LCID, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int out_size)
{
    SYSTEMTIME st;
    if (time) {
        st = *time;
        if (st.wHour >= 24 || st.wMinute >= 60 || st.wSecond >= 60) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    } else {
        GetLocalTime(&st);
    }
    std::u16string picture = format ? std::u16string(format) : u"HH:mm:ss";
    if (flags & TIME_FORCE24HOURFORMAT)
        for (auto& c : picture)
            if (c == u'h')
                c = u'H';
    return deliver(expand(trim_picture(picture, flags), st, false), out, out_size);
}

int GetLocaleInfoW(LCID, LCTYPE type, LPWSTR out, int out_size)
{
    std::u16string text;
    if (type >= LOCALE_SMONTHNAME1 && type < LOCALE_SMONTHNAME1 + 12) {
        text = kMonths[type - LOCALE_SMONTHNAME1];
    } else if (type >= LOCALE_SABBREVMONTHNAME1 && type < LOCALE_SABBREVMONTHNAME1 + 12) {
        text = std::u16string(kMonths[type - LOCALE_SABBREVMONTHNAME1]).substr(0, 3);
    } else if (type >= LOCALE_SDAYNAME1 && type < LOCALE_SDAYNAME1 + 7) {
        text = kDays[(type - LOCALE_SDAYNAME1 + 1) % 7];
    } else if (type >= LOCALE_SABBREVDAYNAME1 && type < LOCALE_SABBREVDAYNAME1 + 7) {
        text = std::u16string(kDays[(type - LOCALE_SABBREVDAYNAME1 + 1) % 7]).substr(0, 3);
    } else {
        switch (type) {
        case LOCALE_ILANGUAGE: {
            char hex[8];
            snprintf(hex, sizeof hex, "%04x", GetUserDefaultLangID());
            text = std::u16string(hex, hex + 4);
            break;
        }
        case LOCALE_SENGLANGUAGE:
            text = u"English";
            break;
        case LOCALE_SISO639LANGNAME:
            text = u"en";
            break;
        case LOCALE_SISO3166CTRYNAME:
            text = GetUserDefaultLangID() == 0x0809 ? u"GB" : u"US";
            break;
        case LOCALE_SDECIMAL:
            text = u".";
            break;
        case LOCALE_STHOUSAND:
            text = u",";
            break;
        case LOCALE_SSHORTDATE:
            text = u"dd/MM/yyyy";
            break;
        case LOCALE_SLONGDATE:
            text = u"dd MMMM yyyy";
            break;
        case LOCALE_STIMEFORMAT:
            text = u"HH:mm:ss";
            break;
        case LOCALE_IFIRSTDAYOFWEEK:
            text = u"0"; // Monday
            break;
        default:
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
    }
    return deliver(text, out, out_size);
}
