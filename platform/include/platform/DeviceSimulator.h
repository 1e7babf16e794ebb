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

// gethostbyname(name) answers this IPv4 address ("a.b.c.d"); "hang" makes it wait without an
// answer, as a resolver that never replies, until the name is mapped again or Reset().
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
    SYSTEMTIME local_set; // when it was set, so its delay reads back while the clock moves
};
std::vector<PendingNotification> PendingNotifications();
// Fires every pending user notification now, as if its time had come; returns how many.
int FireNotifications();

// Writes the operator name where the system reads it (HKLM "System\State\Phone").
void SetOperatorName(const std::u16string& name);

// The device clock, one for every process of the device root: the UTC clock, the tick count
// and the device time that timers, Sleep, wait time-outs and notifications count in. Set to a
// time (running on from it or held still), held where it stands and let run again, moved on by
// hand (due timers and notifications fire, waits end, and the timeline's due steps are given
// before AdvanceClock returns), or back to the host's.
void SetClock(const SYSTEMTIME& utc, bool running);
void HoldClock();
void RunClock();
void AdvanceClock(DWORD milliseconds);
void UseHostClock();
// GetTickCount answers `value` now and counts on from it (to test its wrap).
void SetTickCount(DWORD value);
// The device's time zone as a POSIX rule, e.g. "CET-1CEST,M3.5.0,M10.5.0/3" or "UTC-3".
void SetTimeZone(const std::string& rule);
// What GetVersionExW reports.
void SetOsVersion(DWORD major, DWORD minor, DWORD build);

// The devices: a setting by its simulator.ini key (listed in platform/devices/DeviceSimulator.h),
// in force from now; an empty value removes it. Tests, the file and scripts set the same keys.
void Set(const std::string& key, const std::string& value);
// The timeline: the setting given once `milliseconds` of device time have passed (a step the
// file's "@<ms> <key> = <value>" lines also make). Steps run in time order; Reset drops those
// still waiting.
void At(DWORD milliseconds, const std::string& key, const std::string& value);

// What the system did with a device, in order, stamped with the device's tick count.
struct DeviceRecord {
    DWORD time;
    std::string device; // "power", "led", "vibrator", "sound", "wavein", "waveout", "radio", "wifi", "gps", "camera",
                        // "system" (suspend, resume, wake, boot, off, low memory), "timeline" (steps given)
    std::string text;
};
// The records of `device`, or of every device.
std::vector<DeviceRecord> Records(const std::string& device = {});
// Only the texts, for comparing with a table.
std::vector<std::string> RecordTexts(const std::string& device);
// The heap bytes this process's records hold: a log a phone does not keep.
size_t RecordBytes();

// The host path of the WAVE file that captured what the n-th waveOutOpen (from 1, since the
// last reset) played.
std::string WaveOutputCapture(unsigned open_number);

// Forgets what was recorded and set here, and reads simulator.ini again.
void Reset();

}
