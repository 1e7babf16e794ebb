// The server addresses the session tries in turn, read when the plug-in library is loaded.
#pragma once

#include <net/ServiceHost.h>

#include <cstdint>
#include <string>
#include <vector>

struct ServerEntry {
    std::string host;
    int32_t port { 0 };
};

class ServerList {
public:
    static constexpr const char* kPrimaryHost = kServiceHost;

    // From the "Connection/Servers/List" setting and the program's command line as they are now.
    static ServerList FromSettings();
    // Builds from a setting text and a command line (wide text converted to UTF-8).
    static ServerList Build(const std::string& setting, const std::string& commandLine);

    const ServerEntry& CurrentEntry() const;
    std::string Current() const { return CurrentEntry().host; }
    // Advances; true when it wrapped round to the first entry.
    bool Next();
    const std::vector<ServerEntry>& Entries() const { return m_entries; }

private:
    static bool ParseEntry(const std::string& text, ServerEntry& entry);

    std::vector<ServerEntry> m_entries;
    size_t m_current { 0 };
};
