#include "BridgeRequests.h"

#include "Bridge.h"
#include "BridgeManager.h"
#include "Session.h"

BridgeOnOffRequest::BridgeOnOffRequest(const Packet& packet, Session& session)
    : Request(packet)
    , m_session(session)
{
}

bool BridgeOnOffRequest::OnResult(int64_t code, const char*)
{
    BridgeManager* manager = BridgeManager::Of(m_session);
    Bridge* bridge = manager ? manager->Find(RequestPacket().GetHeaderUInt64("Bridge-Id")) : nullptr;
    if (!bridge)
        return true;
    if (code != 0)
        bridge->SetAutoConnect(0);
    else if (RequestPacket().GetHeaderInt("Online-Status") == 0) {
        bridge->SetState(0);
        bridge->Requests().Clear();
        bridge->ReleaseContacts();
    }
    return true;
}

DeleteBridgeRequest::DeleteBridgeRequest(const Packet& packet, Session& session)
    : Request(packet)
    , m_session(session)
{
}

bool DeleteBridgeRequest::OnResult(int64_t code, const char*)
{
    BridgeManager* manager = BridgeManager::Of(m_session);
    if (code != 0 || !manager)
        return true;
    if (Bridge* bridge = manager->Find(RequestPacket().GetHeaderUInt64("Bridge-Id"))) {
        QV_DeleteExtendedServiceData(bridge->Service());
        bridge->SetDropped(true);
    }
    manager->PurgeUnusedBridges();
    return true;
}
