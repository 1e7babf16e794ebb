#include "NativeServiceFunctions.h"

#include "AvatarRequest.h"
#include "ContactGroupRequests.h"
#include "HistoryRequest.h"
#include "Session.h"

#include <api/Api.h>
#include <api/IdentityTexts.h>

#include <cstring>
#include <memory>

namespace {

bool Blank(const std::string& text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}

OwnedContact MyContact(Session& session)
{
    return session.SubId() != 0 ? session.Contacts().ForId(session.SubId()) : OwnedContact();
}

// What a request made without a session gets: its callback hears "not online" at once.
intptr_t CallBackNotOnline(RequestCallback callback, void* userData)
{
    if (callback) {
        RequestResult result { kRequestNotConnected, nullptr };
        callback(userData, &result);
    }
    return 1;
}

}

std::string ExpandAutoText(const char* text)
{
    AutoTextParse parse { text, {} };
    QV_EventRaise(kEventAutoTextParse, &parse);
    parse.result[sizeof parse.result - 1] = '\0';
    return parse.result[0] ? std::string(parse.result) : std::string(text);
}

template <NativeServiceFunctions::Method method>
void NativeServiceFunctions::Add(const std::string& name)
{
    QV_RegisterFunction(name.c_str(), &Call<method>, this);
    m_names.push_back(name);
}

NativeServiceFunctions::NativeServiceFunctions()
{
    Add<&NativeServiceFunctions::RequestServerTimeDelta>(kFunctionRequestServerTimeDelta);
    Add<&NativeServiceFunctions::ServiceHandleToBridgeId>(kFunctionServiceHandleToBridgeId);
    Add<&NativeServiceFunctions::RequestMessageHistory>(kFunctionRequestMessageHistory);
    Add<&NativeServiceFunctions::SendPacket>(kFunctionSendPacket);
    Add<&NativeServiceFunctions::GetAvatar>(kFunctionGetAvatar);
    Add<&NativeServiceFunctions::GetTile>(kFunctionGetTile);
    const OwnedService service(QV_GetPrimaryService());
    Add<&NativeServiceFunctions::RequestProfile>(ServiceFunctionName(kServiceRequestProfile, service.Get()));
    Add<&NativeServiceFunctions::SetIdentity>(ServiceFunctionName(kServiceSetIdentity, service.Get()));
    Add<&NativeServiceFunctions::SetAvatar>(ServiceFunctionName(kServiceSetAvatar, service.Get()));
    Add<&NativeServiceFunctions::SetPresenceStatus>(ServiceFunctionName(kServiceSetPresenceStatus, service.Get()));
    Add<&NativeServiceFunctions::GetMyHandle>(ServiceFunctionName(kServiceGetMyHandle, service.Get()));
    Add<&NativeServiceFunctions::GetContactHandle>(ServiceFunctionName(kServiceGetContactHandle, service.Get()));
    Add<&NativeServiceFunctions::GetBlockedContacts>(ServiceFunctionName(kServiceGetBlockedContacts, service.Get()));
    Add<&NativeServiceFunctions::SetIgnore>(ServiceFunctionName(kServiceSetIgnore, service.Get()));
    Add<&NativeServiceFunctions::AcceptContact>(ServiceFunctionName(kServiceAcceptContact, service.Get()));
    Add<&NativeServiceFunctions::DeleteContact>(ServiceFunctionName(kServiceDeleteContact, service.Get()));
    Add<&NativeServiceFunctions::AdminContact>(ServiceFunctionName(kServiceAdminContact, service.Get()));
    Add<&NativeServiceFunctions::AddContact>(ServiceFunctionName(kServiceAddContact, service.Get()));
    Add<&NativeServiceFunctions::GroupSubscribe>(ServiceFunctionName(kServiceGroupSubscribe, service.Get()));
    Add<&NativeServiceFunctions::LeaveGroup>(ServiceFunctionName(kServiceLeaveGroup, service.Get()));
    Add<&NativeServiceFunctions::CreateGroup>(ServiceFunctionName(kServiceCreateGroup, service.Get()));
    Add<&NativeServiceFunctions::ServiceTypeRegister>(ServiceFunctionName(kServiceTypeRegister, service.Get()));
    m_stateWatch = QV_VariantSubscribe(&OnStateChanged, kVariantConnectionState, this);
}

NativeServiceFunctions::~NativeServiceFunctions()
{
    QV_VariantUnsubscribe(m_stateWatch);
    for (const std::string& name : m_names)
        QV_UnregisterFunction(name.c_str());
}

bool NativeServiceFunctions::Online() const
{
    return m_session && Session::CurrentState() == Session::Online;
}

intptr_t NativeServiceFunctions::OnStateChanged(void* context, void*)
{
    auto* self = static_cast<NativeServiceFunctions*>(context);
    if (!self->m_pendingIdentity || !self->Online())
        return 0;
    PendingIdentity pending = std::move(*self->m_pendingIdentity);
    self->m_pendingIdentity.reset();
    // Put back over the outlines the sign-in's profile brought; the session, which announces the
    // state before it reads the outlines, then sends them: once.
    // An outline not chosen keeps what the profile brought, read first.
    const OwnedService primary(QV_GetPrimaryService());
    ExtendedServiceData outlines {};
    outlines.size = sizeof outlines;
    QV_GetExtendedServiceData(primary.Get(), &outlines);
    outlines.nicknameOutline = pending.nicknameGiven ? pending.nickname.c_str() : nullptr;
    outlines.statusOutline = pending.statusGiven ? pending.statusMessage.c_str() : nullptr;
    QV_SetExtendedServiceData(primary.Get(), &outlines);
    return 0;
}

intptr_t NativeServiceFunctions::RequestServerTimeDelta(void* parameter)
{
    auto* seconds = static_cast<int32_t*>(parameter);
    if (!seconds)
        return 0;
    *seconds = m_session ? m_session->ServerTimeDelta().seconds : 0;
    return m_session ? 1 : 0;
}

intptr_t NativeServiceFunctions::ServiceHandleToBridgeId(void* parameter)
{
    auto* record = static_cast<BridgeIdRecord*>(parameter);
    if (!record)
        return 0;
    BridgeDirectory* bridges = m_session ? m_session->Bridges() : nullptr;
    record->bridgeId = bridges ? static_cast<int64_t>(bridges->BridgeIdForService(record->service)) : 0;
    return m_session ? 1 : 0;
}

intptr_t NativeServiceFunctions::RequestMessageHistory(void* parameter)
{
    const auto* query = static_cast<const HistoryQuery*>(parameter);
    if (!query || !query->target)
        return 0;
    if (!m_session)
        return CallBackNotOnline(query->callback, query->userData);
    Packet packet("MESG HIST");
    std::string time = std::to_string(query->seconds) + "." + std::to_string(query->microseconds);
    if (query->isGroup) {
        packet.SetHeader("From-Group", time);
        packet.SetHeader("Source-Id", std::to_string(QV_GetGroupID(query->target)));
    } else {
        packet.SetHeader("From-Private", time);
        packet.SetHeader("Source-Id", std::to_string(QV_GetContactID(query->target)));
        ContactData contact = ContactDataOf(query->target);
        BridgeDirectory* bridges = m_session->Bridges();
        if (uint64_t bridgeId = bridges ? bridges->BridgeIdForService(contact.service) : 0) {
            packet.SetHeaderUInt64("Bridge-Id", bridgeId);
            if (contact.userName && contact.userName[0])
                packet.SetHeader("Username", contact.userName);
        }
    }
    packet.SetHeaderInt("Count", query->count);
    m_session->Requests().Send(
        std::make_shared<HistoryRequest>(packet, query->callback, query->userData, m_session->History()));
    return 1;
}

intptr_t NativeServiceFunctions::SendPacket(void* parameter)
{
    const auto* record = static_cast<const PacketBytes*>(parameter);
    if (!m_session || !record || !record->bytes)
        return 0;
    return m_session->SendRaw(std::string(static_cast<const char*>(record->bytes), record->length)) ? 1 : 0;
}

intptr_t NativeServiceFunctions::GetAvatar(void* parameter)
{
    const auto* query = static_cast<const AvatarRequestRecord*>(parameter);
    if (!m_session || !query)
        return 0;
    if (QV_GetSettingLong(kSettingShowAvatars, 1) != 0)
        RequestAvatar(*m_session, query->id, std::to_string(query->iconId), query->isGroup != 0, query->size);
    return 1;
}

intptr_t NativeServiceFunctions::GetTile(void* parameter)
{
    const auto* query = static_cast<const TileQuery*>(parameter);
    if (!query)
        return 0;
    if (!m_session)
        return CallBackNotOnline(query->callback, query->userData);
    Packet packet("TILE");
    packet.SetHeaderInt("x", query->x);
    packet.SetHeaderInt("y", query->y);
    packet.SetHeaderInt("z", query->zoom);
    m_session->Requests().Send(std::make_shared<CallbackRequest>(packet, query->callback, query->userData));
    return 1;
}

intptr_t NativeServiceFunctions::RequestProfile(void* parameter)
{
    const auto* id = static_cast<const uint64_t*>(parameter);
    if (!id || !Online())
        return 0;
    const OwnedDataMap query = OwnedDataMap::New();
    QV_SetDataMapString(query.Get(), "Sub-Id", std::to_string(*id).c_str());
    std::string body(static_cast<size_t>(QV_EncodeDataMap(query.Get(), nullptr)), '\0');
    QV_EncodeDataMap(query.Get(), body.data());
    Packet packet("SUB PROFILE QUERY");
    packet.SetBody(std::move(body));
    m_session->SendWithNewMesgId(packet);
    return 1;
}

intptr_t NativeServiceFunctions::SetIdentity(void* parameter)
{
    if (!parameter)
        return 0;
    // Copied first: the record may point into the outlines that storing them replaces.
    const IdentityTexts given(*static_cast<const IdentityRecord*>(parameter));
    const IdentityRecord identity = given.Record();
    if (!given.Empty()) {
        // Kept as outlines whether online or not: the session sends them at every sign-in.
        ExtendedServiceData outlines {};
        outlines.nicknameOutline = identity.nickname;
        outlines.statusOutline = identity.statusMessage;
        QV_SetExtendedServiceData(OwnedService(QV_GetPrimaryService()).Get(), &outlines);
    }
    if (!Online()) {
        if (identity.nickname || identity.statusMessage) {
            if (!m_pendingIdentity)
                m_pendingIdentity.emplace();
            if (identity.nickname) {
                m_pendingIdentity->nicknameGiven = true;
                m_pendingIdentity->nickname = identity.nickname;
            }
            if (identity.statusMessage) {
                m_pendingIdentity->statusGiven = true;
                m_pendingIdentity->statusMessage = identity.statusMessage;
            }
        }
        return 0;
    }

    Packet packet("CONTACT DETAIL");
    int32_t unset = 0;
    std::string nickname;
    std::string status;
    if (identity.nickname) {
        nickname = identity.nickname[0] ? ExpandAutoText(identity.nickname) : std::string();
        if (Blank(nickname))
            unset |= 1;
        else
            packet.SetHeader("Nickname", nickname);
    }
    if (identity.statusMessage) {
        status = identity.statusMessage[0] ? ExpandAutoText(identity.statusMessage) : std::string();
        if (Blank(status))
            unset |= 2;
        else
            packet.SetHeader("Status", status);
    }
    if (unset)
        packet.SetHeaderInt("Unset", unset);
    m_session->SendWithNewMesgId(packet);

    // Only the texts given change: a text left out keeps its value here as on the server.
    ServiceData service {};
    service.size = sizeof service;
    ContactData contact {};
    contact.size = sizeof contact;
    if (identity.nickname) {
        service.mask |= kServiceMaskNickname;
        service.nickname = nickname.c_str();
        contact.mask |= kContactMaskNickname;
        contact.nickname = nickname.c_str();
    }
    if (identity.statusMessage) {
        service.mask |= kServiceMaskStatusMessage;
        service.statusMessage = status.c_str();
        contact.mask |= kContactMaskStatusMessage;
        contact.statusMessage = status.c_str();
    }
    QV_SetServiceData(m_session->PrimaryService(), &service);
    if (OwnedContact me = MyContact(*m_session))
        QV_SetContactData(me.Get(), &contact, 0);
    return 1;
}

intptr_t NativeServiceFunctions::SetAvatar(void* parameter)
{
    const auto* record = static_cast<const PacketBytes*>(parameter);
    if (!record || (!record->bytes && record->length) || !Online())
        return 0;
    Packet packet("ICON");
    packet.SetBody(std::string(static_cast<const char*>(record->bytes), record->length));
    packet.SetSplittable(true);
    m_session->SendWithNewMesgId(packet);
    return 1;
}

intptr_t NativeServiceFunctions::SetPresenceStatus(void* parameter)
{
    const auto* requested = static_cast<const int32_t*>(parameter);
    if (!requested || !m_session)
        return 0;
    const int32_t presence = *requested;
    Session& session = *m_session;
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
        if (OwnedContact me = MyContact(session)) {
            ContactData contact {};
            contact.size = sizeof contact;
            contact.mask = kContactMaskOnlineStatus;
            contact.onlineStatus = presence;
            QV_SetContactData(me.Get(), &contact, 0);
        }
        ServiceData detail {};
        detail.size = sizeof detail;
        detail.mask = kServiceMaskState;
        detail.state = presence;
        session.SendContactDetail(detail);
        return 1;
    }
    if (presence != 0) {
        ServiceData current = ServiceDataOf(session.PrimaryService());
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

intptr_t NativeServiceFunctions::GetMyHandle(void*)
{
    return m_session ? reinterpret_cast<intptr_t>(MyContact(*m_session).Release()) : 0;
}

intptr_t NativeServiceFunctions::GetContactHandle(void* parameter)
{
    auto* query = static_cast<ContactHandleQuery*>(parameter);
    if (!query || !m_session)
        return 0;
    if (OwnedContact known = m_session->Contacts().Find(query->id))
        query->contact = known.Release();
    else if (query->create)
        query->contact = m_session->Contacts().ForId(query->id).Release();
    return 1;
}

intptr_t NativeServiceFunctions::GetBlockedContacts(void* parameter)
{
    auto* list = static_cast<BlockedList*>(parameter);
    if (!list)
        return 0;
    if (!m_session) {
        list->count = 0;
        return 0;
    }
    const std::set<uint64_t>& blocked = m_session->Blocked().Ids();
    if (!list->ids || list->count != blocked.size()) {
        list->count = static_cast<uint32_t>(blocked.size());
        return 1;
    }
    uint64_t* out = list->ids;
    for (uint64_t id : blocked)
        *out++ = id;
    return 1;
}

intptr_t NativeServiceFunctions::SetIgnore(void* parameter)
{
    const auto* record = static_cast<const BlockRecord*>(parameter);
    if (!record || !Online())
        return 0;
    Packet packet("IGNORE");
    packet.SetHeaderUInt64("Target-Id", record->contactId);
    if (record->remove)
        packet.SetHeader("Remove", "T");
    if (record->kinds & 1)
        packet.SetHeader("Private", "T");
    if (record->kinds & 2)
        packet.SetHeader("Group", "T");
    m_session->Requests().Send(
        std::make_shared<BlockRequest>(packet, *m_session, record->contactId, record->kinds, !record->remove));
    return 1;
}

intptr_t NativeServiceFunctions::AcceptContact(void* parameter)
{
    const auto* record = static_cast<const ContactAnswerRecord*>(parameter);
    if (!record || !m_session)
        return 0;
    Packet packet("CONTACT ADD RESP");
    packet.SetHeaderUInt64("Source-Id", record->contactId);
    if (record->accepted)
        packet.SetHeaderInt("Accepted", 1);
    m_session->Requests().Send(std::make_shared<ContactAddResponseRequest>(packet, *m_session));
    return 1;
}

intptr_t NativeServiceFunctions::DeleteContact(void* parameter)
{
    const auto* contact = static_cast<const ContactHandle*>(parameter);
    if (!contact || !*contact || !m_session)
        return 0;
    Packet packet("CONTACT UPDATE");
    packet.SetHeaderUInt64("Contact-Id", static_cast<uint64_t>(QV_GetContactID(*contact)));
    packet.SetHeaderInt("Remove", 1);
    m_session->Requests().Send(
        std::make_shared<RemoveContactRequest>(packet, OwnedContact(QV_DuplicateContactHandle(*contact))));
    return 1;
}

intptr_t NativeServiceFunctions::AdminContact(void* parameter)
{
    const auto* record = static_cast<const AdminRecord*>(parameter);
    if (!record || !record->member || !record->group || !m_session)
        return 0;
    // No request: the server tells the group of the change with its own "GROUP ADMIN".
    Packet packet("GROUP ADMIN");
    packet.SetHeaderUInt64("Group-Id", static_cast<uint64_t>(QV_GetGroupID(record->group)));
    packet.SetHeaderUInt64("Target-Id", static_cast<uint64_t>(QV_GetContactID(record->member)));
    packet.SetHeaderInt("Action", record->action);
    m_session->SendWithNewMesgId(packet);
    return 1;
}

intptr_t NativeServiceFunctions::AddContact(void* parameter)
{
    const auto* record = static_cast<const TextRequestRecord*>(parameter);
    if (!record)
        return 0;
    if (!m_session)
        return CallBackNotOnline(record->callback, record->userData);
    Packet packet("CONTACT ADD");
    const std::string who = record->first ? record->first : "";
    // Digits alone are an id; anything else a user name to search for.
    if (!who.empty() && who.find_first_not_of("0123456789") == std::string::npos)
        packet.SetHeader("Target-Id", who);
    else
        packet.SetHeader("Name", who);
    packet.SetBody(record->second ? record->second : "");
    m_session->Requests().Send(std::make_shared<CallbackRequest>(packet, record->callback, record->userData));
    return 1;
}

intptr_t NativeServiceFunctions::GroupSubscribe(void* parameter)
{
    const auto* record = static_cast<const TextRequestRecord*>(parameter);
    if (!record)
        return 0;
    if (!m_session)
        return CallBackNotOnline(record->callback, record->userData);
    Packet packet("GROUP SUBSCRIBE");
    packet.SetHeader("Name", record->first ? record->first : "");
    if (record->second)
        packet.SetBody(record->second);
    m_session->Requests().Send(std::make_shared<CallbackRequest>(packet, record->callback, record->userData));
    return 1;
}

intptr_t NativeServiceFunctions::LeaveGroup(void* parameter)
{
    auto group = static_cast<GroupHandle>(parameter);
    if (!group || !m_session)
        return 0;
    Packet packet("GROUP UNSUB");
    packet.SetHeaderInt("Mesg-Id", QV_GetLUID());
    packet.SetHeaderUInt64("Group-Id", static_cast<uint64_t>(QV_GetGroupID(group)));
    // Under way until the answer; offline, the answer (100) comes before this returns and puts
    // the state back, so it is set first.
    GroupData record {};
    record.size = sizeof record;
    record.mask = kGroupMaskState;
    record.state = 1;
    QV_SetGroupData(group, &record);
    m_session->Requests().Send(std::make_shared<LeaveGroupRequest>(packet, OwnedGroup(QV_DuplicateGroupHandle(group))));
    return 1;
}

intptr_t NativeServiceFunctions::CreateGroup(void* parameter)
{
    const auto* record = static_cast<const TextRequestRecord*>(parameter);
    if (!record)
        return 0;
    if (!m_session)
        return CallBackNotOnline(record->callback, record->userData);
    Packet packet("GROUP CREATE");
    packet.SetHeaderInt("Mesg-Id", QV_GetLUID());
    packet.SetHeader("Name", record->first ? record->first : "");
    packet.SetHeader("Desc", record->second ? record->second : QV_GetPhrase("chat group"));
    packet.SetHeaderInt("Content-Length", 0);
    m_session->Requests().Send(std::make_shared<CallbackRequest>(packet, record->callback, record->userData));
    return 1;
}

intptr_t NativeServiceFunctions::ServiceTypeRegister(void* parameter)
{
    const auto* record = static_cast<const RegistrationRecord*>(parameter);
    if (!record || !m_session || Session::CurrentState() != Session::Offline)
        return 0;
    ServiceData service {};
    service.size = sizeof service;
    service.mask = kServiceMaskAutoConnect | kServiceMaskStatusText | kServiceMaskStatusCode;
    service.autoConnect = 1;
    service.statusText = "";
    QV_SetServiceData(m_session->PrimaryService(), &service);
    m_session->SignUp().SetCallback(record->procedure, record->context);
    m_session->SetSignUpMode(true);
    m_session->Connect();
    return 1;
}
