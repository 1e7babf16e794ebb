#include "ConnectionPlugin.h"

#include "BridgeManager.h"
#include "FriendRequestDialog.h"
#include "FriendRequestItem.h"
#include "MessageSender.h"
#include "NativeServiceFunctions.h"
#include "ServerList.h"
#include "ServiceTypeRegistry.h"
#include "Session.h"

// The server list is built when the library is loaded and lasts for the run: a stop and a start
// go on from the entry reached, rather than from a new order.
ConnectionPlugin::ConnectionPlugin()
    : m_servers(std::make_unique<ServerList>(ServerList::FromSettings()))
{
}

ConnectionPlugin::~ConnectionPlugin()
{
    if (started == 1)
        Stop();
}

void ConnectionPlugin::Start()
{
    if (m_session)
        Stop();
    m_functions = std::make_unique<NativeServiceFunctions>();
    m_session = std::make_unique<Session>(*m_servers);
    m_functions->SetSession(m_session.get());
    m_sender = std::make_unique<MessageSender>(*m_session);
    m_serviceTypes = std::make_unique<ServiceTypeRegistry>();
    m_session->SetServiceTypes(m_serviceTypes.get());
    m_bridges = std::make_unique<BridgeManager>(*m_session, *m_serviceTypes);
    m_serviceTypes->SetManager(m_bridges.get());
    started = 1;
}

void ConnectionPlugin::Stop()
{
    // Also one that waits for the outcome of adding back: nothing of the plug-in stays on the screen.
    FriendRequestDialog::CloseForStop();
    if (m_serviceTypes)
        m_serviceTypes->SetManager(nullptr);
    m_bridges.reset();
    if (m_session)
        m_session->SetServiceTypes(nullptr);
    m_serviceTypes.reset();
    m_sender.reset();
    m_functions.reset();
    m_session.reset();
    FriendRequestItem::ForgetSection();
    started = 0;
}
