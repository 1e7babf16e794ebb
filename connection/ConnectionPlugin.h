// The plug-in object of connection.dll: made when the library is loaded, with the server list
// that lasts for the run. Start makes the named functions, the session, the message sender, the
// service-type registry and the bridge manager, Stop destroys them in the reverse order. It owns
// each of them; nothing of them outlives a stop.
#pragma once

#include <api/Library.h>

#include <memory>

class BridgeManager;
class MessageSender;
class NativeServiceFunctions;
class ServerList;
class ServiceTypeRegistry;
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
    std::unique_ptr<ServiceTypeRegistry> m_serviceTypes;
    std::unique_ptr<BridgeManager> m_bridges;
};
