// Location data in user-data maps, distances and the address text shown under a position.
#include "DataMap.h"
#include "HeldHandle.h"
#include "StoreText.h"
#include "UserProfile.h"

#include <api/Names.h>
#include <api/Contacts.h>
#include <api/DataMaps.h>
#include <api/Events.h>
#include <api/Location.h>
#include <api/Phrases.h>
#include <api/Profile.h>

#include <common/TextConversion.h>
#include <common/TimeOfDay.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr float kAccuracyCap = 3000.0f;

bool LatitudeValid(float latitude)
{
    return latitude >= -90.0f && latitude <= 90.0f;
}

bool LongitudeValid(float longitude)
{
    return longitude >= -180.0f && longitude <= 180.0f;
}

// The locale's decimal separator, found the way the runtime prints 1.1.
char DecimalSeparator()
{
    char text[16] = {};
    std::snprintf(text, sizeof text, "%.1f", 1.1);
    return text[1] ? text[1] : '.';
}

std::string FormatNumber(float value)
{
    char text[64] = {};
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    QV_NormaliseDecimalSeparators(text);
    return text;
}

// A record text field, read only within its field even when the caller left it unterminated.
template <size_t N>
std::string_view FieldText(const char (&field)[N])
{
    return std::string_view(field, strnlen(field, N));
}

std::string LocEncoding(DataMapHandle userData)
{
    const char* value = nullptr;
    int32_t length = 0;
    if (!QV_GetDataMapEntry(userData, "loc", &value, &length))
        return std::string();
    return std::string(value, static_cast<size_t>(length));
}

const std::string* Field(const DataMap& loc, const char* key)
{
    return loc.Find(key);
}

// The area as stored repeats the place's name before a comma when a local name is known.
std::string_view AreaAfterName(std::string_view area)
{
    size_t comma = area.find(',');
    if (comma == std::string_view::npos)
        return std::string_view();
    area.remove_prefix(comma + 1);
    if (!area.empty())
        area.remove_prefix(1); // the blank of the ", " separator
    return area;
}

void AppendWide(WideString& out, std::string_view utf8)
{
    out += Utf8StringToWide(std::string(utf8));
}

std::string_view Phrase(const char* key)
{
    const char* text = QV_GetPhrase(key);
    return text ? std::string_view(text) : std::string_view(key);
}

}

int32_t QV_GetLocationData(DataMapHandle userData, LocationData* out)
{
    if (!out)
        return 0;
    std::memset(out, 0, sizeof *out);
    if (!userData)
        return 0;
    std::string encoded = LocEncoding(userData);
    if (encoded.empty())
        return 0;
    DataMap loc;
    loc.Parse(encoded); // a damaged entry still yields the fields before the damage
    out->size = sizeof *out;

    if (const std::string* lon = Field(loc, "lon")) {
        out->longitude = QV_atofLocaleSafe(lon->c_str());
        if (LongitudeValid(out->longitude))
            out->mask |= kLocationMaskLongitude;
    }
    if (const std::string* lat = Field(loc, "lat")) {
        out->latitude = QV_atofLocaleSafe(lat->c_str());
        if (LatitudeValid(out->latitude))
            out->mask |= kLocationMaskLatitude;
    }
    if (const std::string* accuracy = Field(loc, "accuracy")) {
        out->accuracy = QV_atofLocaleSafe(accuracy->c_str());
        if (out->accuracy > kAccuracyCap)
            out->accuracy = kAccuracyCap;
        out->mask |= kLocationMaskAccuracy;
    }
    if (const std::string* time = Field(loc, "time")) {
        out->time = static_cast<int32_t>(std::strtoul(time->c_str(), nullptr, 10));
        out->mask |= kLocationMaskTime;
    }
    if (const std::string* localName = Field(loc, "localname")) {
        CopyToField(out->localName, *localName);
        if (out->localName[0])
            out->mask |= kLocationMaskLocalName;
    }
    if (const std::string* name = Field(loc, "name")) {
        CopyToField(out->name, *name);
        if (out->name[0])
            out->mask |= kLocationMaskName;
    }
    if (const std::string* area = Field(loc, "area")) {
        std::string_view text(*area);
        if ((out->mask & kLocationMaskLocalName) && text.substr(0, std::strlen(out->name)) == out->name)
            text = AreaAfterName(text);
        CopyToField(out->area, text);
        if (out->area[0])
            out->mask |= kLocationMaskArea;
    }
    if (const std::string* country = Field(loc, "country")) {
        CopyToField(out->country, *country);
        if (out->country[0] && std::strcmp(out->country, "XX") != 0)
            out->mask |= kLocationMaskCountry;
    }
    if (const std::string* source = Field(loc, "src")) {
        if (*source == "positionIF") {
            out->source = 0;
            out->mask |= kLocationMaskSource;
        } else if (*source == "Manual") {
            out->source = 1;
            out->mask |= kLocationMaskSource;
        }
    }
    return out->mask ? 1 : 0;
}

int32_t QV_GetContactLocation(ContactHandle contact, LocationData* out)
{
    if (!contact) {
        if (out)
            std::memset(out, 0, sizeof *out);
        return 0;
    }
    ContactData record = ContactDataOf(contact);
    return QV_GetLocationData(record.userData, out);
}

void QV_SetLocationData(DataMapHandle userData, LocationData* record, int32_t keepTime)
{
    if (!userData || !record)
        return;
    DataMap loc;
    loc.Parse(LocEncoding(userData));
    const uint32_t mask = record->mask;
    if ((mask & kLocationMaskLongitude) && LongitudeValid(record->longitude))
        loc.Set("lon", FormatNumber(record->longitude));
    if ((mask & kLocationMaskLatitude) && LatitudeValid(record->latitude))
        loc.Set("lat", FormatNumber(record->latitude));
    if (mask & kLocationMaskAccuracy) {
        if (record->accuracy > kAccuracyCap)
            record->accuracy = kAccuracyCap;
        loc.Set("accuracy", FormatNumber(record->accuracy));
    }
    if (mask & kLocationMaskLocalName)
        loc.Set("localname", FieldText(record->localName));
    if (mask & kLocationMaskName)
        loc.Set("name", FieldText(record->name));
    if (mask & kLocationMaskArea)
        loc.Set("area", FieldText(record->area));
    if (mask & kLocationMaskCountry)
        loc.Set("country", FieldText(record->country));
    if (mask & kLocationMaskSource)
        loc.Set("src", record->source ? "Manual" : "Client");
    if (!keepTime) {
        TimeOfDay now;
        CurrentTime(now);
        loc.Set("time", std::to_string(static_cast<uint32_t>(now.seconds)));
    }
    std::string encoded = loc.Encode();
    QV_SetDataMapEntry(userData, "loc", encoded.data(), static_cast<int32_t>(encoded.size()));
}

void QV_SetManualLocationData(const LocationData* record)
{
    if (!record)
        return;
    const uint32_t position = kLocationMaskLatitude | kLocationMaskLongitude | kLocationMaskAccuracy;
    OwnedDataMap report(QV_CreateDataMap());
    QV_SetDataMapString(report.Get(), "manual", "1");
    if ((record->mask & position) == position) {
        QV_SetDataMapString(report.Get(), "lng", FormatNumber(record->longitude).c_str());
        QV_SetDataMapString(report.Get(), "lat", FormatNumber(record->latitude).c_str());
        QV_SetDataMapString(report.Get(), "acc", FormatNumber(record->accuracy).c_str());
    }
    if (record->mask & kLocationMaskName)
        QV_SetDataMapString(report.Get(), "name", std::string(FieldText(record->name)).c_str());
    if (record->mask & kLocationMaskCountry)
        QV_SetDataMapString(report.Get(), "country", std::string(FieldText(record->country)).c_str());
    QV_SendPLSLoc(report.Get());

    LocationData stored {};
    stored.size = sizeof stored;
    stored.mask = (record->mask & (position | kLocationMaskName | kLocationMaskCountry)) | kLocationMaskSource;
    stored.latitude = record->latitude;
    stored.longitude = record->longitude;
    stored.accuracy = record->accuracy;
    CopyToField(stored.name, FieldText(record->name));
    CopyToField(stored.country, FieldText(record->country));
    stored.source = 1;
    QV_SetLocationData(UserDataMap(), &stored, 0);
    QV_EventRaise(kEventUserDataUpdated, nullptr);
}

void QV_SetBlankLocationData(void)
{
    QV_SetUserDataSection("loc", nullptr);
}

float QV_CalcDistanceBetweenTwoPoints(float latitude1, float longitude1, float latitude2, float longitude2, int32_t unit)
{
    // The exact mix of single and double precision keeps the figures the device shows.
    constexpr float k = std::bit_cast<float>(0x3C8EFA35u);
    float phi1 = latitude1 * k;
    float phi2 = latitude2 * k;
    float lambda1 = longitude1 * k;
    float lambda2 = longitude2 * k;
    float a = static_cast<float>(std::sin(static_cast<double>((phi2 - phi1) * 0.5f)));
    float b = static_cast<float>(std::sin(static_cast<double>((lambda2 - lambda1) * 0.5f)));
    float h = static_cast<float>(static_cast<double>(b * b) * std::cos(static_cast<double>(phi2))
                                     * std::cos(static_cast<double>(phi1))
                                 + static_cast<double>(a * a));
    float rest = 1.0f - h;
    float c = static_cast<float>(2.0 * std::atan2(std::sqrt(static_cast<double>(h)), std::sqrt(static_cast<double>(rest))));
    float radius;
    switch (unit) {
    case kUnitMiles:
        radius = std::bit_cast<float>(0x4577B347u);
        break;
    case kUnitYards:
        radius = std::bit_cast<float>(0x4AD4DE11u);
        break;
    case kUnitKilometres:
        radius = std::bit_cast<float>(0x45C75147u);
        break;
    default:
        radius = std::bit_cast<float>(0x4AC2A560u);
        break;
    }
    return c * radius;
}

int32_t QV_CalcDistance(const LocationData* point, float* distance, int32_t unit)
{
    float ignored = 0;
    if (!distance)
        distance = &ignored;
    *distance = 0;
    if (!point)
        return 0;
    LocationData own {};
    const uint32_t both = kLocationMaskLatitude | kLocationMaskLongitude;
    if (!QV_GetLocationData(UserDataMap(), &own) || (own.mask & both) != both)
        return 0;
    *distance = QV_CalcDistanceBetweenTwoPoints(own.latitude, own.longitude, point->latitude, point->longitude, unit);
    return 1;
}

int32_t QV_IsContactNearby(DataMapHandle userData, float limit, int32_t unit)
{
    LocationData contact {};
    const uint32_t both = kLocationMaskLatitude | kLocationMaskLongitude;
    // Both coordinates must be valid: a missing one would be measured as 0.
    if (!QV_GetLocationData(userData, &contact) || (contact.mask & both) != both)
        return 0;
    float distance = 0;
    if (!QV_CalcDistance(&contact, &distance, unit))
        return 0;
    return distance < limit ? 1 : 0;
}

int32_t QV_ConstructFullAddressString(const LocationData* record, char* out)
{
    if (!record) {
        if (out)
            *out = 0;
        return 1;
    }
    const uint32_t mask = record->mask;
    WideString text;
    if ((mask & kLocationMaskSource) && record->source == 1) {
        AppendWide(text, Phrase("location is manual"));
        text += u"\r\n";
    }
    if (mask & kLocationMaskTime) {
        SYSTEMTIME when {};
        UnixTimeToSystemTime(when, static_cast<uint32_t>(record->time), 0, true);
        SYSTEMTIME today {};
        GetLocalTime(&today);
        char stamp[48] = {};
        if (when.wYear == today.wYear && when.wMonth == today.wMonth && when.wDay == today.wDay)
            std::snprintf(stamp, sizeof stamp, "%02i:%02i - ", when.wHour, when.wMinute);
        else
            std::snprintf(stamp, sizeof stamp, "%02i/%02i/%i - ", when.wDay, when.wMonth, when.wYear);
        AppendWide(text, stamp);
    }
    if (mask & kLocationMaskLocalName)
        AppendWide(text, FieldText(record->localName));
    if (mask & kLocationMaskName) {
        if (mask & kLocationMaskLocalName) {
            text += u" (";
            AppendWide(text, Phrase("near"));
            text += u" ";
        }
        AppendWide(text, FieldText(record->name));
        if (mask & kLocationMaskLocalName)
            text += u")";
    }
    const bool named = mask & (kLocationMaskLocalName | kLocationMaskName);
    if (mask & kLocationMaskArea) {
        if (named)
            text += u", ";
        AppendWide(text, FieldText(record->area));
    } else if (mask & kLocationMaskCountry) {
        if (named)
            text += u", ";
        std::string key = "country-";
        for (char c : FieldText(record->country))
            key.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
        AppendWide(text, Phrase(key.c_str()));
    }
    const uint32_t position = kLocationMaskLatitude | kLocationMaskLongitude;
    if (!(mask & (kLocationMaskLocalName | kLocationMaskName | kLocationMaskArea)) && (mask & position) == position) {
        char latitude[48] = {};
        char longitude[48] = {};
        std::snprintf(latitude, sizeof latitude, "%.3f", static_cast<double>(record->latitude));
        std::snprintf(longitude, sizeof longitude, "%.3f", static_cast<double>(record->longitude));
        std::string line = std::string(" ") + std::string(Phrase("lat (abbrev)")) + ": " + latitude + "  "
            + std::string(Phrase("lng (abbrev)")) + ": " + longitude;
        AppendWide(text, line);
    }
    std::string utf8 = WideToUtf8(text);
    if (out)
        std::memcpy(out, utf8.c_str(), utf8.size() + 1);
    return static_cast<int32_t>(utf8.size() + 1);
}

void QV_NormaliseDecimalSeparators(char* text)
{
    char separator = DecimalSeparator();
    if (!text || separator == '.')
        return;
    for (char* c = text; *c; ++c) {
        if (*c == separator)
            *c = '.';
    }
}

float QV_atofLocaleSafe(const char* text)
{
    if (!text)
        return 0.0f;
    char separator = DecimalSeparator();
    if (separator == '.')
        return static_cast<float>(std::strtod(text, nullptr));
    std::string copy(text);
    for (char& c : copy) {
        if (c == '.')
            c = separator;
    }
    return static_cast<float>(std::strtod(copy.c_str(), nullptr));
}
