// The GPS intermediate driver: the device's state and its latest fix. The records carry no
// pointers, so their sizes are the device's.
#pragma once

#include <windows.h>

#define GPS_VERSION_1 1
#define GPS_MAX_SATELLITES 12
#define GPS_MAX_PREFIX_NAME 16
#define GPS_MAX_FRIENDLY_NAME 64

#define GPS_VALID_UTC_TIME 0x00000001u
#define GPS_VALID_LATITUDE 0x00000002u
#define GPS_VALID_LONGITUDE 0x00000004u
#define GPS_VALID_SPEED 0x00000008u
#define GPS_VALID_HEADING 0x00000010u
#define GPS_VALID_MAGNETIC_VARIATION 0x00000020u
#define GPS_VALID_ALTITUDE_WRT_SEA_LEVEL 0x00000040u
#define GPS_VALID_ALTITUDE_WRT_ELLIPSOID 0x00000080u
#define GPS_VALID_POSITION_DILUTION_OF_PRECISION 0x00000100u
#define GPS_VALID_HORIZONTAL_DILUTION_OF_PRECISION 0x00000200u
#define GPS_VALID_VERTICAL_DILUTION_OF_PRECISION 0x00000400u
#define GPS_VALID_SATELLITE_COUNT 0x00000800u

typedef enum { GPS_FIX_UNKNOWN = 0, GPS_FIX_2D, GPS_FIX_3D } GPS_FIX_TYPE;
typedef enum { GPS_FIX_SELECTION_UNKNOWN = 0, GPS_FIX_SELECTION_AUTO, GPS_FIX_SELECTION_MANUAL } GPS_FIX_SELECTION;
typedef enum { GPS_FIX_QUALITY_UNKNOWN = 0, GPS_FIX_QUALITY_GPS, GPS_FIX_QUALITY_DGPS } GPS_FIX_QUALITY;

typedef struct _GPS_POSITION {
    DWORD dwVersion;
    DWORD dwSize;
    DWORD dwValidFields;
    DWORD dwFlags;
    SYSTEMTIME stUTCTime;
    double dblLatitude;
    double dblLongitude;
    float flSpeed;
    float flHeading;
    double dblMagneticVariation;
    float flAltitudeWRTSeaLevel;
    float flAltitudeWRTEllipsoid;
    GPS_FIX_QUALITY FixQuality;
    GPS_FIX_TYPE FixType;
    GPS_FIX_SELECTION SelectionType;
    float flPositionDilutionOfPrecision;
    float flHorizontalDilutionOfPrecision;
    float flVerticalDilutionOfPrecision;
    DWORD dwSatelliteCount;
    DWORD rgdwSatellitesUsedPRNs[GPS_MAX_SATELLITES];
    DWORD dwSatellitesInView;
    DWORD rgdwSatellitesInViewPRNs[GPS_MAX_SATELLITES];
    DWORD rgdwSatellitesInViewElevation[GPS_MAX_SATELLITES];
    DWORD rgdwSatellitesInViewAzimuth[GPS_MAX_SATELLITES];
    DWORD rgdwSatellitesInViewSignalToNoiseRatio[GPS_MAX_SATELLITES];
} GPS_POSITION, *PGPS_POSITION;
static_assert(sizeof(GPS_POSITION) == 344, "the device's record size");

typedef struct _GPS_DEVICE {
    DWORD dwVersion;
    DWORD dwSize;
    DWORD dwServiceState;
    DWORD dwDeviceState;
    FILETIME ftLastDataReceived;
    WCHAR szGPSDriverPrefix[GPS_MAX_PREFIX_NAME];
    WCHAR szGPSMultiplexPrefix[GPS_MAX_PREFIX_NAME];
    WCHAR szGPSFriendlyName[GPS_MAX_FRIENDLY_NAME];
} GPS_DEVICE, *PGPS_DEVICE;
static_assert(sizeof(GPS_DEVICE) == 216, "the device's record size");

#define SERVICE_STATE_OFF 0
#define SERVICE_STATE_ON 1
#define SERVICE_STATE_UNKNOWN 0xFFFFFFFFu

#define IOCTL_SERVICE_START 0x01040004u
#define IOCTL_SERVICE_STOP 0x01040008u

PLATFORM_API HANDLE GPSOpenDevice(HANDLE new_location_data, HANDLE device_state_change, const WCHAR* device_name,
                                  DWORD flags);
PLATFORM_API DWORD GPSCloseDevice(HANDLE device);
// Fields older than `maximum_age` milliseconds are answered without their valid bits.
PLATFORM_API DWORD GPSGetPosition(HANDLE device, GPS_POSITION* position, DWORD maximum_age, DWORD flags);
PLATFORM_API DWORD GPSGetDeviceState(GPS_DEVICE* device);
