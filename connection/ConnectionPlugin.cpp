#include "ConnectionPlugin.h"

#include "MessageSender.h"
#include "NativeServiceFunctions.h"
#include "ServerList.h"
#include "Session.h"

ConnectionPlugin::ConnectionPlugin() = default;

ConnectionPlugin::~ConnectionPlugin()
{
    if (started == 1)
        Stop();
}

// The service-type registry and the bridge manager join here, around the session, as they are
// built.
void ConnectionPlugin::Start()
{
    if (m_session)
        Stop();
    // Read at every start: a stop and a start take the settings of that moment.
    m_servers = std::make_unique<ServerList>(ServerList::FromSettings());
    m_functions = std::make_unique<NativeServiceFunctions>();
    m_session = std::make_unique<Session>(*m_servers);
    m_functions->SetSession(m_session.get());
    m_sender = std::make_unique<MessageSender>(*m_session);
    started = 1;
}

void ConnectionPlugin::Stop()
{
    m_sender.reset();
    m_functions.reset();
    m_session.reset();
    m_servers.reset();
    started = 0;
}
