#include "Bridge.h"

#include "BridgeManager.h"
#include "BridgeServiceFunctions.h"
#include "SessionCommands.h"

#include <api/Connection.h>
#include <api/IdentityTexts.h>
#include <net/Packet.h>

Bridge::Bridge(BridgeManager& manager, const Account& account)
    : m_manager(manager)
    , m_id(account.id)
    , m_type(account.type)
{
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskType | kServiceMaskUserName | kServiceMaskNickname | kServiceMaskState
        | kServiceMaskAutoConnect | kServiceMaskIcon | kServiceMaskStatusMessage | kServiceMaskNotify | kServiceMaskData;
    record.type = account.serviceType;
    record.userName = account.userName.c_str();
    record.nickname = account.nickname.c_str();
    record.statusMessage = account.statusMessage.c_str();
    record.state = 0;
    record.autoConnect = 0;
    record.notify = account.notify ? 1 : 0;
    record.data = account.data;
    if (account.serviceType) {
        ServiceTypeData type = ServiceTypeDataOf(account.serviceType);
        record.iconModule = type.secondIconModule;
        record.iconResource = MAKEINTRESOURCEW(type.secondIconResource);
    }
    m_service.Reset(QV_CreateService(&record));
    m_functions = std::make_unique<BridgeServiceFunctions>(*this);
    m_requests.SetService(m_service.Get());
    m_live = true;
    RaiseServicesChanged();
}

Bridge::~Bridge()
{
    m_functions.reset();
    // First: the requests hold the network's contacts.
    m_requests.Clear();
    m_requests.SetService(nullptr);
    if (m_live) {
        RaiseServicesChanged();
        m_live = false;
    }
    ReleaseContacts();
    ReleaseGroups();
}

ServiceData Bridge::ReadService() const
{
    return ServiceDataOf(m_service.Get());
}

void Bridge::RaiseServicesChanged()
{
    QV_EventRaise(kEventServicesChanged, m_service.Get());
}

void Bridge::SetDropped(bool dropped)
{
    if (!dropped) {
        if (ReadService().state != kServiceStateDropped)
            return;
        SetState(0);
        m_requests.SetService(m_service.Get());
        m_live = true;
        RaiseServicesChanged();
        return;
    }
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskState | kServiceMaskStatusCode | kServiceMaskStatusText | kServiceMaskAutoConnect;
    record.state = kServiceStateDropped;
    record.statusText = "";
    QV_SetServiceData(m_service.Get(), &record);
    if (m_live) {
        RaiseServicesChanged();
        m_live = false;
    }
    // Emptied first, and holding no service: a dropped bridge nobody else holds is purged.
    m_requests.Clear();
    m_requests.SetService(nullptr);
    ReleaseGroups();
    ReleaseContacts();
}

void Bridge::SetState(int32_t state)
{
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskState;
    record.state = state;
    QV_SetServiceData(m_service.Get(), &record);
}

void Bridge::SetAutoConnect(int32_t presence)
{
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskAutoConnect | kServiceMaskStatusCode | kServiceMaskStatusText;
    record.autoConnect = presence;
    record.statusText = "";
    QV_SetServiceData(m_service.Get(), &record);
}

void Bridge::SetPresence(uint32_t flags)
{
    const ServiceData record = ReadService();
    if (!(flags & kDoNotStore))
        QV_SetLastKnownBridgeState(static_cast<int64_t>(m_id), static_cast<int32_t>(flags));
    const int32_t presence = static_cast<int32_t>(flags & 0xFFFF);
    if (record.state == 0 || presence == 0)
        m_manager.SendBridgeOnOff(m_id, presence);
    else
        m_manager.SendBridgePresence(m_id, presence);
}

void Bridge::OnBridgeOn()
{
    SetState(1);
    ServiceData cleared {};
    cleared.size = sizeof cleared;
    cleared.mask = kServiceMaskStatusMessage;
    cleared.statusMessage = "";
    QV_SetServiceData(m_service.Get(), &cleared);
    const ServiceData record = ReadService();
    bool resend = !record.type;
    if (record.type) {
        ServiceTypeData type = ServiceTypeDataOf(record.type);
        resend = (type.capabilities & kCapabilityResendIdentity) != 0;
    }
    if (resend) {
        const IdentityTexts outlines = IdentityTexts::OutlinesOf(m_service.Get());
        IdentityRecord identity = outlines.Record();
        QV_CallFunction(ServiceFunctionName(kServiceSetIdentity, m_service.Get()).c_str(), &identity);
    }
    m_requests.Clear();
    ReleaseContacts();
}

void Bridge::OnBridgeOff(const std::string& reason)
{
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskState | kServiceMaskAutoConnect | kServiceMaskStatusText | kServiceMaskStatusCode;
    record.state = 0;
    record.autoConnect = 0;
    record.statusText = reason.c_str();
    record.statusCode = ClassifyBridgeReason(reason);
    QV_SetServiceData(m_service.Get(), &record);
    m_requests.Clear();
    ReleaseContacts();
}

void Bridge::OnContactAdd(const Packet& packet)
{
    const uint64_t requestId = packet.GetHeaderUInt64("Request-Id");
    const uint64_t contactId = packet.GetHeaderUInt64("Contact-Id");
    const std::string name = packet.GetHeader("Name");
    const std::string nickname = packet.GetHeader("Nickname");
    ContactData record {};
    record.size = sizeof record;
    record.mask = kContactMaskService;
    record.service = m_service.Get();
    if (!name.empty()) {
        record.mask |= kContactMaskUserName;
        record.userName = name.c_str();
    }
    if (!nickname.empty()) {
        record.mask |= kContactMaskNickname;
        record.nickname = nickname.c_str();
    }
    OwnedContact contact;
    if (contactId == 0)
        contact.Reset(QV_CreateContact(&record));
    else {
        contact = ContactById(contactId);
        QV_SetContactData(contact.Get(), &record, 0);
    }
    m_requests.Add(requestId, packet.Body(), contact.Get());
}

void Bridge::OnChatContact(const Packet& packet)
{
    const uint64_t chatId = packet.GetHeaderUInt64("Chat-Id");
    const uint64_t contactId = packet.GetHeaderUInt64("Contact-Id");
    const std::string& body = packet.Body();
    const bool joined = !body.empty() && body.back() != 0;
    GroupHandle group = GroupById(chatId);
    if (!group) {
        std::string code;
        const ServiceData service = ReadService();
        if (service.type) {
            ServiceTypeData type = ServiceTypeDataOf(service.type);
            code = type.code ? type.code : "";
        }
        const std::string name = code + " Group Chat";
        GroupData record {};
        record.size = sizeof record;
        record.mask = kGroupMaskName | kGroupMaskService | kGroupMaskId;
        record.name = name.c_str();
        record.service = m_service.Get();
        record.id = static_cast<int64_t>(chatId);
        OwnedGroup created(QV_CreateGroup(&record));
        group = created.Get();
        m_groups[chatId] = std::move(created);
        QV_EventRaise(kEventGroupsChanged, group);
    }
    OwnedContact contact = ContactById(contactId);
    if (joined)
        QV_AddGroupMember(group, contact.Get());
    else
        QV_RemoveGroupMember(group, contact.Get());
}

OwnedContact Bridge::ContactById(uint64_t id)
{
    // One walk of the map for the look-up and the insertion: a list of thousands comes this way.
    auto it = m_contactsById.lower_bound(id);
    if (it != m_contactsById.end() && it->first == id)
        return OwnedContact(QV_DuplicateContactHandle(it->second.Get()));
    ContactData record {};
    record.size = sizeof record;
    record.mask = kContactMaskId | kContactMaskService;
    record.id = static_cast<int64_t>(id);
    record.service = m_service.Get();
    OwnedContact created(QV_CreateContact(&record));
    m_contactsById.emplace_hint(it, id, OwnedContact(QV_DuplicateContactHandle(created.Get())));
    return created;
}

OwnedContact Bridge::GetContact(const std::string& userName, uint64_t id)
{
    if (userName.empty())
        return ContactById(id);
    auto named = m_contactsByName.lower_bound(userName);
    if (named != m_contactsByName.end() && named->first == userName) {
        ContactHandle contact = named->second.Get();
        const uint64_t current = static_cast<uint64_t>(QV_GetContactID(contact));
        if (id != 0 && id != current) {
            m_contactsById.erase(current);
            auto other = m_contactsById.find(id);
            if (other != m_contactsById.end()) {
                // Another contact held the id: the network gave it to this one.
                OwnedGroup everyone(QV_GetGroup(0, 1));
                QV_RemoveGroupMember(everyone.Get(), other->second.Get());
                ContactData cleared {};
                cleared.size = sizeof cleared;
                cleared.mask = kContactMaskId;
                QV_SetContactData(other->second.Get(), &cleared, 1);
                m_contactsById.erase(other);
            }
            ContactData moved {};
            moved.size = sizeof moved;
            moved.mask = kContactMaskId;
            moved.id = static_cast<int64_t>(id);
            QV_SetContactData(contact, &moved, 1);
            m_contactsById[id].Reset(QV_DuplicateContactHandle(contact));
        }
        return OwnedContact(QV_DuplicateContactHandle(contact));
    }
    ContactData record {};
    record.size = sizeof record;
    record.mask = kContactMaskId | kContactMaskService | kContactMaskUserName;
    record.id = static_cast<int64_t>(id);
    record.service = m_service.Get();
    record.userName = userName.c_str();
    OwnedContact contact;
    if (id == 0)
        contact.Reset(QV_CreateContact(&record));
    else {
        contact = ContactById(id);
        QV_SetContactData(contact.Get(), &record, 1);
    }
    // ContactById above left the name map alone, so the position found first still holds.
    m_contactsByName.emplace_hint(named, userName, OwnedContact(QV_DuplicateContactHandle(contact.Get())));
    ContactData stored = ContactDataOf(contact.Get());
    if (stored.key && stored.key[0])
        m_contactsByKey[stored.key].Reset(QV_DuplicateContactHandle(contact.Get()));
    return contact;
}

OwnedContact Bridge::ContactByKey(const std::string& key)
{
    auto it = m_contactsByKey.find(key);
    return it == m_contactsByKey.end() ? OwnedContact() : OwnedContact(QV_DuplicateContactHandle(it->second.Get()));
}

GroupHandle Bridge::GroupById(uint64_t chatId) const
{
    auto it = m_groups.find(chatId);
    return it == m_groups.end() ? nullptr : it->second.Get();
}

void Bridge::ReleaseContacts()
{
    QV_PruneContacts(1, m_service.Get(), 0, 0);
    for (auto& [id, contact] : m_contactsById) {
        ContactData cleared {};
        cleared.size = sizeof cleared;
        cleared.mask = kContactMaskId;
        QV_SetContactData(contact.Get(), &cleared, 1);
    }
    m_contactsById.clear();
    auto setOffline = [](ContactHandle contact) {
        ContactData offline {};
        offline.size = sizeof offline;
        offline.mask = kContactMaskOnlineStatus;
        offline.onlineStatus = 100;
        QV_SetContactData(contact, &offline, 1);
    };
    for (auto it = m_contactsByName.begin(); it != m_contactsByName.end();) {
        ContactData record = ContactDataOf(it->second.Get());
        const std::string key = record.key ? record.key : "";
        auto keyed = m_contactsByKey.find(key);
        const bool hasKey = keyed != m_contactsByKey.end() && keyed->second.Get() == it->second.Get();
        if (QV_GetHandleReferenceCount(it->second.Get()) == (hasKey ? 2 : 1)) {
            if (hasKey)
                m_contactsByKey.erase(keyed);
            it = m_contactsByName.erase(it);
        } else {
            setOffline(it->second.Get());
            ++it;
        }
    }
    for (auto it = m_contactsByKey.begin(); it != m_contactsByKey.end();) {
        if (QV_GetHandleReferenceCount(it->second.Get()) == 1)
            it = m_contactsByKey.erase(it);
        else {
            setOffline(it->second.Get());
            ++it;
        }
    }
}

void Bridge::ReleaseGroups()
{
    m_groups.clear();
}
