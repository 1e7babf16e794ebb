#include "StoreFixture.h"

#include <api/Names.h>
#include <api/Connection.h>
#include <api/Phrases.h>

#include <common/TimeOfDay.h>

#include <cmath>
#include <cstring>

namespace {

class Location : public StoreFixture {
protected:
    // A user-data map whose "loc" entry holds the given fields.
    static DataMapHandle WithLoc(const MapEntries& fields)
    {
        DataMapHandle loc = QV_CreateDataMap();
        for (const auto& [key, value] : fields)
            QV_SetDataMapEntry(loc, key.c_str(), value.data(), static_cast<int32_t>(value.size()));
        std::string encoded(static_cast<size_t>(QV_EncodeDataMap(loc, nullptr)), '\0');
        QV_EncodeDataMap(loc, encoded.data());
        QV_ReleaseDataMap(loc);
        DataMapHandle data = QV_CreateDataMap();
        QV_SetDataMapEntry(data, "loc", encoded.data(), static_cast<int32_t>(encoded.size()));
        return data;
    }

    static MapEntries StoredLoc(DataMapHandle data)
    {
        const char* value = nullptr;
        int32_t length = 0;
        if (!QV_GetDataMapEntry(data, "loc", &value, &length))
            return {};
        return DecodeEntries(std::string(value, static_cast<size_t>(length)));
    }

    static std::string Loc(DataMapHandle data, const std::string& key)
    {
        for (const auto& [k, v] : StoredLoc(data)) {
            if (k == key)
                return v;
        }
        return "<absent>";
    }

    static void SetOwnPosition(float latitude, float longitude)
    {
        LocationData record {};
        record.mask = kLocationMaskLatitude | kLocationMaskLongitude;
        record.latitude = latitude;
        record.longitude = longitude;
        QV_SetLocationData(UserData(), &record, 0);
    }
};

struct ReadCase {
    const char* name;
    MapEntries fields;
    uint32_t mask;
    float latitude;
    float accuracy;
    const char* area;
    const char* country;
    uint8_t source;
};

class LocationRead : public Location, public testing::WithParamInterface<ReadCase> { };

TEST_P(LocationRead, FieldsAndTheirBits)
{
    const ReadCase& c = GetParam();
    DataMapHandle data = WithLoc(c.fields);
    LocationData out;
    std::memset(&out, 0x5A, sizeof out);
    EXPECT_EQ(QV_GetLocationData(data, &out), c.mask ? 1 : 0);
    EXPECT_EQ(out.mask, c.mask);
    EXPECT_FLOAT_EQ(out.latitude, c.latitude);
    EXPECT_FLOAT_EQ(out.accuracy, c.accuracy);
    EXPECT_STREQ(out.area, c.area);
    EXPECT_STREQ(out.country, c.country);
    EXPECT_EQ(out.source, c.source);
    QV_ReleaseDataMap(data);
}

const uint32_t kNames = kLocationMaskLocalName | kLocationMaskName;

INSTANTIATE_TEST_SUITE_P(Cases, LocationRead,
    testing::Values(
        ReadCase { "latitude_out_of_range", { { "lat", "91.0" } }, 0, 91.0f, 0, "", "", 0 },
        ReadCase { "latitude_at_pole", { { "lat", "90.000000" } }, kLocationMaskLatitude, 90.0f, 0, "", "", 0 },
        ReadCase { "accuracy_capped", { { "accuracy", "5000.000000" } }, kLocationMaskAccuracy, 0, 3000.0f, "", "", 0 },
        ReadCase { "unknown_country", { { "country", "XX" } }, 0, 0, 0, "", "XX", 0 },
        ReadCase { "country", { { "country", "GB" } }, kLocationMaskCountry, 0, 0, "", "GB", 0 },
        ReadCase { "area_after_name", { { "localname", "Here" }, { "name", "Soho" }, { "area", "Soho, London" } },
                   kNames | kLocationMaskArea, 0, 0, "London", "", 0 },
        ReadCase { "area_only_name", { { "localname", "Here" }, { "name", "Soho" }, { "area", "Soho" } }, kNames, 0, 0,
                   "", "", 0 },
        ReadCase { "area_ends_in_comma", { { "localname", "Here" }, { "name", "Soho" }, { "area", "Soho," } }, kNames, 0,
                   0, "", "", 0 },
        ReadCase { "area_without_local_name", { { "name", "Soho" }, { "area", "Soho, London" } },
                   kLocationMaskName | kLocationMaskArea, 0, 0, "Soho, London", "", 0 },
        ReadCase { "source_client_unknown", { { "src", "Client" } }, 0, 0, 0, "", "", 0 },
        ReadCase { "source_manual", { { "src", "Manual" } }, kLocationMaskSource, 0, 0, "", "", 1 },
        ReadCase { "source_measured", { { "src", "positionIF" } }, kLocationMaskSource, 0, 0, "", "", 0 },
        ReadCase { "long_country_cut", { { "country", "ABCDEFGHIJKLMNOP" } }, kLocationMaskCountry, 0, 0, "",
                   "ABCDEFGHIJ", 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Location, MissingEmptyOrDamagedEntries)
{
    LocationData out {};
    EXPECT_EQ(QV_GetLocationData(nullptr, &out), 0);
    DataMapHandle data = QV_CreateDataMap();
    EXPECT_EQ(QV_GetLocationData(data, &out), 0);
    QV_SetDataMapEntry(data, "loc", "", 0);
    EXPECT_EQ(QV_GetLocationData(data, &out), 0);
    // A "loc" value cut inside its second field still yields the first one.
    std::string damaged = std::string("time\0\0\x03" "123", 10) + std::string("lat\0\0\x09" "1", 7);
    QV_SetDataMapEntry(data, "loc", damaged.data(), static_cast<int32_t>(damaged.size()));
    EXPECT_EQ(QV_GetLocationData(data, &out), 1);
    EXPECT_EQ(out.mask, kLocationMaskTime);
    EXPECT_EQ(out.time, 123);
    EXPECT_EQ(out.size, sizeof out);
    QV_ReleaseDataMap(data);
}

TEST_F(Location, OverlongTextsAreCutToTheirFields)
{
    DataMapHandle data = WithLoc({ { "localname", std::string(300, 'a') }, { "name", "n" }, { "area", std::string(500, 'b') } });
    LocationData out {};
    QV_GetLocationData(data, &out);
    EXPECT_EQ(std::strlen(out.localName), sizeof out.localName - 1);
    EXPECT_EQ(std::strlen(out.area), sizeof out.area - 1);
    QV_ReleaseDataMap(data);
}

TEST_F(Location, WritingKeepsOtherKeysCapsAccuracyAndStampsTime)
{
    DataMapHandle data = WithLoc({ { "name", "Old" }, { "time", "5" }, { "extra", "kept" } });
    LocationData record {};
    record.mask = kLocationMaskLatitude | kLocationMaskLongitude | kLocationMaskAccuracy | kLocationMaskSource;
    record.latitude = 95.0f;
    record.longitude = -0.5f;
    record.accuracy = 4000.0f;
    record.source = 0;
    QV_SetLocationData(data, &record, 1);
    EXPECT_FLOAT_EQ(record.accuracy, 3000.0f);
    EXPECT_EQ(Loc(data, "accuracy"), "3000.000000");
    EXPECT_EQ(Loc(data, "lon"), "-0.500000");
    EXPECT_EQ(Loc(data, "lat"), "<absent>");
    EXPECT_EQ(Loc(data, "src"), "Client");
    EXPECT_EQ(Loc(data, "time"), "5");
    EXPECT_EQ(Loc(data, "extra"), "kept");
    EXPECT_EQ(Loc(data, "name"), "Old");

    // An unterminated text field is read only within the field.
    std::memset(record.country, 'Z', sizeof record.country);
    record.mask = kLocationMaskCountry;
    QV_SetLocationData(data, &record, 0);
    EXPECT_EQ(Loc(data, "country"), std::string(sizeof record.country, 'Z'));
    TimeOfDay now;
    CurrentTime(now);
    EXPECT_NEAR(std::stod(Loc(data, "time")), now.seconds, 5);
    QV_ReleaseDataMap(data);
}

TEST_F(Location, DistancesInEachUnit)
{
    struct Case {
        int32_t unit;
        float expected;
        float tolerance;
    };
    const Case cases[] = { { kUnitMiles, 69.17f, 0.05f }, { kUnitYards, 121743.0f, 100.0f },
                           { kUnitKilometres, 111.32f, 0.05f }, { kUnitMetres, 111319.5f, 50.0f }, { 99, 111319.5f, 50.0f } };
    for (const Case& c : cases)
        EXPECT_NEAR(QV_CalcDistanceBetweenTwoPoints(0, 0, 0, 1, c.unit), c.expected, c.tolerance) << c.unit;
    EXPECT_EQ(QV_CalcDistanceBetweenTwoPoints(51.5f, -0.1f, 51.5f, -0.1f, kUnitMetres), 0.0f);
    EXPECT_NEAR(QV_CalcDistanceBetweenTwoPoints(51.5074f, -0.1278f, 48.8566f, 2.3522f, kUnitKilometres), 343.5f, 1.0f);
}

TEST_F(Location, DistanceNeedsTheUsersOwnPosition)
{
    LocationData point {};
    point.latitude = 0;
    point.longitude = 1;
    float distance = -1;
    EXPECT_EQ(QV_CalcDistance(&point, &distance, kUnitKilometres), 0);
    EXPECT_EQ(distance, 0.0f);
    SetOwnPosition(0, 0);
    EXPECT_EQ(QV_CalcDistance(&point, &distance, kUnitKilometres), 1);
    EXPECT_NEAR(distance, 111.32f, 0.05f);
}

TEST_F(Location, NearbyIsStrictlyInsideTheLimitAndNeedsBothCoordinates)
{
    SetOwnPosition(51.5f, 0.0f);
    DataMapHandle contact = WithLoc({ { "lat", "51.6" }, { "lon", "0.0" } });
    float d = QV_CalcDistanceBetweenTwoPoints(51.5f, 0.0f, 51.6f, 0.0f, kUnitMiles);
    EXPECT_EQ(QV_IsContactNearby(contact, d, kUnitMiles), 0);
    EXPECT_EQ(QV_IsContactNearby(contact, std::nextafter(d, 1000.0f), kUnitMiles), 1);
    EXPECT_EQ(QV_IsContactNearby(contact, 10.0f, kUnitMiles), 1);
    QV_ReleaseDataMap(contact);

    DataMapHandle latitudeOnly = WithLoc({ { "lat", "51.5" }, { "lon", "200" } });
    EXPECT_EQ(QV_IsContactNearby(latitudeOnly, 10.0f, kUnitMiles), 0);
    QV_ReleaseDataMap(latitudeOnly);
    EXPECT_EQ(QV_IsContactNearby(nullptr, 10.0f, kUnitMiles), 0);
}

TEST_F(Location, ContactLocationComesFromItsUserData)
{
    DataMapHandle data = WithLoc({ { "country", "FR" } });
    ContactData record {};
    record.mask = kContactMaskUserData;
    record.userData = data;
    ContactHandle c = QV_CreateContact(&record);
    LocationData out {};
    EXPECT_EQ(QV_GetContactLocation(c, &out), 1);
    EXPECT_STREQ(out.country, "FR");
    EXPECT_EQ(QV_GetContactLocation(nullptr, &out), 0);
    QV_ReleaseContact(c);
    QV_ReleaseDataMap(data);
}

std::string Address(const LocationData& record)
{
    int32_t size = QV_ConstructFullAddressString(&record, nullptr);
    std::string text(static_cast<size_t>(size), '\x7f');
    EXPECT_EQ(QV_ConstructFullAddressString(&record, text.data()), size);
    EXPECT_EQ(text.back(), '\0');
    text.pop_back();
    return text;
}

TEST_F(Location, AddressTexts)
{
    LocationData record {};
    record.mask = kLocationMaskLatitude | kLocationMaskLongitude;
    record.latitude = 51.50735f;
    record.longitude = -0.12776f;
    EXPECT_EQ(Address(record), std::string(" ") + QV_GetPhrase("lat (abbrev)") + ": 51.507  " + QV_GetPhrase("lng (abbrev)")
                                   + ": -0.128");

    record.mask = kLocationMaskTime | kLocationMaskName | kLocationMaskCountry;
    record.time = 1267790400; // 5 March 2010, noon UTC
    std::strcpy(record.name, "Soho");
    std::strcpy(record.country, "GB");
    EXPECT_EQ(Address(record), std::string("05/03/2010 - Soho, ") + QV_GetPhrase("country-gb"));

    TimeOfDay now;
    CurrentTime(now);
    record.time = now.seconds;
    SYSTEMTIME local {};
    UnixTimeToSystemTime(local, now.seconds, 0, true);
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02i:%02i - ", local.wHour, local.wMinute);
    record.mask = kLocationMaskTime | kLocationMaskSource | kLocationMaskLocalName | kLocationMaskName | kLocationMaskArea
        | kLocationMaskCountry | kLocationMaskLatitude | kLocationMaskLongitude;
    record.source = 1;
    std::strcpy(record.localName, "Caf\xc3\xa9");
    std::strcpy(record.area, "London");
    EXPECT_EQ(Address(record), std::string(QV_GetPhrase("location is manual")) + "\r\n" + stamp + "Caf\xc3\xa9 ("
                                   + QV_GetPhrase("near") + " Soho), London");
}

TEST_F(Location, NumbersReadWithAPoint)
{
    EXPECT_FLOAT_EQ(QV_atofLocaleSafe("12.5"), 12.5f);
    EXPECT_FLOAT_EQ(QV_atofLocaleSafe("-0.25xyz"), -0.25f);
    EXPECT_FLOAT_EQ(QV_atofLocaleSafe("abc"), 0.0f);
    char text[] = "1.5";
    QV_NormaliseDecimalSeparators(text);
    EXPECT_STREQ(text, "1.5");
    QV_NormaliseDecimalSeparators(nullptr);
}

TEST_F(Location, ManualPositionIsSentAndStored)
{
    EventCounter updated;
    Subscription* sub = QV_EventSubscribe(&EventCounter::Count, kEventUserDataUpdated, &updated, 0);
    LocationData record {};
    record.mask = kLocationMaskLatitude | kLocationMaskLongitude | kLocationMaskAccuracy | kLocationMaskName
        | kLocationMaskCountry | kLocationMaskArea;
    record.latitude = 10.5f;
    record.longitude = 20.25f;
    record.accuracy = 50.0f;
    std::strcpy(record.name, "Park");
    std::strcpy(record.country, "DE");
    std::strcpy(record.area, "not stored");
    QV_SetManualLocationData(&record);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, "PLS LOC");
    EXPECT_EQ(sent[0].Entries(), (MapEntries { { "acc", "50.000000" }, { "country", "DE" }, { "lat", "10.500000" },
                                               { "lng", "20.250000" }, { "manual", "1" }, { "name", "Park" } }));
    EXPECT_EQ(Loc(UserData(), "src"), "Manual");
    EXPECT_EQ(Loc(UserData(), "name"), "Park");
    EXPECT_EQ(Loc(UserData(), "area"), "<absent>");
    EXPECT_EQ(updated.raised, 1);

    record.mask = kLocationMaskName;
    QV_SetManualLocationData(&record);
    EXPECT_EQ(sent[1].Entries(), (MapEntries { { "manual", "1" }, { "name", "Park" } }));

    QV_SetBlankLocationData();
    EXPECT_EQ(sent.back().Entries(), (MapEntries { { "user_data.loc", "" } }));
    LocationData out {};
    EXPECT_EQ(QV_GetLocationData(UserData(), &out), 0);
    QV_EventUnsubscribe(sub);
}

struct ReportCase {
    const char* name;
    float accuracy;
    bool sends;
};

class LocationReport : public Location, public testing::WithParamInterface<ReportCase> { };

TEST_P(LocationReport, OnlyValidPositionsAreSentAndStored)
{
    const ReportCase& c = GetParam();
    QV_ReportCurrentLocation(45.0f, 7.0f, c.accuracy);
    if (!c.sends) {
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(Loc(UserData(), "lat"), "<absent>");
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, "PLS LOC");
    EXPECT_EQ(sent[0].headers.at("Content-Length"), std::to_string(sent[0].body.size()));
    char acc[32];
    std::snprintf(acc, sizeof acc, "%f", static_cast<double>(c.accuracy));
    EXPECT_EQ(sent[0].Entries(), (MapEntries { { "acc", acc }, { "lat", "45.000000" }, { "lng", "7.000000" } }));
    EXPECT_EQ(Loc(UserData(), "accuracy"), c.accuracy > 3000 ? "3000.000000" : acc);
    EXPECT_EQ(Loc(UserData(), "lat"), "45.000000");
}

INSTANTIATE_TEST_SUITE_P(Cases, LocationReport,
    testing::Values(ReportCase { "zero_accuracy", 0.0f, false }, ReportCase { "accuracy_10000", 10000.0f, false },
                    ReportCase { "accuracy_9999", 9999.0f, true }, ReportCase { "accuracy_25", 25.0f, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Location, GatewayReports)
{
    QV_iPhoneReportGatewayMAC(45.0f, 7.0f, 20.0f, "00112233445");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, "PLS LOC");

    QV_iPhoneReportGatewayMAC(95.0f, 7.0f, 20.0f, "001122334455");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].command, "PLS SUBMIT");
    auto entries = sent[1].Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "Beacon0");
    EXPECT_EQ(DecodeEntries(entries[0].second),
              (MapEntries { { "id", "w001122334455" }, { "sig", "-110" }, { "type", "WiFi" } }));
    EXPECT_EQ(entries[1], (std::pair<std::string, std::string>("v", "1")));

    QV_iPhoneReportGatewayMAC(46.0f, 8.0f, 20.0f, "001122334455");
    entries = sent[2].Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].first, "Loc0");
    EXPECT_EQ(DecodeEntries(entries[1].second), (MapEntries { { "acc", "20.000000" }, { "lat", "46.000000" },
                                                              { "lng", "8.000000" }, { "type", "iPhoneCombo" } }));
    EXPECT_EQ(Loc(UserData(), "lat"), "46.000000");
}

struct NamedCase {
    const char* name;
    float metresNorth;
    bool namesOwnPlace;
};

class NamedLocation : public Location, public testing::WithParamInterface<NamedCase> { };

TEST_P(NamedLocation, NearbyPlaceAlsoNamesTheUsersPlace)
{
    SetOwnPosition(51.5f, 0.0f);
    LocationData place {};
    place.mask = kLocationMaskLatitude | kLocationMaskLongitude | kLocationMaskName | kLocationMaskCountry;
    place.latitude = 51.5f + GetParam().metresNorth / 111195.0f;
    place.longitude = 0.0f;
    std::strcpy(place.name, "Office");
    std::strcpy(place.country, "GB");
    QV_AddNamedLocation(&place);
    ASSERT_GE(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, "PLS ADD LOC");
    auto entries = sent[0].Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>("ccode", "GB")));
    EXPECT_EQ(entries[3], (std::pair<std::string, std::string>("name", "Office")));
    if (GetParam().namesOwnPlace) {
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].Entries(), (MapEntries { { "user_data.loc.name", "Office" } }));
    } else {
        EXPECT_EQ(sent.size(), 1u);
    }
    EXPECT_EQ(Loc(UserData(), "name"), "<absent>");
}

INSTANTIATE_TEST_SUITE_P(Cases, NamedLocation,
    testing::Values(NamedCase { "four_hundred_metres", 400.0f, true }, NamedCase { "six_hundred_metres", 600.0f, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Location, NamedPlaceNeedsAllFourFieldsAndAConnectedSession)
{
    LocationData place {};
    place.mask = kLocationMaskLatitude | kLocationMaskLongitude | kLocationMaskName;
    QV_AddNamedLocation(&place);
    EXPECT_TRUE(sent.empty());

    QV_UnregisterFunction(kFunctionSendPacket);
    SetOwnPosition(0.0f, 0.0f);
    place.mask |= kLocationMaskCountry;
    QV_AddNamedLocation(&place); // dropped offline; nothing else follows
    QV_ReportCurrentLocation(1.0f, 1.0f, 10.0f);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Loc(UserData(), "lat"), "1.000000");
}

}
