// Position fixes from the phone's GPS through the GPS intermediate driver, loaded at run time.
// The device is opened only in the GPS mode and only briefly: each start allows two polls. Once
// after loading, a presence check asks the driver whether a receiver exists at all.
#pragma once

#include "PositionProvider.h"

#include <toolkit/Timer.h>

#include <gpsapi.h>

#include <functional>

class GpsLocationProvider final : public LocationProvider, private Timer {
public:
    // `onPresent` runs when the presence check finds a receiver.
    explicit GpsLocationProvider(std::function<void()> onPresent = {});
    ~GpsLocationProvider() override;

    std::string Name() const override { return "GPS Location Provider"; }
    int32_t Kind() const override { return kGpsLocation; }
    bool GetReading(LocationReading& out) override;
    bool Refresh() override { return Poll(); }
    bool IsAsync() const override { return false; }
    void Start() override { Open(); }
    void Stop() override { Close(); }
    bool IsActive() override;

    bool Present() const { return m_present; }
    bool DeviceOpen() const { return m_device != nullptr; }

    static constexpr DWORD kPresenceCheckMilliseconds = 2000;
    static constexpr DWORD kMaximumFixAge = 25000;
    static constexpr float kWorstDilution = 30.0f;

private:
    using GetDeviceStateProc = DWORD (*)(GPS_DEVICE*);
    using GetPositionProc = DWORD (*)(HANDLE, GPS_POSITION*, DWORD, DWORD);
    using OpenDeviceProc = HANDLE (*)(HANDLE, HANDLE, const WCHAR*, DWORD);
    using CloseDeviceProc = DWORD (*)(HANDLE);

    void OnTimer() override;
    void Open();
    void Close();
    void OpenDevice();
    void CloseDevice();
    bool Poll();
    void StartService();
    void Unload();

    std::function<void()> m_onPresent;
    GetDeviceStateProc m_getDeviceState { nullptr };
    GetPositionProc m_getPosition { nullptr };
    OpenDeviceProc m_openDevice { nullptr };
    CloseDeviceProc m_closeDevice { nullptr };
    HMODULE m_library { nullptr };
    bool m_checkRunning { false };
    bool m_constructed { false };
    HANDLE m_device { nullptr };
    HANDLE m_power { nullptr };
    bool m_noFix { true };
    bool m_present { false };
    double m_latitude { 0 };
    double m_longitude { 0 };
    float m_dilution { 0 };
    int32_t m_satellites { 0 };
    int32_t m_pollCount { 0 };
};
