// The device simulator: what the phone's hardware and network would answer, configured from
// .device/simulator.ini in the device root and driven by tests through
// <platform/DeviceSimulator.h>. It also records what the system asked of the device.
//
// simulator.ini holds "key = value" lines ('#' starts a comment):
//   data_connection = up | fails | timeout   the connection manager's answer (default up)
//   host.<name> = <a.b.c.d> | hang           what gethostbyname answers for <name>; hang: no answer
//                                            until the name is mapped again
//   operator = <text>                        the operator name in the registry
//   device_id = <hex>                        the device identifier (default: made once, kept)
//   language = <hex LANGID>                  the user's language (default 0409)
//   time_zone = <POSIX rule>                 the device's time zone (default: the host's)
//   os_version = <major.minor.build>         what GetVersionExW reports (default 5.2.1235)
// The devices (each may be absent; an absent device's library or entry point is not found):
//   radio = on | off | absent                the radio (default on); off and absent refuse RIL_Initialize
//   radio.cell = mcc=<n> mnc=<n> lac=<n> cell=<n> rx=<n>   the serving cell; each field may be left out
//   radio.operator = <digits>                the numeric operator name ("23415"); none when unset
//   radio.signal = <n>                       the signal strength; none when unset
//   radio.delay = <ms>                       from a request to its answer (default 50)
//   radio.result = ok | error                the answers' result code (default ok)
//   wifi = present | absent                  "wzcsapi.dll" (default absent)
//   wifi.interfaces = <guid> ...             the wireless interfaces (default one); "none" for none
//   wifi.refresh = ok | refused              whether a scan may start (default ok)
//   wifi.scan = <ms>                         how long a scan takes (default 2000)
//   wifi.list = bssid | none                 whether a query answers the access point list (default bssid)
//   wifi.oids = yes | no                     whether the adapter supports the radio queries (default yes)
//   wifi.format = 104 | 196                  the list's item size (default 104)
//   wifi.ap.<name> = <interface number> <MAC 12 hex> <RSSI dBm> infra|adhoc <SSID>   an access point in range
//   gps = present | absent                   "gpsapi.dll" and "GPD0:" (default absent)
//   gps.state = on | off | unknown | unknown-named   the device state answered (default on)
//   gps.device_size = 216 | 332              the device record size the driver takes (default 216)
//   gps.position_size = 344 | 376            the position record size the driver takes (default 344)
//   gps.open = ok | fails                    whether GPSOpenDevice succeeds (default ok)
//   gps.fix = <lat> <lon> <hdop> <pdop> <satellites>   the latest fix, received when set; none when unset
//   gps.interval = <ms>                      the receiver takes the fix anew every <ms> while it has one
//                                            (default: only when it is set)
//   camera = present | absent                SHCameraCapture (default absent)
//   camera.result = picture <host path> | pattern | cancel | fail <hex HRESULT>   the next capture (default pattern)
//   camera.delay = <ms>                      how long the user takes (default 0)
//   microphone = silence | tone <Hz> | <host path of a WAV>   what the microphone hears (default silence)
//   vibrate = present | absent               the shell's Vibrate/VibrateStop (default: present on "SmartPhone")
//   leds = <kind> ...                        the notification LEDs in order: led | vibrator (default "led vibrator")
//   audio.capture = <host folder>            where wave output is captured (default .device/audio)
//   shell.pictures = show | fail             whether the picture viewer opens a picture file (default show)
//   shell.installer = record | install       whether the cabinet installer installs (default record)
//   wavein.open = ok | fails                 whether waveInOpen succeeds (fails: another program has it)
//   waveout.open = ok | fails                whether waveOutOpen succeeds
// Events, acted on when given by the timeline, a test or device control (recorded as "system"):
//   power = suspend | resume                 the device sleeps (timers wait; a due wake-up resumes it)
//                                            or wakes
//   power = boot                             the start-up folder's shortcuts run, once until power off
//   power = off                              WM_ENDSESSION to the applying process's top-level
//                                            windows, then that process ends
//   memory = low                             WM_HIBERNATE to the applying process's top-level windows
// A line "@<ms> <key> = <value>" is the timeline: the device setting is given once the device
// clock is <ms> past the file's reading (an empty value removes it), in time order, and recorded
// as "timeline" "<key> = <value>".
#pragma once

#include <platform/DeviceSimulator.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

class DeviceSimulator {
public:
    static DeviceSimulator& Get();

    simulator::DataConnection data_connection();
    void set_data_connection(simulator::DataConnection state);
    void CountDataConnectionRequest();
    int data_connection_requests();

    std::optional<uint32_t> HostAddress(const std::string& name); // network byte order
    void MapHost(const std::string& name, uint32_t address);
    bool HostLookupHangs(const std::string& name);
    void HangHostLookup(const std::string& name);

    void RecordPowerNotice(DWORD message, DWORD data);
    std::vector<simulator::PowerNotice> power_notices();
    void CountIdleTimerReset();
    int idle_timer_resets();

    std::vector<BYTE> DeviceId();
    LANGID language();
    void os_version(DWORD& major, DWORD& minor, DWORD& build);
    void set_os_version(DWORD major, DWORD minor, DWORD build);
    void Reset();

    // Device settings by key; the time a setting was last given (device ticks).
    std::optional<std::string> Setting(const std::string& key);
    std::optional<DWORD> SettingTime(const std::string& key);
    std::map<std::string, std::string> Settings(const std::string& prefix);
    void Set(const std::string& key, const std::string& value);
    // Gives a device setting once `delay` ms of device time have passed, unless the simulator
    // starts afresh meanwhile.
    void At(DWORD delay, const std::string& key, const std::string& value);
    void Record(const std::string& device, const std::string& text);
    // Counts the simulator's fresh starts (a reset, another device root): a device drops the
    // state it kept from an older one.
    unsigned generation();
    std::vector<simulator::DeviceRecord> records();
    // The heap bytes the records hold.
    size_t record_bytes();

private:
    void LoadIfNeeded(); // under m_lock
    void Load();
    void Schedule(DWORD delay, const std::string& key, const std::string& value); // under m_lock
    void SetLocked(const std::string& key, const std::string& value);

    std::mutex m_lock;
    std::string m_loaded_root;
    simulator::DataConnection m_data_connection { simulator::DataConnection::Up };
    int m_data_connection_requests { 0 };
    std::map<std::string, uint32_t> m_hosts;
    std::set<std::string> m_hanging_hosts;
    std::vector<simulator::PowerNotice> m_power_notices;
    int m_idle_timer_resets { 0 };
    std::string m_device_id_hex;
    LANGID m_language { 0x0409 };
    DWORD m_os_version[3] { 5, 2, 1235 };
    struct DeviceSetting {
        std::string value;
        DWORD time { 0 };
    };
    std::map<std::string, DeviceSetting> m_device_settings;
    std::vector<simulator::DeviceRecord> m_records;
    unsigned m_generation { 0 };
};

}
