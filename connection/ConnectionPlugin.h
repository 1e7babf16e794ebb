// The plug-in object of connection.dll: Start makes the server list, the named functions, the
// session and the message sender, Stop destroys them in the reverse order. It owns each of them;
// nothing of it outlives a stop.
#pragma once

#include <api/Library.h>

#include <memory>

class MessageSender;
class NativeServiceFunctions;
class ServerList;
class Session;

class PluginDeletion {
public:
    virtual ~PluginDeletion() = default;
};

class ConnectionPlugin final : public Plugin, public PluginDeletion {
public:
    ConnectionPlugin();
    ~ConnectionPlugin() override;
    ConnectionPlugin(const ConnectionPlugin&) = delete;
    ConnectionPlugin& operator=(const ConnectionPlugin&) = delete;

    void Start() override;
    void Stop() override;
    const char* Name() override { return ""; }

    // The session while started, else null.
    Session* CurrentSession() const { return m_session.get(); }

private:
    std::unique_ptr<ServerList> m_servers;
    std::unique_ptr<NativeServiceFunctions> m_functions;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MessageSender> m_sender;
};
