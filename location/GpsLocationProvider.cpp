#include "GpsLocationProvider.h"

#include "LibraryEntries.h"
#include "LocationNames.h"
#include "LocationPlugin.h"

#include <api/Location.h>

#include <pm.h>

#include <cstdio>

namespace {

// The records as the device's drivers of either generation take them: the older size first.
constexpr DWORD kDeviceRecordSize = 216;
constexpr DWORD kLongDeviceRecordSize = 332;
constexpr DWORD kPositionRecordSize = 344;
constexpr DWORD kLongPositionRecordSize = 376;
constexpr DWORD kRequiredFields = GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE | GPS_VALID_POSITION_DILUTION_OF_PRECISION;
// The reading's accuracy in metres for one unit of horizontal dilution.
constexpr double kMetresPerDilution = 2.5;

template<class Record, size_t Size>
union RecordBuffer {
    Record record;
    unsigned char bytes[Size];
};

std::string Decimal(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    QV_NormaliseDecimalSeparators(text);
    return text;
}

}

GpsLocationProvider::GpsLocationProvider(std::function<void()> onPresent)
    : m_onPresent(std::move(onPresent))
{
    if (LoadEntries(m_library, u"gpsapi.dll", LibraryEntry { m_getDeviceState, u"GPSGetDeviceState" },
                    LibraryEntry { m_getPosition, u"GPSGetPosition" }, LibraryEntry { m_openDevice, u"GPSOpenDevice" },
                    LibraryEntry { m_closeDevice, u"GPSCloseDevice" })) {
        StartService();
        // Opening arms the presence check; the device itself is not wanted yet.
        OpenDevice();
        if (m_device)
            CloseDevice();
    }
    m_noFix = true;
    m_constructed = true;
}

GpsLocationProvider::~GpsLocationProvider()
{
    StopTimer();
    m_checkRunning = false;
    Close();
    Unload();
}

void GpsLocationProvider::Unload()
{
    UnloadEntries(m_library, m_getDeviceState, m_getPosition, m_openDevice, m_closeDevice);
}

void GpsLocationProvider::StartService()
{
    HANDLE service = CreateFileW(u"GPD0:", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (service == INVALID_HANDLE_VALUE)
        return;
    DWORD returned = 0;
    DeviceIoControl(service, IOCTL_SERVICE_START, nullptr, 0, nullptr, 0, &returned, nullptr);
    CloseHandle(service);
}

void GpsLocationProvider::OpenDevice()
{
    m_pollCount = 0;
    if (m_library && !m_device) {
        if (!m_power)
            m_power = SetPowerRequirement(u"GPD0:", D0, POWER_NAME | POWER_FORCE, nullptr, 0);
        m_device = m_openDevice(nullptr, nullptr, nullptr, 0);
        if (!m_device) {
            if (m_power)
                ReleasePowerRequirement(m_power);
            m_power = nullptr;
            return;
        }
    }
    if (m_device && !m_present && !m_checkRunning) {
        StartTimer(kPresenceCheckMilliseconds);
        m_checkRunning = true;
    }
}

void GpsLocationProvider::CloseDevice()
{
    if (m_device)
        m_closeDevice(m_device);
    m_device = nullptr;
    // The receiver is powered only while it is open: a closed one would drain the battery.
    if (m_power)
        ReleasePowerRequirement(m_power);
    m_power = nullptr;
}

void GpsLocationProvider::OnTimer()
{
    StopTimer();
    RecordBuffer<GPS_DEVICE, kLongDeviceRecordSize> state {};
    state.record.dwVersion = GPS_VERSION_1;
    state.record.dwSize = kDeviceRecordSize;
    DWORD result = m_getDeviceState(&state.record);
    if (result == ERROR_INVALID_PARAMETER) {
        state = {};
        state.record.dwVersion = GPS_VERSION_1;
        state.record.dwSize = kLongDeviceRecordSize;
        result = m_getDeviceState(&state.record);
    }
    if (result == ERROR_SUCCESS && state.record.dwDeviceState != SERVICE_STATE_OFF) {
        bool present = true;
        if (state.record.dwDeviceState == SERVICE_STATE_UNKNOWN)
            present = state.record.szGPSDriverPrefix[0] || state.record.szGPSMultiplexPrefix[0]
                || state.record.szGPSFriendlyName[0];
        if (present) {
            m_present = true;
            if (m_constructed && m_onPresent)
                m_onPresent();
        }
    }
    m_checkRunning = false;
    if (m_present && CurrentLocationMode() == kLocationModeGps)
        Open();
    else if (!m_enabled && m_device)
        CloseDevice();
}

void GpsLocationProvider::Open()
{
    if (CurrentLocationMode() != kLocationModeGps) {
        Close();
        return;
    }
    m_enabled = true;
    OpenDevice();
}

void GpsLocationProvider::Close()
{
    m_enabled = false;
    if (!m_checkRunning)
        CloseDevice();
}

bool GpsLocationProvider::IsActive()
{
    if (!m_present && !m_checkRunning && m_library)
        OpenDevice();
    return m_enabled;
}

bool GpsLocationProvider::Poll()
{
    m_noFix = true;
    if (!m_device)
        return false;
    ++m_pollCount;
    RecordBuffer<GPS_POSITION, kLongPositionRecordSize> position {};
    position.record.dwVersion = GPS_VERSION_1;
    position.record.dwSize = kPositionRecordSize;
    DWORD result = m_getPosition(m_device, &position.record, kMaximumFixAge, 0);
    if (result == ERROR_INVALID_PARAMETER) {
        position = {};
        position.record.dwVersion = GPS_VERSION_1;
        position.record.dwSize = kLongPositionRecordSize;
        result = m_getPosition(m_device, &position.record, kMaximumFixAge, 0);
    }
    if (result != ERROR_SUCCESS) {
        CloseDevice();
        return false;
    }
    const GPS_POSITION& fix = position.record;
    if ((fix.dwValidFields & kRequiredFields) == kRequiredFields && fix.flHorizontalDilutionOfPrecision <= kWorstDilution
        && fix.dblLatitude >= -90.0 && fix.dblLatitude <= 90.0 && fix.dblLongitude >= -180.0) {
        m_latitude = fix.dblLatitude;
        m_longitude = fix.dblLongitude;
        m_dilution = fix.flHorizontalDilutionOfPrecision;
        m_satellites = static_cast<int32_t>(fix.dwSatelliteCount);
        m_noFix = false;
    }
    // A device opened by a start serves two polls until the next start opens it again.
    if (m_pollCount > 1)
        CloseDevice();
    return !m_noFix;
}

bool GpsLocationProvider::GetReading(LocationReading& out)
{
    if (m_noFix)
        return false;
    out.kind = "GPS";
    out.latitude = Decimal("%f", m_latitude);
    out.longitude = Decimal("%f", m_longitude);
    out.accuracy = Decimal("%f", m_dilution * kMetresPerDilution);
    char satellites[32];
    std::snprintf(satellites, sizeof satellites, "%i Satellites", static_cast<int>(m_satellites));
    out.satellites = satellites;
    return true;
}
