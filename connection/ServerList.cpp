#include "ServerList.h"

#include <api/Settings.h>
#include <common/TextConversion.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <random>

ServerList ServerList::FromSettings()
{
    char setting[257] = {};
    QV_GetSettingString("Connection/Servers/List", "", setting, sizeof setting);
    const WCHAR* commandLine = GetCommandLineW();
    return Build(setting, commandLine ? WideToUtf8(commandLine) : std::string());
}

// The host runs to the first colon of the whole remaining text; the port is the number after it.
bool ServerList::ParseEntry(const std::string& text, ServerEntry& entry)
{
    size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    entry.host = text.substr(0, colon);
    entry.port = std::atoi(text.c_str() + colon + 1);
    return true;
}

ServerList ServerList::Build(const std::string& setting, const std::string& commandLine)
{
    ServerList list;
    std::string rest = setting;
    while (!rest.empty()) {
        ServerEntry entry;
        // An entry without a port has nowhere to go: it is skipped.
        if (ParseEntry(rest, entry))
            list.m_entries.push_back(entry);
        size_t comma = rest.find(',');
        if (comma == std::string::npos)
            break;
        rest.erase(0, comma + 1);
    }
    size_t option = commandLine.find("-host ");
    if (option != std::string::npos) {
        ServerEntry entry;
        if (ParseEntry(commandLine.substr(option + 6), entry))
            list.m_entries.push_back(entry);
    }
    if (list.m_entries.empty()) {
        for (int32_t port : { 443, 38535, 8080 })
            list.m_entries.push_back({ kPrimaryHost, port });
        std::shuffle(list.m_entries.begin(), list.m_entries.end(), std::mt19937(std::random_device {}()));
    }
    return list;
}

const ServerEntry& ServerList::CurrentEntry() const
{
    return m_entries[m_current];
}

bool ServerList::Next()
{
    if (++m_current < m_entries.size())
        return false;
    m_current = 0;
    return true;
}
