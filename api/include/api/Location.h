// Location data of the user and of contacts (the "loc" entry of a user-data map), distances,
// address texts, and the location packets sent to the server.
#pragma once

#include <api/Types.h>

struct LocationData {
    uint32_t size;
    uint32_t mask;
    float latitude;
    float longitude;
    float accuracy;
    int32_t time;
    uint8_t source; // 0 measured, 1 entered by hand
    char localName[180];
    char name[180];
    char area[240];
    char country[11];
};
static_assert(sizeof(LocationData) == 636, "LocationData is shared by separately built modules");

inline constexpr uint32_t kLocationMaskLatitude = 0x1;
inline constexpr uint32_t kLocationMaskLongitude = 0x2;
inline constexpr uint32_t kLocationMaskAccuracy = 0x4;
inline constexpr uint32_t kLocationMaskTime = 0x8;
inline constexpr uint32_t kLocationMaskLocalName = 0x10;
inline constexpr uint32_t kLocationMaskName = 0x20;
inline constexpr uint32_t kLocationMaskArea = 0x40;
inline constexpr uint32_t kLocationMaskCountry = 0x80;
inline constexpr uint32_t kLocationMaskSource = 0x100;

// Units of the distance calls; any other value means metres.
inline constexpr int32_t kUnitMiles = 0;
inline constexpr int32_t kUnitYards = 1;
inline constexpr int32_t kUnitKilometres = 2;
inline constexpr int32_t kUnitMetres = 3;

// (user data or null, out) -> 1 when any field was found; the record is cleared first.
QV_API int32_t QV_GetLocationData(DataMapHandle userData, LocationData* out);
// (contact or null, out) -> as QV_GetLocationData on the contact's user data; 0 for null.
QV_API int32_t QV_GetContactLocation(ContactHandle contact, LocationData* out);
// (user data or null, record, keep-time) -> nothing; writes the masked fields into the "loc"
// entry; an accuracy above 3000 is capped in the caller's record too.
QV_API void QV_SetLocationData(DataMapHandle userData, LocationData* record, int32_t keepTime);
// (record) -> nothing; sends a hand-entered position and stores it in the user's profile.
QV_API void QV_SetManualLocationData(const LocationData* record);
// () -> nothing; empties the user's own "loc" section locally and on the server.
QV_API void QV_SetBlankLocationData(void);
// (lat1, lon1, lat2, lon2, unit) -> the great-circle distance.
QV_API float QV_CalcDistanceBetweenTwoPoints(float latitude1, float longitude1, float latitude2, float longitude2,
                                             int32_t unit);
// (point, distance out, unit) -> 1 with the distance from the user's own position, 0 without one.
QV_API int32_t QV_CalcDistance(const LocationData* point, float* distance, int32_t unit);
// (contact's user data, limit, unit) -> 1 when the contact is nearer than limit.
QV_API int32_t QV_IsContactNearby(DataMapHandle userData, float limit, int32_t unit);
// (record, out or null) -> the UTF-8 length of the address text plus 1; writes it when out is given.
QV_API int32_t QV_ConstructFullAddressString(const LocationData* record, char* out);
// (text or null) -> nothing; turns the locale's decimal separator into a point.
QV_API void QV_NormaliseDecimalSeparators(char* text);
// (text) -> the number, read with a point as the decimal separator whatever the locale.
QV_API float QV_atofLocaleSafe(const char* text);

// (body) -> nothing; sends it as "PLS SUBMIT".
QV_API void QV_SendPLSSubmit(DataMapHandle body);
// (body) -> nothing; sends it as "PLS LOC".
QV_API void QV_SendPLSLoc(DataMapHandle body);
// (record with latitude, longitude, name and country) -> nothing; sends "PLS ADD LOC".
QV_API void QV_AddNamedLocation(const LocationData* record);
// (latitude, longitude, accuracy) -> nothing; reports a valid position and stores it in the profile.
QV_API void QV_ReportCurrentLocation(float latitude, float longitude, float accuracy);
// (latitude, longitude, accuracy, 12-character access-point address or null) -> nothing;
// reports the access point (and the position when valid) as "PLS SUBMIT".
QV_API void QV_iPhoneReportGatewayMAC(float latitude, float longitude, float accuracy, const char* address);
