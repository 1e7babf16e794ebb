// The device simulator: what the phone's hardware and network would answer, configured from
// .device/simulator.ini in the device root and driven by tests through
// <platform/DeviceSimulator.h>. It also records what the system asked of the device.
//
// simulator.ini holds "key = value" lines ('#' starts a comment):
//   data_connection = up | fails | timeout   the connection manager's answer (default up)
//   host.<name> = <a.b.c.d>                  what gethostbyname answers for <name>
//   operator = <text>                        the operator name in the registry
//   device_id = <hex>                        the device identifier (default: made once, kept)
//   language = <hex LANGID>                  the user's language (default 0409)
//   time_zone = <POSIX rule>                 the device's time zone (default: the host's)
//   os_version = <major.minor.build>         what GetVersionExW reports (default 5.2.1235)
#pragma once

#include <platform/DeviceSimulator.h>

#include <map>
#include <mutex>
#include <optional>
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

    void RecordPowerNotice(DWORD message, DWORD data);
    std::vector<simulator::PowerNotice> power_notices();
    void CountIdleTimerReset();
    int idle_timer_resets();

    std::vector<BYTE> DeviceId();
    LANGID language();
    void os_version(DWORD& major, DWORD& minor, DWORD& build);
    void set_os_version(DWORD major, DWORD minor, DWORD build);
    void Reset();

private:
    void LoadIfNeeded(); // under m_lock
    void Load();

    std::mutex m_lock;
    std::string m_loaded_root;
    simulator::DataConnection m_data_connection { simulator::DataConnection::Up };
    int m_data_connection_requests { 0 };
    std::map<std::string, uint32_t> m_hosts;
    std::vector<simulator::PowerNotice> m_power_notices;
    int m_idle_timer_resets { 0 };
    std::string m_device_id_hex;
    LANGID m_language { 0x0409 };
    DWORD m_os_version[3] { 5, 2, 1235 };
};

}
