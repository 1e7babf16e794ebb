// Tests drive the simulated phone through these calls, and read what the system asked of it.
// The same settings can be given in the device root's .device/simulator.ini (see
// platform/devices/DeviceSimulator.h); a call here overrides the file until Reset().
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace platform::simulator {

enum class DataConnection {
    Up,       // connected at once
    Fails,    // refused at once
    TimesOut, // no answer until the caller's time-out
};
void SetDataConnection(DataConnection state);
// ConnMgrEstablishConnectionSync calls made so far.
int DataConnectionRequests();

// gethostbyname(name) answers this IPv4 address ("a.b.c.d").
void MapHost(const std::string& name, const std::string& ipv4);

struct PowerNotice {
    DWORD message;
    DWORD data;
};
// PowerPolicyNotify calls, in order, and SystemIdleTimerReset calls.
std::vector<PowerNotice> PowerNotices();
int IdleTimerResets();

struct PendingNotification {
    std::u16string event_name; // the named event it will set
    SYSTEMTIME local_start;
};
std::vector<PendingNotification> PendingNotifications();
// Fires every pending user notification now, as if its time had come; returns how many.
int FireNotifications();

// Writes the operator name where the system reads it (HKLM "System\State\Phone").
void SetOperatorName(const std::u16string& name);

// The UTC clock: set to a time (running on from it or frozen), moved on by hand (the tick
// count moves with it, and due notifications fire), or back to the host's.
void SetClock(const SYSTEMTIME& utc, bool running);
void AdvanceClock(DWORD milliseconds);
void UseHostClock();
// GetTickCount answers `value` now and counts on from it (to test its wrap).
void SetTickCount(DWORD value);
// The device's time zone as a POSIX rule, e.g. "CET-1CEST,M3.5.0,M10.5.0/3" or "UTC-3".
void SetTimeZone(const std::string& rule);
// What GetVersionExW reports.
void SetOsVersion(DWORD major, DWORD minor, DWORD build);

// Forgets what was recorded and set here, and reads simulator.ini again.
void Reset();

}
