// The parts of the server's profile that several commands apply: contact entries, group entries,
// the bridgeable network types, custom nicknames and the groups' user flags.
#include "Session.h"

#include "BridgeServiceType.h"
#include "ContactEntryReader.h"
#include "ServiceTypeRegistry.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

namespace {

// The texts of a contact entry; the record points into them.
struct ContactEntryFields {
    std::string nickname;
    std::string userName;
    std::string statusMessage;
    std::string customNickname;
    bool hasNickname { false };
    bool hasUserName { false };
    bool hasStatus { false };
    bool onList { false };
    bool hasListState { false };
    int32_t listState { 0 };
};

bool Is(std::string_view key, std::string_view name)
{
    return key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0;
}

int32_t Decimal(std::string_view text)
{
    return static_cast<int32_t>(std::strtol(std::string(text).c_str(), nullptr, 10));
}

// The icon id kept in an avatar's side file ("version, zero, name, zero"); nothing when no avatar
// is stored.
bool StoredIconId(ServiceHandle service, const std::string& id, bool isGroup, std::string& version)
{
    ServiceData record = ServiceDataOf(service);
    const int32_t size = QV_GetAvatarData(record.key, id.c_str(), nullptr, 0, 1, isGroup ? 1 : 0);
    if (size <= 0)
        return false;
    std::string side(static_cast<size_t>(size), '\0');
    const int32_t read = QV_GetAvatarData(record.key, id.c_str(), reinterpret_cast<uint8_t*>(side.data()), size, 1,
                                          isGroup ? 1 : 0);
    side.resize(static_cast<size_t>(read > 0 ? read : 0));
    version = side.substr(0, side.find('\0'));
    return true;
}

// An encoded map of contacts whose keys are decimal ids (that fit 64 bits) in increasing order,
// as the server sends a roster, and that decodes whole: walked in place it gives the entries
// parsing gives, in the same order. Anything else (keys out of order, a key repeated to carry a
// long value on) is parsed instead.
bool IdsInOrder(std::string_view encoded)
{
    std::string_view previous;
    std::string_view key;
    std::string_view entry;
    size_t next = 0;
    for (size_t at = 0; at < encoded.size() && encoded[at] != '\0'; at = next) {
        if (!ContactEntryReader::EntryAt(encoded, at, key, entry, next))
            return false;
        if (key.size() > 19 || key.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        if (!previous.empty() && !(previous < key))
            return false;
        previous = key;
    }
    return true;
}

// A copy of a map's entries in a new map, so that setting it counts as a change of the record.
OwnedDataMap CopyOf(DataMapHandle map)
{
    OwnedDataMap copy = OwnedDataMap::New();
    if (const int32_t length = map ? QV_EncodeDataMap(map, nullptr) : 0; length > 0) {
        std::string bytes(static_cast<size_t>(length), '\0');
        QV_EncodeDataMap(map, bytes.data());
        QV_ParseDataMap(copy.Get(), bytes.data(), length);
    }
    return copy;
}

// The map a contact entry's user data goes into: the user's own profile for the own contact,
// else a copy of the contact's map.
OwnedDataMap UserDataFor(ContactHandle contact, bool own)
{
    if (own) {
        if (DataMapHandle profile = static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)))
            return OwnedDataMap(QV_DuplicateDataMapHandle(profile));
        return OwnedDataMap::New();
    }
    ContactData current = ContactDataOf(contact);
    return CopyOf(current.userData);
}

// The own contact's texts also name the user's own account.
void ApplyOwnIdentity(ServiceHandle service, const ContactEntryFields& fields)
{
    ServiceData record {};
    record.size = sizeof record;
    if (fields.hasStatus) {
        record.statusMessage = fields.statusMessage.c_str();
        record.mask |= kServiceMaskStatusMessage;
    }
    if (fields.hasNickname) {
        record.nickname = fields.nickname.c_str();
        record.mask |= kServiceMaskNickname;
    }
    if (fields.hasUserName) {
        record.userName = fields.userName.c_str();
        record.mask |= kServiceMaskUserName;
        if (!fields.hasNickname) {
            record.nickname = fields.userName.c_str();
            record.mask |= kServiceMaskNickname;
        }
    }
    if (record.mask)
        QV_SetServiceData(service, &record);
}

// Group 0 is the contact list; the member value carries the list state from bit 8 up.
void PutOnContactList(ContactHandle contact, bool partial, bool hasState, int32_t state)
{
    OwnedGroup list(QV_GetGroup(0, 1));
    int32_t value = hasState ? state : 0;
    if (!hasState && partial)
        QV_GetGroupMember(list.Get(), contact, &value);
    QV_SetGroupMember(list.Get(), contact, &value);
}

// Merges a "user_data" value into the map, or stores one at the dotted path after "user_data.".
void ApplyUserData(DataMapHandle map, const std::string& key, const std::string& value)
{
    if (key.size() == 9) {
        QV_ParseDataMap(map, value.data(), int32_t(value.size()));
        return;
    }
    if (key.size() <= 10)
        return;
    const char* text = value.c_str();
    QV_SetNestedAttribute(map, key.c_str() + 10, &text, int32_t(value.size()));
}

}

void Session::ApplyContacts(int64_t bridgeId, const char* bytes, int32_t length)
{
    const std::string_view encoded(bytes, size_t(length));
    if (!IdsInOrder(encoded)) {
        ApplyContacts(bridgeId, OwnedDataMap::FromBytes(encoded).Get());
        return;
    }
    // Walked in place: a large roster is not copied into a map while its contacts are made.
    const bool partial = CurrentState() != SyncTypes;
    std::string_view key;
    std::string_view entry;
    size_t next = 0;
    for (size_t at = 0; at < encoded.size() && encoded[at] != '\0'; at = next) {
        ContactEntryReader::EntryAt(encoded, at, key, entry, next);
        uint64_t id = 0;
        std::from_chars(key.data(), key.data() + key.size(), id);
        ApplyListedContact(bridgeId, partial, id, entry);
    }
}

void Session::ApplyContacts(int64_t bridgeId, DataMapHandle map)
{
    // The sign-in profile lists contacts in full; later ones carry only what changed.
    const bool partial = CurrentState() != SyncTypes;
    OwnedDataMap contacts(QV_DuplicateDataMapHandle(map));
    contacts.ForEach([&](const char* key, std::string_view value) {
        ApplyListedContact(bridgeId, partial, std::strtoull(key, nullptr, 10), value);
    });
}

void Session::ApplyListedContact(int64_t bridgeId, bool partial, uint64_t id, std::string_view entry)
{
    if (!entry.empty()) {
        ApplyContactEntry(bridgeId, id, partial, entry.data(), int32_t(entry.size()));
        return;
    }
    // An empty value takes a bridge's contact off the list; the own service's is ignored.
    if (bridgeId == 0 || !m_bridges)
        return;
    if (OwnedContact contact { m_bridges->ContactByUsername(uint64_t(bridgeId), id, std::string()) })
        QV_RemoveGroupMember(OwnedGroup(QV_GetGroup(0, 1)).Get(), contact.Get());
}

void Session::ApplyContactEntry(int64_t bridgeId, uint64_t contactId, bool partial, const char* bytes,
                                int32_t length)
{
    const bool own = bridgeId == 0 && m_subId != 0 && contactId == m_subId;
    ContactData record {};
    record.size = sizeof record;
    record.mask = kContactMaskId;
    record.id = static_cast<int64_t>(contactId);
    ContactEntryFields fields;
    std::vector<std::pair<std::string, std::string>> userDataEntries;
    ContactEntryReader reader(std::string_view(bytes, size_t(length)));
    while (reader.Next()) {
        const std::string_view key = reader.Key();
        const std::string_view value = reader.Value();
        if (Is(key, "Blocked")) {
            record.blocked = Decimal(value);
            record.mask |= kContactMaskBlocked;
        } else if (Is(key, "Device-Type")) {
            record.deviceType = Decimal(value);
            record.mask |= kContactMaskDeviceType;
        } else if (Is(key, "Icon-Id")) {
            if (bridgeId != 0)
                continue;
            std::string stored;
            if (StoredIconId(PrimaryService(), std::to_string(contactId), false, stored)) {
                record.avatarCached = 1;
                record.mask |= kContactMaskAvatarCached;
            }
            // A new icon id makes the avatar path fetch the picture again.
            if (stored != value) {
                record.iconId = Decimal(value);
                record.mask |= kContactMaskIconId;
            }
        } else if (Is(key, "Nickname")) {
            fields.nickname = value;
            fields.hasNickname = true;
            record.mask |= kContactMaskNickname;
        } else if (Is(key, "Online-Status")) {
            record.onlineStatus = Decimal(value);
            record.mask |= kContactMaskOnlineStatus;
        } else if (Is(key, "Privileges")) {
            record.privileges = Decimal(value);
            record.mask |= kContactMaskPrivileges;
            if (own)
                QV_SetVariantLong(kVariantPrivileges, record.privileges);
        } else if (Is(key, "Status")) {
            fields.statusMessage = value;
            fields.hasStatus = true;
            record.mask |= kContactMaskStatusMessage;
        } else if (Is(key, "Username")) {
            fields.userName = value;
            fields.hasUserName = true;
            record.mask |= kContactMaskUserName;
        } else if (Is(key, "contact")) {
            fields.onList = Decimal(value) != 0;
        } else if (Is(key, "Custom-Nickname")) {
            fields.customNickname = value;
            record.mask |= kContactMaskCustomNickname;
        } else if (Is(key, "state")) {
            fields.listState = static_cast<int32_t>(static_cast<uint32_t>(Decimal(value)) << 8);
            fields.hasListState = true;
        } else if (key.size() >= 9 && strncasecmp(key.data(), "user_data", 9) == 0)
            userDataEntries.emplace_back(key, value);
    }
    OwnedContact contact;
    if (bridgeId == 0)
        contact = m_contacts.ForId(contactId);
    else if (m_bridges)
        contact.Reset(m_bridges->ContactByUsername(uint64_t(bridgeId), contactId, fields.userName));
    if (!contact)
        return;
    OwnedDataMap userData(nullptr);
    if (!userDataEntries.empty()) {
        userData = UserDataFor(contact.Get(), own);
        for (const auto& [key, value] : userDataEntries)
            ApplyUserData(userData.Get(), key, value);
    }
    const bool statusGiven = record.mask & kContactMaskOnlineStatus;
    if (own) {
        ApplyOwnIdentity(PrimaryService(), fields);
        record.deviceType = 3;
        record.mask |= kContactMaskDeviceType;
    }
    // A full entry clears what it leaves out.
    if (!partial)
        record.mask |= kContactMaskUserData | kContactMaskDeviceType | kContactMaskOnlineStatus
            | kContactMaskStatusMessage | kContactMaskNickname;
    ContactData current = ContactDataOf(contact.Get());
    // Left over from the previous session: a contact the entry says nothing of is offline now.
    if (!statusGiven && current.onlineStatus == 100) {
        record.onlineStatus = 0;
        record.mask |= kContactMaskOnlineStatus;
    }
    // A message still arriving from someone who went offline will not be finished.
    if (statusGiven && record.onlineStatus == 0)
        m_incoming.Abort(contact.Get(), nullptr);
    if (fields.hasUserName && !fields.hasNickname) {
        fields.nickname = fields.userName;
        record.mask |= kContactMaskNickname;
    }
    record.nickname = fields.nickname.c_str();
    record.userName = fields.userName.c_str();
    record.statusMessage = fields.statusMessage.c_str();
    record.customNickname = fields.customNickname.c_str();
    record.userData = userData.Get();
    if (userData.Get())
        record.mask |= kContactMaskUserData;
    QV_SetContactData(contact.Get(), &record, 0);
    if (userData.Get() && own)
        QV_EventRaise(kEventUserDataUpdated, nullptr);
    if (fields.onList || (bridgeId != 0 && static_cast<int64_t>(contactId) >= 0))
        PutOnContactList(contact.Get(), partial, fields.hasListState, fields.listState);
}

void Session::ApplyGroupEntry(int64_t groupId, const char* bytes, int32_t length)
{
    OwnedDataMap entry = OwnedDataMap::FromBytes(std::string_view(bytes, size_t(length)));
    GroupData record {};
    record.size = sizeof record;
    record.mask = kGroupMaskName | kGroupMaskDescription | kGroupMaskService | kGroupMaskState;
    const char* name = QV_GetDataMapString(entry.Get(), "name");
    const char* description = QV_GetDataMapString(entry.Get(), "desc");
    record.name = name ? name : "";
    record.description = description ? description : "";
    record.service = PrimaryService();
    record.state = 0;
    if (const char* iconId = QV_GetDataMapString(entry.Get(), "icon-id")) {
        std::string stored;
        if (StoredIconId(PrimaryService(), "group" + std::to_string(groupId), true, stored)) {
            record.avatarCached = 1;
            record.mask |= kGroupMaskAvatarCached;
        }
        if (stored != iconId) {
            record.iconId = Decimal(iconId);
            record.mask |= kGroupMaskIconId;
        }
    }
    OwnedGroup group(QV_GetGroup(groupId, 1));
    QV_SetGroupData(group.Get(), &record);
    // Member ids sort before the letter keys; the first key that is no id ends them.
    bool members = true;
    entry.ForEach([&](const char* key, std::string_view value) {
        const uint64_t id = members ? std::strtoull(key, nullptr, 10) : 0;
        members = id != 0;
        if (!members)
            return;
        OwnedDataMap member = OwnedDataMap::FromBytes(value);
        const int32_t capabilities = QV_GetDataMapInt(member.Get(), "capabilities");
        QV_SetGroupMember(group.Get(), m_contacts.ForId(id).Get(), &capabilities);
    });
}

void Session::ApplySupportedServices(const char* bytes, int32_t length)
{
    OwnedDataMap earlier(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantSupportedServices)));
    OwnedDataMap types = OwnedDataMap::FromBytes(std::string_view(bytes, size_t(length)));
    if (m_serviceTypes) {
        types.ForEach([&](const char* key, std::string_view value) {
            if (value.empty())
                return;
            OwnedDataMap entry = OwnedDataMap::FromBytes(value);
            auto text = [&](const char* name) {
                const char* found = QV_GetDataMapString(entry.Get(), name);
                return std::string(found ? found : "");
            };
            BridgeServiceType::Description description;
            description.number = static_cast<int32_t>(std::strtol(key, nullptr, 10));
            description.code = text("service");
            description.description = text("desc");
            description.capabilities
                = BridgeServiceType::CapabilitiesFromServer(static_cast<uint32_t>(QV_GetDataMapInt(entry.Get(), "capability")));
            description.avatarType = text("avatar-type");
            description.avatarWidth = QV_GetDataMapInt(entry.Get(), "avatar-width");
            description.avatarHeight = QV_GetDataMapInt(entry.Get(), "avatar-height");
            m_serviceTypes->Add(std::make_shared<BridgeServiceType>(*m_serviceTypes, description));
        });
    }
    QV_SetVariantPtr(kVariantSupportedServices, types.Release());
    QV_SetVariantLong(kVariantBridgesReadyToParse, 1);
    if (OwnedDataMap held { static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUnparsedBridges)) }) {
        QV_SetVariantPtr(kVariantUnparsedBridges, nullptr);
        HandBridgeEntries(held.Get());
    }
    QV_EventRaise(kEventSupportedServicesChanged, nullptr);
}

void Session::HandBridgeEntries(DataMapHandle bridges)
{
    if (!m_bridges)
        return;
    OwnedDataMap entries(QV_DuplicateDataMapHandle(bridges));
    // Copied first: a bridge coming on calls back into the store, which may walk maps.
    std::vector<std::pair<uint64_t, std::string>> copied;
    entries.ForEach([&](const char* key, std::string_view value) {
        const auto id = static_cast<int32_t>(std::strtol(key, nullptr, 10));
        copied.emplace_back(static_cast<uint64_t>(static_cast<int64_t>(id)), std::string(value));
    });
    for (const auto& [id, description] : copied)
        m_bridges->OnBridgeEntry(id, description);
}

void Session::ApplyCustomNicknames(int64_t bridgeId)
{
    ServiceHandle service = bridgeId == 0 ? PrimaryService()
                                          : m_bridges ? m_bridges->ServiceForBridgeId(uint64_t(bridgeId)) : nullptr;
    if (!service)
        return;
    DataMapHandle profile = static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData));
    if (!profile)
        return;
    char path[40];
    std::snprintf(path, sizeof path, "extbridge.b%lld", static_cast<long long>(bridgeId));
    char* text = nullptr;
    int32_t length = 0;
    QV_GetNestedAttribute(profile, path, &text, &length);
    if (!text)
        return;
    OwnedDataMap nicknames = OwnedDataMap::FromBytes(std::string_view(text, size_t(length)));
    QV_FreeNestedAttribute(&text);
    nicknames.ForEach([&](const char* key, std::string_view value) {
        if (value.empty() || strcasecmp(key, "nicknameoutline") == 0 || strcasecmp(key, "statusoutline") == 0
            || strcasecmp(key, "state") == 0)
            return;
        // Only contacts this session knows; a nickname alone makes no contact. A bridge's
        // contacts are keyed by their user names on that network.
        OwnedContact known;
        if (bridgeId == 0)
            known = m_contacts.Find(std::strtoull(key, nullptr, 10));
        else {
            ContactHandleQuery query {};
            query.userName = key;
            if (QV_CallFunction(ServiceFunctionName(kServiceGetContactHandle, service).c_str(), &query))
                known.Reset(query.contact);
        }
        if (!known)
            return;
        const std::string nickname(value);
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskCustomNickname;
        record.customNickname = nickname.c_str();
        QV_SetContactData(known.Get(), &record, 0);
    });
}

void Session::RestoreGroupFlags()
{
    DataMapHandle profile = static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData));
    if (!profile)
        return;
    std::vector<int64_t> ids;
    int64_t id = 0;
    for (int32_t more = QV_EnumGroupsBegin(&id); more; more = (id = QV_EnumGroupsNext(id)) != 0)
        ids.push_back(id);
    for (int64_t groupId : ids) {
        OwnedGroup group(QV_GetGroup(groupId, 0));
        if (!group)
            continue;
        GroupData current = GroupDataOf(group.Get());
        char path[40];
        std::snprintf(path, sizeof path, "extgroup.%lld", static_cast<long long>(groupId));
        char* text = nullptr;
        int32_t length = 0;
        QV_GetNestedAttribute(profile, path, &text, &length);
        const uint32_t flags = text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : current.userFlags;
        QV_FreeNestedAttribute(&text);
        // The store has no silent way to set the flags: setting them mirrors the same value back
        // into the profile, so only flags that differ are set.
        if (current.service == PrimaryService() && flags != current.userFlags) {
            GroupData record {};
            record.size = sizeof record;
            record.mask = kGroupMaskUserFlags;
            record.userFlags = flags;
            QV_SetGroupData(group.Get(), &record);
        }
    }
}
