#include "NativeServiceFunctions.h"

#include "AvatarRequest.h"
#include "HistoryRequest.h"
#include "Session.h"

#include <api/Api.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

NativeServiceFunctions* g_functions = nullptr;

bool Online()
{
    return Session::Exists() && Session::CurrentState() == Session::Online;
}

bool Blank(const std::string& text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}

// The text with "autotext/parse" expansions applied; a subscriber that writes nothing keeps it.
std::string Expanded(const char* text)
{
    AutoTextParse parse { text, {} };
    QV_EventRaise("autotext/parse", &parse);
    parse.result[sizeof parse.result - 1] = '\0';
    return parse.result[0] ? std::string(parse.result) : std::string(text);
}

ContactHandle MyContact()
{
    Session& session = Session::Instance();
    return session.SubId() != 0 ? session.ContactForId(session.SubId()) : nullptr;
}

}

NativeServiceFunctions& NativeServiceFunctions::Instance()
{
    if (!g_functions)
        g_functions = new NativeServiceFunctions();
    return *g_functions;
}

bool NativeServiceFunctions::Exists()
{
    return g_functions != nullptr;
}

void NativeServiceFunctions::Destroy()
{
    delete g_functions;
    g_functions = nullptr;
}

std::string NativeServiceFunctions::NameFor(const char* pattern, ServiceHandle service)
{
    char name[96];
    std::snprintf(name, sizeof name, pattern, static_cast<void*>(service));
    return name;
}

NativeServiceFunctions::NativeServiceFunctions()
{
    Add("Connection/RequestServerTimeDelta", &RequestServerTimeDelta);
    Add("Connection/ServiceHandleToBridgeID", &ServiceHandleToBridgeId);
    Add("Connection/RequestMessageHistory", &RequestMessageHistory);
    Add("Connection/SendPacket", &SendPacket);
    Add("Connection/GetMorvantaAvatar", &GetMorvantaAvatar);
    Add("Connection/GetTile", &GetTile);
    ServiceHandle service = QV_GetPrimaryService();
    Add(NameFor("Service/%p/RequestProfile", service), &RequestProfile);
    Add(NameFor("Service/%p/SetIdentity", service), &SetIdentity);
    Add(NameFor("Service/%p/SetAvatar", service), &SetAvatar);
    Add(NameFor("Service/%p/SetPresenceStatus", service), &SetPresenceStatus);
    Add(NameFor("Service/%p/GetMyHandle", service), &GetMyHandle);
    Add(NameFor("Service/%p/GetContactHandle", service), &GetContactHandle);
    Add(NameFor("Service/%p/GetBlockedContacts", service), &GetBlockedContacts);
    QV_ReleaseService(service);
    m_stateWatch = QV_VariantSubscribe(&OnStateChanged, "connection.state", this);
}

NativeServiceFunctions::~NativeServiceFunctions()
{
    QV_VariantUnsubscribe(m_stateWatch);
    for (const std::string& name : m_names)
        QV_UnregisterFunction(name.c_str());
    if (g_functions == this)
        g_functions = nullptr;
}

void NativeServiceFunctions::Add(const std::string& name, NamedFunctionProc procedure)
{
    QV_RegisterFunction(name.c_str(), procedure, nullptr);
    m_names.push_back(name);
}

intptr_t NativeServiceFunctions::OnStateChanged(void* context, void*)
{
    auto* self = static_cast<NativeServiceFunctions*>(context);
    if (!self->m_pendingIdentity || !Online())
        return 0;
    PendingIdentity pending = std::move(*self->m_pendingIdentity);
    self->m_pendingIdentity.reset();
    IdentityRecord identity { pending.nicknameGiven ? pending.nickname.c_str() : nullptr,
        pending.statusGiven ? pending.statusMessage.c_str() : nullptr };
    SetIdentity(nullptr, &identity);
    return 0;
}

intptr_t NativeServiceFunctions::RequestServerTimeDelta(void*, void* parameter)
{
    *static_cast<int32_t*>(parameter) = Session::Instance().ServerTimeDelta().seconds;
    return 1;
}

intptr_t NativeServiceFunctions::ServiceHandleToBridgeId(void*, void* parameter)
{
    auto* record = static_cast<BridgeIdRecord*>(parameter);
    BridgeDirectory* bridges = Session::Instance().Bridges();
    record->bridgeId = bridges ? static_cast<int64_t>(bridges->BridgeIdForService(record->service)) : 0;
    return 1;
}

intptr_t NativeServiceFunctions::RequestMessageHistory(void*, void* parameter)
{
    const auto* query = static_cast<const HistoryQuery*>(parameter);
    Session& session = Session::Instance();
    Packet packet("MESG HIST");
    std::string time = std::to_string(query->seconds) + "." + std::to_string(query->microseconds);
    if (query->isGroup) {
        packet.SetHeader("From-Group", time);
        packet.SetHeader("Source-Id", std::to_string(QV_GetGroupID(query->target)));
    } else {
        packet.SetHeader("From-Private", time);
        packet.SetHeader("Source-Id", std::to_string(QV_GetContactID(query->target)));
        ContactData contact {};
        contact.size = sizeof contact;
        QV_GetContactData(query->target, &contact);
        BridgeDirectory* bridges = session.Bridges();
        if (uint64_t bridgeId = bridges ? bridges->BridgeIdForService(contact.service) : 0) {
            packet.SetHeaderUInt64("Bridge-Id", bridgeId);
            if (contact.userName && contact.userName[0])
                packet.SetHeader("Username", contact.userName);
        }
    }
    packet.SetHeaderInt("Count", query->count);
    session.Requests().Send(std::make_shared<HistoryRequest>(packet, query->callback, query->userData));
    return 1;
}

intptr_t NativeServiceFunctions::SendPacket(void*, void* parameter)
{
    const auto* record = static_cast<const PacketBytes*>(parameter);
    if (!Session::Exists() || !record->bytes)
        return 0;
    return Session::Instance().SendRaw(std::string(static_cast<const char*>(record->bytes), record->length)) ? 1 : 0;
}

intptr_t NativeServiceFunctions::GetMorvantaAvatar(void*, void* parameter)
{
    const auto* query = static_cast<const AvatarQuery*>(parameter);
    if (QV_GetSettingLong("Display/ShowAvatars", 1) != 0)
        RequestAvatar(query->id, std::to_string(query->version), query->isGroup != 0, query->size);
    return 1;
}

intptr_t NativeServiceFunctions::GetTile(void*, void* parameter)
{
    const auto* query = static_cast<const TileQuery*>(parameter);
    Packet packet("TILE");
    packet.SetHeaderInt("x", query->x);
    packet.SetHeaderInt("y", query->y);
    packet.SetHeaderInt("z", query->zoom);
    Session::Instance().Requests().Send(std::make_shared<CallbackRequest>(packet, query->callback, query->userData));
    return 1;
}

intptr_t NativeServiceFunctions::RequestProfile(void*, void* parameter)
{
    if (!Online())
        return 0;
    DataMapHandle query = QV_CreateDataMap();
    QV_SetDataMapString(query, "Sub-Id", std::to_string(*static_cast<const uint64_t*>(parameter)).c_str());
    std::string body(static_cast<size_t>(QV_EncodeDataMap(query, nullptr)), '\0');
    QV_EncodeDataMap(query, body.data());
    QV_ReleaseDataMap(query);
    Packet packet("SUB PROFILE QUERY");
    packet.SetBody(std::move(body));
    Session::Instance().SendWithNewMesgId(packet);
    return 1;
}

intptr_t NativeServiceFunctions::SetIdentity(void*, void* parameter)
{
    const auto* identity = static_cast<const IdentityRecord*>(parameter);
    Session& session = Session::Instance();
    if (identity->nickname || identity->statusMessage) {
        // Kept as outlines whether online or not: the session sends them at every sign-in.
        ExtendedServiceData outlines {};
        outlines.nicknameOutline = identity->nickname;
        outlines.statusOutline = identity->statusMessage;
        QV_SetExtendedServiceData(session.PrimaryService(), &outlines);
    }
    if (!Online()) {
        if ((identity->nickname || identity->statusMessage) && g_functions) {
            if (!g_functions->m_pendingIdentity)
                g_functions->m_pendingIdentity.emplace();
            PendingIdentity& pending = *g_functions->m_pendingIdentity;
            if (identity->nickname) {
                pending.nicknameGiven = true;
                pending.nickname = identity->nickname;
            }
            if (identity->statusMessage) {
                pending.statusGiven = true;
                pending.statusMessage = identity->statusMessage;
            }
        }
        return 0;
    }

    Packet packet("CONTACT DETAIL");
    int32_t unset = 0;
    std::string nickname;
    std::string status;
    if (identity->nickname) {
        nickname = identity->nickname[0] ? Expanded(identity->nickname) : std::string();
        if (Blank(nickname))
            unset |= 1;
        else
            packet.SetHeader("Nickname", nickname);
    }
    if (identity->statusMessage) {
        status = identity->statusMessage[0] ? Expanded(identity->statusMessage) : std::string();
        if (Blank(status))
            unset |= 2;
        else
            packet.SetHeader("Status", status);
    }
    if (unset)
        packet.SetHeaderInt("Unset", unset);
    session.SendWithNewMesgId(packet);

    // Only the texts given change: a text left out keeps its value here as on the server.
    ServiceData service {};
    service.size = sizeof service;
    ContactData contact {};
    contact.size = sizeof contact;
    if (identity->nickname) {
        service.mask |= kServiceMaskNickname;
        service.nickname = nickname.c_str();
        contact.mask |= kContactMaskNickname;
        contact.nickname = nickname.c_str();
    }
    if (identity->statusMessage) {
        service.mask |= kServiceMaskStatusMessage;
        service.statusMessage = status.c_str();
        contact.mask |= kContactMaskStatusMessage;
        contact.statusMessage = status.c_str();
    }
    QV_SetServiceData(session.PrimaryService(), &service);
    if (ContactHandle me = MyContact()) {
        QV_SetContactData(me, &contact, 0);
        QV_ReleaseContact(me);
    }
    return 1;
}

intptr_t NativeServiceFunctions::SetAvatar(void*, void* parameter)
{
    if (!Online())
        return 0;
    const auto* record = static_cast<const PacketBytes*>(parameter);
    Packet packet("ICON");
    packet.SetBody(std::string(static_cast<const char*>(record->bytes), record->length));
    packet.SetSplittable(true);
    Session::Instance().SendWithNewMesgId(packet);
    return 1;
}

intptr_t NativeServiceFunctions::SetPresenceStatus(void*, void* parameter)
{
    int32_t presence = *static_cast<const int32_t*>(parameter);
    Session& session = Session::Instance();
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskAutoConnect | kServiceMaskStatusText | kServiceMaskStatusCode;
    record.autoConnect = presence;
    record.statusText = "";
    record.statusCode = 0;
    int32_t state = Session::CurrentState();
    if (presence != 0 && state != Session::Offline) {
        // Still signing in: the presence chosen for this sign-in stands.
        if (state != Session::Online)
            return 0;
        QV_SetServiceData(session.PrimaryService(), &record);
        if (ContactHandle me = MyContact()) {
            ContactData contact {};
            contact.size = sizeof contact;
            contact.mask = kContactMaskOnlineStatus;
            contact.onlineStatus = presence;
            QV_SetContactData(me, &contact, 0);
            QV_ReleaseContact(me);
        }
        ServiceData detail {};
        detail.size = sizeof detail;
        detail.mask = kServiceMaskState;
        detail.state = presence;
        session.SendContactDetail(detail);
        return 1;
    }
    if (presence != 0) {
        ServiceData current {};
        current.size = sizeof current;
        QV_GetServiceData(session.PrimaryService(), &current);
        if (!current.userName || !current.userName[0])
            return 0;
        ServiceData connect {};
        connect.size = sizeof connect;
        connect.mask = kServiceMaskAutoConnect;
        connect.autoConnect = presence;
        QV_SetServiceData(session.PrimaryService(), &connect);
        session.Connect();
        return 1;
    }
    QV_SetServiceData(session.PrimaryService(), &record);
    session.SendBye();
    session.WakeupTimer::Stop();
    session.Close();
    return 1;
}

intptr_t NativeServiceFunctions::GetMyHandle(void*, void*)
{
    return reinterpret_cast<intptr_t>(MyContact());
}

intptr_t NativeServiceFunctions::GetContactHandle(void*, void* parameter)
{
    auto* query = static_cast<ContactHandleQuery*>(parameter);
    Session& session = Session::Instance();
    if (ContactHandle known = session.FindContact(query->id))
        query->contact = known;
    else if (query->create)
        query->contact = session.ContactForId(query->id);
    return 1;
}

intptr_t NativeServiceFunctions::GetBlockedContacts(void*, void* parameter)
{
    auto* list = static_cast<BlockedList*>(parameter);
    const std::set<uint64_t>& blocked = Session::Instance().BlockedIds();
    if (!list->ids || list->count != blocked.size()) {
        list->count = static_cast<uint32_t>(blocked.size());
        return 1;
    }
    uint64_t* out = list->ids;
    for (uint64_t id : blocked)
        *out++ = id;
    return 1;
}
