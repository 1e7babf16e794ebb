// The location packets sent for callers: positions, named places and access points seen.
#include "HeldHandle.h"
#include "ServerPackets.h"
#include "StoreText.h"
#include "UserProfile.h"

#include <api/Names.h>
#include <api/DataMaps.h>
#include <api/Events.h>
#include <api/Location.h>
#include <api/Profile.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string FormatNumber(float value)
{
    char text[64] = {};
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    QV_NormaliseDecimalSeparators(text);
    return text;
}

bool PositionValid(float latitude, float longitude, float accuracy)
{
    return latitude >= -90.0f && latitude <= 90.0f && longitude >= -180.0f && longitude <= 180.0f && accuracy > 0.0f
        && accuracy < 10000.0f;
}

void SetNumber(DataMapHandle map, const char* key, float value)
{
    QV_SetDataMapString(map, key, FormatNumber(value).c_str());
}

void SetEncoded(DataMapHandle map, const char* key, DataMapHandle inner)
{
    std::string encoded(static_cast<size_t>(QV_EncodeDataMap(inner, nullptr)), '\0');
    QV_EncodeDataMap(inner, encoded.data());
    QV_SetDataMapEntry(map, key, encoded.data(), static_cast<int32_t>(encoded.size()));
}

// The position goes into the user's own profile as well, so the profile screens show it.
void StoreOwnPosition(float latitude, float longitude, float accuracy)
{
    LocationData record {};
    record.size = sizeof record;
    record.mask = kLocationMaskLatitude | kLocationMaskLongitude | kLocationMaskAccuracy;
    record.latitude = latitude;
    record.longitude = longitude;
    record.accuracy = accuracy;
    QV_SetLocationData(UserDataMap(), &record, 0);
    QV_EventRaise(kEventUserDataUpdated, nullptr);
}

}

void QV_SendPLSSubmit(DataMapHandle body)
{
    SendDataMapPacket("PLS SUBMIT", body);
}

void QV_SendPLSLoc(DataMapHandle body)
{
    SendDataMapPacket("PLS LOC", body);
}

void QV_ReportCurrentLocation(float latitude, float longitude, float accuracy)
{
    if (!PositionValid(latitude, longitude, accuracy))
        return;
    OwnedDataMap body(QV_CreateDataMap());
    SetNumber(body.Get(), "lng", longitude);
    SetNumber(body.Get(), "lat", latitude);
    SetNumber(body.Get(), "acc", accuracy);
    QV_SendPLSLoc(body.Get());
    StoreOwnPosition(latitude, longitude, accuracy);
}

void QV_iPhoneReportGatewayMAC(float latitude, float longitude, float accuracy, const char* address)
{
    if (!address || std::strlen(address) != 12) {
        QV_ReportCurrentLocation(latitude, longitude, accuracy);
        return;
    }
    OwnedDataMap report(QV_CreateDataMap());
    if (PositionValid(latitude, longitude, accuracy)) {
        OwnedDataMap position(QV_CreateDataMap());
        SetNumber(position.Get(), "lng", longitude);
        SetNumber(position.Get(), "lat", latitude);
        SetNumber(position.Get(), "acc", accuracy);
        QV_SetDataMapString(position.Get(), "type", "iPhoneCombo");
        SetEncoded(report.Get(), "Loc0", position.Get());
        StoreOwnPosition(latitude, longitude, accuracy);
    }
    OwnedDataMap beacon(QV_CreateDataMap());
    QV_SetDataMapString(beacon.Get(), "type", "WiFi");
    QV_SetDataMapString(beacon.Get(), "id", (std::string("w") + address).c_str());
    QV_SetDataMapString(beacon.Get(), "sig", "-110");
    SetEncoded(report.Get(), "Beacon0", beacon.Get());
    QV_SetDataMapString(report.Get(), "v", "1");
    QV_SendPLSSubmit(report.Get());
}

void QV_AddNamedLocation(const LocationData* record)
{
    const uint32_t needed = kLocationMaskLatitude | kLocationMaskLongitude | kLocationMaskName | kLocationMaskCountry;
    if (!record || (record->mask & needed) != needed)
        return;
    std::string name(record->name, strnlen(record->name, sizeof record->name));
    std::string country(record->country, strnlen(record->country, sizeof record->country));
    OwnedDataMap body(QV_CreateDataMap());
    SetNumber(body.Get(), "lng", record->longitude);
    SetNumber(body.Get(), "lat", record->latitude);
    QV_SetDataMapString(body.Get(), "name", name.c_str());
    QV_SetDataMapString(body.Get(), "ccode", country.c_str());
    if (!SendDataMapPacket("PLS ADD LOC", body.Get()))
        return;

    // Standing at the place just named: it becomes the user's place name on the server.
    LocationData own {};
    const uint32_t both = kLocationMaskLatitude | kLocationMaskLongitude;
    if (!QV_GetLocationData(UserDataMap(), &own) || (own.mask & both) != both)
        return;
    float distance = QV_CalcDistanceBetweenTwoPoints(own.latitude, own.longitude, record->latitude, record->longitude,
                                                     kUnitKilometres);
    if (distance < 0.5f)
        SendProfileUpdate("user_data.loc.name", name);
}
