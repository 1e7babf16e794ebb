// Locations for the nearby rule: the user's own, and a contact's a given distance north of it.
#pragma once

#include <api/Api.h>

#include <cmath>

namespace nearby {

inline constexpr float kLatitude = 51.5f;
inline constexpr float kLongitude = -0.12f;

inline void SetOwnLocation()
{
    LocationData own {};
    own.size = sizeof own;
    own.mask = kLocationMaskLatitude | kLocationMaskLongitude;
    own.latitude = kLatitude;
    own.longitude = kLongitude;
    QV_SetManualLocationData(&own);
}

// A contact's user data holding a location `miles` north of the user's; the caller releases it.
inline DataMapHandle UserDataMilesNorth(double miles)
{
    DataMapHandle userData = QV_CreateDataMap();
    LocationData there {};
    there.size = sizeof there;
    there.mask = kLocationMaskLatitude | kLocationMaskLongitude;
    there.latitude = static_cast<float>(kLatitude + miles / 3963.2 * 180.0 / M_PI);
    there.longitude = kLongitude;
    QV_SetLocationData(userData, &there, 1);
    return userData;
}

}
