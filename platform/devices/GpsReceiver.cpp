// The GPS intermediate driver over the simulator's fixes. The driver takes one record size
// (the simulator's) and answers ERROR_INVALID_PARAMETER for the other, as drivers of either
// generation do; a fix older than the caller's maximum age is answered without valid bits. A
// receiver that keeps its fix ("gps.interval") takes it anew at that interval, as one under the
// open sky does every second.
#include "devices/DeviceProfile.h"
#include "devices/DeviceSimulator.h"
#include "kernel/KernelObject.h"

#include <gpsapi.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>

using namespace platform;

namespace {

class GpsHandle : public KernelObject {
public:
    explicit GpsHandle(unsigned serial) : serial(serial) { }
    unsigned serial { 0 };
};

std::atomic<unsigned> g_next_serial { 1 };

DWORD setting_number(const char* key, DWORD fallback)
{
    auto text = DeviceSimulator::Get().Setting(key);
    return text ? static_cast<DWORD>(std::strtoul(text->c_str(), nullptr, 10)) : fallback;
}

void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void record(const char* format, ...)
{
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DeviceSimulator::Get().Record("gps", text);
}

void copy_text(WCHAR* to, size_t capacity, const char16_t* text)
{
    size_t n = std::char_traits<char16_t>::length(text);
    n = std::min(n, capacity - 1);
    std::memcpy(to, text, n * sizeof(WCHAR));
    to[n] = 0;
}

// The device's UTC time `age` ms ago.
SYSTEMTIME utc_before(DWORD age)
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    FILETIME ft;
    SystemTimeToFileTime(&now, &ft);
    uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) - static_cast<uint64_t>(age) * 10000;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    SYSTEMTIME out;
    FileTimeToSystemTime(&ft, &out);
    return out;
}

}

HANDLE GPSOpenDevice(HANDLE, HANDLE, const WCHAR*, DWORD)
{
    if (!DevicePresent(Device::Gps) || DeviceSimulator::Get().Setting("gps.open").value_or("ok") == "fails") {
        record("open failed");
        SetLastError(ERROR_DEVICE_NOT_AVAILABLE);
        return nullptr;
    }
    auto device = std::make_shared<GpsHandle>(g_next_serial++);
    record("open #%u", device->serial);
    return AddHandle(device);
}

DWORD GPSCloseDevice(HANDLE handle)
{
    auto device = LookupHandleAs<GpsHandle>(handle);
    if (!device || !RemoveHandle(handle))
        return ERROR_INVALID_HANDLE;
    record("close #%u", device->serial);
    return ERROR_SUCCESS;
}

DWORD GPSGetDeviceState(GPS_DEVICE* device)
{
    if (!device)
        return ERROR_INVALID_PARAMETER;
    DWORD size = device->dwSize;
    if (device->dwVersion != GPS_VERSION_1 || size != setting_number("gps.device_size", sizeof(GPS_DEVICE))
        || size < sizeof(GPS_DEVICE) || !DevicePresent(Device::Gps)) {
        record("state %u -> 87", size);
        return ERROR_INVALID_PARAMETER;
    }
    std::memset(device, 0, size);
    device->dwVersion = GPS_VERSION_1;
    device->dwSize = size;
    device->dwServiceState = SERVICE_STATE_ON;
    std::string state = DeviceSimulator::Get().Setting("gps.state").value_or("on");
    device->dwDeviceState = state == "off" ? SERVICE_STATE_OFF : state.rfind("unknown", 0) == 0 ? SERVICE_STATE_UNKNOWN : SERVICE_STATE_ON;
    if (state != "unknown") {
        copy_text(device->szGPSDriverPrefix, GPS_MAX_PREFIX_NAME, u"GPS0:");
        copy_text(device->szGPSMultiplexPrefix, GPS_MAX_PREFIX_NAME, u"GPD0:");
        copy_text(device->szGPSFriendlyName, GPS_MAX_FRIENDLY_NAME, u"GPS receiver");
    }
    record("state %u -> 0", size);
    return ERROR_SUCCESS;
}

DWORD GPSGetPosition(HANDLE handle, GPS_POSITION* position, DWORD maximum_age, DWORD)
{
    auto device = LookupHandleAs<GpsHandle>(handle);
    if (!device)
        return ERROR_INVALID_HANDLE;
    if (!position)
        return ERROR_INVALID_PARAMETER;
    DWORD size = position->dwSize;
    if (position->dwVersion != GPS_VERSION_1 || size != setting_number("gps.position_size", sizeof(GPS_POSITION))
        || size < sizeof(GPS_POSITION)) {
        record("position #%u %u -> 87", device->serial, size);
        return ERROR_INVALID_PARAMETER;
    }
    std::memset(position, 0, size);
    position->dwVersion = GPS_VERSION_1;
    position->dwSize = size;
    auto& simulator = DeviceSimulator::Get();
    auto fix = simulator.Setting("gps.fix");
    auto received = simulator.SettingTime("gps.fix");
    double latitude = 0, longitude = 0;
    float hdop = 0, pdop = 0;
    DWORD satellites = 0;
    std::istringstream in(fix.value_or(""));
    if (fix && received && (in >> latitude >> longitude >> hdop >> pdop >> satellites)) {
        DWORD age = GetTickCount() - *received;
        if (const DWORD interval = setting_number("gps.interval", 0))
            age %= interval;
        // Every field of a fix is as old as the fix: past the maximum age none is valid.
        if (age <= maximum_age) {
            position->dwValidFields = GPS_VALID_UTC_TIME | GPS_VALID_LATITUDE | GPS_VALID_LONGITUDE
                | GPS_VALID_POSITION_DILUTION_OF_PRECISION | GPS_VALID_HORIZONTAL_DILUTION_OF_PRECISION
                | GPS_VALID_SATELLITE_COUNT;
        }
        position->stUTCTime = utc_before(age);
        position->dblLatitude = latitude;
        position->dblLongitude = longitude;
        position->flPositionDilutionOfPrecision = pdop;
        position->flHorizontalDilutionOfPrecision = hdop;
        position->dwSatelliteCount = satellites;
        position->FixType = GPS_FIX_3D;
        position->FixQuality = GPS_FIX_QUALITY_GPS;
    }
    record("position #%u %u -> 0 valid 0x%X", device->serial, size, position->dwValidFields);
    return ERROR_SUCCESS;
}
