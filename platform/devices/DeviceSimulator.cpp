#include "devices/DeviceSimulator.h"
#include "devices/DeviceWorker.h"
#include "devices/NotificationAgent.h"
#include "devices/SystemPower.h"
#include "kernel/Clock.h"
#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

namespace platform {

namespace {

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    size_t b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool parse_ipv4(const std::string& text, uint32_t& out)
{
    unsigned a, b, c, d;
    char extra;
    if (sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4 || a > 255 || b > 255 || c > 255 || d > 255)
        return false;
    out = a | (b << 8) | (c << 16) | (d << 24); // network byte order in memory
    return true;
}

void write_operator_name(const std::u16string& name)
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, u"Current Operator Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                   static_cast<DWORD>((name.size() + 1) * 2));
    RegCloseKey(key);
}

}

DeviceSimulator& DeviceSimulator::Get()
{
    static auto* s = new DeviceSimulator;
    return *s;
}

void DeviceSimulator::LoadIfNeeded()
{
    std::string root = DeviceRoot();
    if (root != m_loaded_root) {
        m_loaded_root = root;
        Load();
    }
}

void DeviceSimulator::Load()
{
    m_data_connection = simulator::DataConnection::Up;
    m_hosts.clear();
    m_hanging_hosts.clear();
    m_device_id_hex.clear();
    m_language = 0x0409;
    m_os_version[0] = 5;
    m_os_version[1] = 2;
    m_os_version[2] = 1235;
    m_device_settings.clear();
    ++m_generation;
    std::u16string operator_name;
    std::ifstream in(SystemFolder() + "/simulator.ini");
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line.substr(0, line.find('#')));
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        if (key.size() > 1 && key[0] == '@') {
            // "@<ms> <key>": a step of the timeline.
            char* end = nullptr;
            unsigned long delay = std::strtoul(key.c_str() + 1, &end, 10);
            std::string setting = end ? trim(end) : std::string();
            if (end != key.c_str() + 1 && !setting.empty() && setting.find(' ') == std::string::npos)
                Schedule(static_cast<DWORD>(delay), setting, value);
        } else if (key == "data_connection") {
            m_data_connection = value == "fails" ? simulator::DataConnection::Fails
                : value == "timeout"             ? simulator::DataConnection::TimesOut
                                                 : simulator::DataConnection::Up;
        } else if (key.rfind("host.", 0) == 0) {
            uint32_t address;
            if (value == "hang")
                m_hanging_hosts.insert(key.substr(5));
            else if (parse_ipv4(value, address))
                m_hosts[key.substr(5)] = address;
        } else if (key == "operator") {
            operator_name = WideFromUtf8(value);
        } else if (key == "device_id") {
            m_device_id_hex = value;
        } else if (key == "time_zone") {
            setenv("TZ", value.c_str(), 1);
            tzset();
        } else if (key == "os_version") {
            unsigned major = 0, minor = 0, build = 0;
            if (sscanf(value.c_str(), "%u.%u.%u", &major, &minor, &build) == 3) {
                m_os_version[0] = major;
                m_os_version[1] = minor;
                m_os_version[2] = build;
            }
        } else if (key == "language") {
            m_language = static_cast<LANGID>(std::strtoul(value.c_str(), nullptr, 16));
        } else if (!value.empty()) {
            m_device_settings[key] = DeviceSetting { value, GetTickCount() };
        }
    }
    if (!operator_name.empty())
        write_operator_name(operator_name);
}

simulator::DataConnection DeviceSimulator::data_connection()
{
    std::lock_guard<std::mutex> hold(m_lock);
    LoadIfNeeded();
    return m_data_connection;
}

void DeviceSimulator::set_data_connection(simulator::DataConnection state)
{
    std::lock_guard<std::mutex> hold(m_lock);
    LoadIfNeeded();
    m_data_connection = state;
}

void DeviceSimulator::CountDataConnectionRequest()
{
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_data_connection_requests;
}

int DeviceSimulator::data_connection_requests()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_data_connection_requests;
}

std::optional<uint32_t> DeviceSimulator::HostAddress(const std::string& name)
{
    std::lock_guard<std::mutex> hold(m_lock);
    LoadIfNeeded();
    auto it = m_hosts.find(name);
    if (it == m_hosts.end())
        return std::nullopt;
    return it->second;
}

void DeviceSimulator::MapHost(const std::string& name, uint32_t address)
{
    std::lock_guard<std::mutex> hold(m_lock);
    LoadIfNeeded();
    m_hosts[name] = address;
    m_hanging_hosts.erase(name);
}

bool DeviceSimulator::HostLookupHangs(const std::string& name)
{
    std::lock_guard<std::mutex> hold(m_lock);
    LoadIfNeeded();
    return m_hanging_hosts.count(name) != 0;
}

void DeviceSimulator::HangHostLookup(const std::string& name)
{
    std::lock_guard<std::mutex> hold(m_lock);
    LoadIfNeeded();
    m_hosts.erase(name);
    m_hanging_hosts.insert(name);
}

void DeviceSimulator::RecordPowerNotice(DWORD message, DWORD data)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_power_notices.push_back({ message, data });
}

std::vector<simulator::PowerNotice> DeviceSimulator::power_notices()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_power_notices;
}

void DeviceSimulator::CountIdleTimerReset()
{
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_idle_timer_resets;
}

int DeviceSimulator::idle_timer_resets()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_idle_timer_resets;
}

std::vector<BYTE> DeviceSimulator::DeviceId()
{
    std::lock_guard<std::mutex> hold(m_lock);
    LoadIfNeeded();
    std::string hex = m_device_id_hex;
    if (hex.empty()) {
        // Made once per device root and kept, as a phone's identifier stays.
        std::string path = SystemFolder() + "/device-id";
        std::ifstream in(path);
        std::getline(in, hex);
        hex = trim(hex);
        if (hex.size() != 32) {
            unsigned char random[16];
            if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
                return {};
            hex.clear();
            static const char digits[] = "0123456789abcdef";
            for (unsigned char b : random) {
                hex += digits[b >> 4];
                hex += digits[b & 15];
            }
            std::string temporary = path + ".tmp";
            std::ofstream(temporary) << hex << "\n";
            rename(temporary.c_str(), path.c_str());
        }
    }
    std::vector<BYTE> id;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        id.push_back(static_cast<BYTE>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return id;
}

LANGID DeviceSimulator::language()
{
    std::lock_guard<std::mutex> hold(m_lock);
    LoadIfNeeded();
    return m_language;
}

void DeviceSimulator::os_version(DWORD& major, DWORD& minor, DWORD& build)
{
    std::lock_guard<std::mutex> hold(m_lock);
    LoadIfNeeded();
    major = m_os_version[0];
    minor = m_os_version[1];
    build = m_os_version[2];
}

void DeviceSimulator::set_os_version(DWORD major, DWORD minor, DWORD build)
{
    std::lock_guard<std::mutex> hold(m_lock);
    LoadIfNeeded();
    m_os_version[0] = major;
    m_os_version[1] = minor;
    m_os_version[2] = build;
}

void DeviceSimulator::Reset()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_data_connection_requests = 0;
    m_power_notices.clear();
    m_idle_timer_resets = 0;
    m_records.clear();
    m_loaded_root = DeviceRoot();
    Load();
}

std::optional<std::string> DeviceSimulator::Setting(const std::string& key)
{
    std::lock_guard<std::mutex> hold(m_lock);
    LoadIfNeeded();
    auto it = m_device_settings.find(key);
    if (it == m_device_settings.end())
        return std::nullopt;
    return it->second.value;
}

std::optional<DWORD> DeviceSimulator::SettingTime(const std::string& key)
{
    std::lock_guard<std::mutex> hold(m_lock);
    LoadIfNeeded();
    auto it = m_device_settings.find(key);
    if (it == m_device_settings.end())
        return std::nullopt;
    return it->second.time;
}

std::map<std::string, std::string> DeviceSimulator::Settings(const std::string& prefix)
{
    std::lock_guard<std::mutex> hold(m_lock);
    LoadIfNeeded();
    std::map<std::string, std::string> out;
    for (auto it = m_device_settings.lower_bound(prefix); it != m_device_settings.end() && it->first.rfind(prefix, 0) == 0; ++it)
        out[it->first] = it->second.value;
    return out;
}

void DeviceSimulator::Set(const std::string& key, const std::string& value)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        LoadIfNeeded();
        SetLocked(key, value);
    }
    ApplySystemEvent(key, trim(value));
}

void DeviceSimulator::SetLocked(const std::string& key, const std::string& value)
{
    std::string v = trim(value);
    if (v.empty())
        m_device_settings.erase(key);
    else
        m_device_settings[key] = DeviceSetting { v, GetTickCount() };
}

void DeviceSimulator::At(DWORD delay, const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> hold(m_lock);
    LoadIfNeeded();
    Schedule(delay, key, value);
}

namespace {

// One thread runs the timeline in device time.
DeviceWorker& timeline()
{
    static auto* worker = new DeviceWorker;
    return *worker;
}

}


void DeviceSimulator::Schedule(DWORD delay, const std::string& key, const std::string& value)
{
    // A step of an older start is dropped.
    unsigned generation = m_generation;
    timeline().After(delay, this, [this, generation, key, value] {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (generation != m_generation || m_loaded_root != DeviceRoot())
                return;
            SetLocked(key, value);
        }
        Record("timeline", key + " = " + trim(value));
        ApplySystemEvent(key, trim(value));
    });
}

void DeviceSimulator::Record(const std::string& device, const std::string& text)
{
    DWORD now = GetTickCount();
    std::lock_guard<std::mutex> hold(m_lock);
    m_records.push_back({ now, device, text });
}

unsigned DeviceSimulator::generation()
{
    std::lock_guard<std::mutex> hold(m_lock);
    LoadIfNeeded();
    return m_generation;
}

std::vector<simulator::DeviceRecord> DeviceSimulator::records()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_records;
}

size_t DeviceSimulator::record_bytes()
{
    // A block as the allocator counts it in use: what it hands out and the size word before it.
    auto block = [](const void* data) { return malloc_usable_size(const_cast<void*>(data)) + sizeof(size_t); };
    // A short text lies inside its string, a longer one in a block of its own.
    auto text = [&](const std::string& s) {
        const auto* inside = reinterpret_cast<const char*>(&s);
        return s.data() >= inside && s.data() < inside + sizeof s ? 0 : block(s.data());
    };
    std::lock_guard<std::mutex> hold(m_lock);
    size_t bytes = m_records.capacity() > 0 ? block(m_records.data()) : 0;
    for (const auto& r : m_records)
        bytes += text(r.device) + text(r.text);
    return bytes;
}

}

namespace platform::simulator {

void SetDataConnection(DataConnection state)
{
    DeviceSimulator::Get().set_data_connection(state);
}

int DataConnectionRequests()
{
    return DeviceSimulator::Get().data_connection_requests();
}

void MapHost(const std::string& name, const std::string& ipv4)
{
    uint32_t address;
    if (ipv4 == "hang")
        DeviceSimulator::Get().HangHostLookup(name);
    else if (parse_ipv4(ipv4, address))
        DeviceSimulator::Get().MapHost(name, address);
}

std::vector<PowerNotice> PowerNotices()
{
    return DeviceSimulator::Get().power_notices();
}

int IdleTimerResets()
{
    return DeviceSimulator::Get().idle_timer_resets();
}

void SetOperatorName(const std::u16string& name)
{
    write_operator_name(name);
}

void SetClock(const SYSTEMTIME& utc, bool running)
{
    FILETIME ft;
    if (!SystemTimeToFileTime(&utc, &ft))
        return;
    Clock::Get().Set(static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime), running);
    NotificationAgent::Get().Poke();
}

void HoldClock()
{
    Clock::Get().SetRunning(false);
}

void RunClock()
{
    Clock::Get().SetRunning(true);
}

void AdvanceClock(DWORD milliseconds)
{
    Clock::Get().Advance(milliseconds);
    // What the notifications, the timeline and the devices had for the time passed (a named
    // event set, a timeline step, a buffer played out) has happened when the caller goes on.
    NotificationAgent::Get().FireDue();
    NotificationAgent::Get().Poke();
    DeviceWorker::SettleAll(10000);
}

void UseHostClock()
{
    Clock::Get().UseHost();
    NotificationAgent::Get().Poke();
}

void SetTickCount(DWORD value)
{
    Clock::Get().SetTickCount(value);
}

void SetTimeZone(const std::string& rule)
{
    setenv("TZ", rule.c_str(), 1);
    tzset();
    NotificationAgent::Get().Poke();
}

void SetOsVersion(DWORD major, DWORD minor, DWORD build)
{
    DeviceSimulator::Get().set_os_version(major, minor, build);
}

void Set(const std::string& key, const std::string& value)
{
    DeviceSimulator::Get().Set(key, value);
}

void At(DWORD milliseconds, const std::string& key, const std::string& value)
{
    DeviceSimulator::Get().At(milliseconds, key, value);
}

std::vector<DeviceRecord> Records(const std::string& device)
{
    std::vector<DeviceRecord> out;
    for (auto& r : DeviceSimulator::Get().records())
        if (device.empty() || r.device == device)
            out.push_back(std::move(r));
    return out;
}

size_t RecordBytes()
{
    return DeviceSimulator::Get().record_bytes();
}

std::vector<std::string> RecordTexts(const std::string& device)
{
    std::vector<std::string> out;
    for (auto& r : Records(device))
        out.push_back(std::move(r.text));
    return out;
}

void Reset()
{
    DeviceSimulator::Get().Reset();
}

}
