#include "ConnectionPlugin.h"

#include "MessageSender.h"
#include "NativeServiceFunctions.h"
#include "ServerList.h"
#include "Session.h"

namespace {

ConnectionPlugin* g_plugin = nullptr;

}

ConnectionPlugin* ConnectionPlugin::Get()
{
    if (!g_plugin)
        g_plugin = new ConnectionPlugin();
    return g_plugin;
}

ConnectionPlugin* ConnectionPlugin::Existing()
{
    return g_plugin;
}

ConnectionPlugin::ConnectionPlugin()
{
    // The server list is built when the library is loaded.
    ServerList::Instance();
}

ConnectionPlugin::~ConnectionPlugin()
{
    if (started == 1)
        Stop();
    g_plugin = nullptr;
}

// The service-type registry and the bridge manager join here, around the session, as they are
// built.
void ConnectionPlugin::Start()
{
    NativeServiceFunctions::Instance();
    Session::Instance();
    MessageSender::Instance();
    started = 1;
}

void ConnectionPlugin::Stop()
{
    MessageSender::Destroy();
    NativeServiceFunctions::Destroy();
    Session::Destroy();
    started = 0;
}
