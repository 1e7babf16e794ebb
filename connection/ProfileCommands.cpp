#include "ProfileCommands.h"

#include "OwnedDataMap.h"
#include "ProfileShape.h"
#include "Session.h"
#include "SubProfileBody.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>
#include <vector>

namespace {

// The record of "Service/%p/AcceptContact".
struct ContactAnswerRecord {
    uint64_t contactId;
    uint8_t accepted;
    uint8_t unused[7];
};

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

uint64_t IdOf(const char* key)
{
    return std::strtoull(key, nullptr, 10);
}

// The user's own id, privileges and cleared profile maps: only the sign-in profile sets these.
void ApplyOwnIds(Session& session, const OwnedDataMap& profile)
{
    const uint64_t subId = QV_GetDataMapInt64(profile.Get(), "Sub-Id");
    session.SetSubId(subId);
    QV_SetVariantLong("Morvanta/Connection/Sub-Id", static_cast<int32_t>(subId & 0xFFFFFFFFu));
    const int32_t privileges = QV_GetDataMapInt(profile.Get(), "Privileges");
    if (privileges != 0)
        QV_SetVariantLong("my_profile/privileges", privileges);
    if (privileges != 0 && subId != 0) {
        ContactHandle own = session.ContactForId(subId);
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskPrivileges;
        record.privileges = privileges;
        QV_SetContactData(own, &record, 1);
        QV_ReleaseContact(own);
    }
    QV_ClearDataMap(static_cast<DataMapHandle>(QV_GetVariantPtr("my_profile/user_acl")));
    QV_ClearDataMap(static_cast<DataMapHandle>(QV_GetVariantPtr("my_profile/user_data")));
}

// The contact list of the previous session loses whom this one did not renew.
void FinishContactList(Session& session)
{
    QV_PruneContacts(1, session.PrimaryService(), 1, 100);
    GroupHandle list = QV_GetGroup(0, 1);
    GroupData record {};
    record.size = sizeof record;
    record.mask = kGroupMaskState;
    record.state = 0;
    QV_SetGroupData(list, &record);
    QV_EventRaise("group.changed", list);
    QV_ReleaseGroup(list);
}

void ApplyGroups(Session& session, std::string_view bytes)
{
    OwnedDataMap groups = OwnedDataMap::FromBytes(bytes);
    groups.ForEach([&](const char* key, std::string_view value) {
        const auto id = static_cast<int64_t>(IdOf(key));
        session.ApplyGroupEntry(id, value.data(), int32_t(value.size()));
        GroupHandle group = QV_GetGroup(id, 0);
        QV_EventRaise("groups.changed", group);
        QV_ReleaseGroup(group);
    });
}

// Groups the previous session left marked and this profile did not renew are gone.
void DeleteStaleGroups(Session& session)
{
    std::vector<int64_t> stale;
    int64_t id = 0;
    for (int32_t more = QV_EnumGroupsBegin(&id); more; more = (id = QV_EnumGroupsNext(id)) != 0) {
        GroupHandle group = QV_GetGroup(id, 0);
        GroupData record {};
        record.size = sizeof record;
        QV_GetGroupData(group, &record);
        if (record.state == 100)
            stale.push_back(id);
        QV_ReleaseGroup(group);
    }
    for (int64_t staleId : stale)
        QV_DeleteGroup(staleId);
    QV_PruneContacts(1, session.PrimaryService(), 1, 100);
}

void ApplyBridges(Session& session, std::string_view bytes)
{
    OwnedDataMap bridges = OwnedDataMap::FromBytes(bytes);
    if (QV_GetVariantLong("Bridges/ReadyToParse")) {
        session.HandBridgeEntries(bridges.Get());
        return;
    }
    // Held until the network types are known.
    QV_ReleaseDataMap(static_cast<DataMapHandle>(QV_GetVariantPtr("Bridges/UnparsedDataMap")));
    QV_SetVariantPtr("Bridges/UnparsedDataMap", bridges.Release());
}

void ApplyBlocked(Session& session, std::string_view bytes)
{
    OwnedDataMap blocked = OwnedDataMap::FromBytes(bytes);
    blocked.ForEach([&](const char* key, std::string_view value) {
        const uint64_t id = IdOf(key);
        ContactHandle contact = session.ContactForId(id);
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskBlocked;
        record.blocked = std::atoi(std::string(value).c_str());
        QV_SetContactData(contact, &record, 0);
        QV_ReleaseContact(contact);
        if (record.blocked)
            session.BlockedIds().insert(id);
        else
            session.BlockedIds().erase(id);
    });
}

void ApplyContactRequests(Session& session, std::string_view bytes)
{
    OwnedDataMap requests = OwnedDataMap::FromBytes(bytes);
    requests.ForEach([&](const char* key, std::string_view value) {
        const uint64_t id = IdOf(key);
        OwnedDataMap request = OwnedDataMap::FromBytes(value);
        ContactHandle contact = session.ContactForId(id);
        const char* name = QV_GetDataMapString(request.Get(), "Name");
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskUserName;
        record.userName = name ? name : "";
        QV_SetContactData(contact, &record, 0);
        GroupHandle list = QV_GetGroup(0, 1);
        const bool listed = QV_GroupContainsMember(list, contact) != 0;
        QV_ReleaseGroup(list);
        QV_ReleaseContact(contact);
        if (listed) {
            // Someone already on the list is accepted at once, and no request is shown; while
            // nobody answers requests the request is kept instead of being lost.
            ContactAnswerRecord answer {};
            answer.contactId = id;
            answer.accepted = 1;
            char function[64];
            std::snprintf(function, sizeof function, "Service/%p/AcceptContact",
                          static_cast<void*>(session.PrimaryService()));
            if (QV_CallFunction(function, &answer))
                return;
        }
        const char* message = QV_GetDataMapString(request.Get(), "MESG");
        session.PendingContactRequests()[id] = message ? message : QV_GetPhrase("default contact request message");
    });
}

// Top-level "user_data" and "user_acl" keys: the whole map merged, or one dotted path set.
void ApplyOwnProfile(Session& session, const OwnedDataMap& profile)
{
    profile.ForEach([&](const char* key, std::string_view value) {
        const bool data = StartsWith(key, "user_data");
        const bool rights = !data && StartsWith(key, "user_acl");
        if (!data && !rights)
            return;
        const char* variant = data ? "my_profile/user_data" : "my_profile/user_acl";
        const size_t prefix = data ? 9 : 8;
        DataMapHandle map = static_cast<DataMapHandle>(QV_GetVariantPtr(variant));
        if (map) {
            if (key[prefix] == '\0')
                QV_ParseDataMap(map, value.data(), int32_t(value.size()));
            else if (key[prefix + 1] != '\0') {
                const std::string text(value);
                const char* bytes = text.c_str();
                QV_SetNestedAttribute(map, key + prefix + 1, &bytes, int32_t(text.size()));
            }
        }
        if (rights) {
            QV_EventRaise("my_profile/user_acl/updated", nullptr);
            return;
        }
        if (!map)
            return;
        if (session.SubId() != 0) {
            ContactHandle own = session.ContactForId(session.SubId());
            ContactData current {};
            current.size = sizeof current;
            QV_GetContactData(own, &current);
            if (!current.userData) {
                ContactData record {};
                record.size = sizeof record;
                record.mask = kContactMaskUserData;
                record.userData = map;
                QV_SetContactData(own, &record, 0);
            }
            QV_ReleaseContact(own);
        }
        QV_EventRaise("my_profile/user_data/updated", nullptr);
    });
}

// The resume key travels enciphered with the session cipher after an IV, or as the header's text.
void KeepResumeKey(Session& session, const Packet& packet, const SubProfileParts& parts)
{
    if (parts.iv.empty()) {
        session.SetResumeKey(packet.GetHeader("RK"));
        return;
    }
    std::string key(parts.resumeKey);
    QV_SALSA20_IVSetup(&session.Cipher(), reinterpret_cast<const uint8_t*>(parts.iv.data()));
    QV_SALSA20_DecryptBytes(&session.Cipher(), reinterpret_cast<const uint8_t*>(key.data()),
                            reinterpret_cast<uint8_t*>(key.data()), static_cast<uint32_t>(key.size()));
    session.SetResumeKey(std::move(key));
}

void ApplyOwnService(Session& session, const OwnedDataMap& profile)
{
    ServiceData current {};
    current.size = sizeof current;
    QV_GetServiceData(session.PrimaryService(), &current);
    const char* notify = QV_GetDataMapString(profile.Get(), "notify");
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskNickname | kServiceMaskStatusMessage | kServiceMaskState | kServiceMaskNotify;
    record.nickname = QV_GetDataMapString(profile.Get(), "Nickname");
    record.statusMessage = QV_GetDataMapString(profile.Get(), "Status");
    record.state = current.autoConnect;
    record.notify = notify && std::strcmp(notify, "1") == 0 ? 1 : 0;
    QV_SetServiceData(session.PrimaryService(), &record);
}

// A stamp's number held where the arithmetic below cannot overflow: no clock is 2^40 s off.
int64_t StampPart(const std::string& text)
{
    constexpr int64_t kLimit = int64_t(1) << 40;
    return std::clamp<int64_t>(std::atoll(text.c_str()), -kLimit, kLimit);
}

// Server clock minus ours, from "Timestamp" (seconds, a point, microseconds).
void ApplyServerTime(Session& session, const Packet& packet)
{
    std::vector<std::string> parts;
    SplitText(packet.GetHeader("Timestamp"), ".", parts);
    if (parts.size() != 2)
        return;
    timeval now {};
    gettimeofday(&now, nullptr);
    int64_t seconds = StampPart(parts[0]) - now.tv_sec;
    int64_t microseconds = StampPart(parts[1]) - now.tv_usec;
    seconds += microseconds / 1000000;
    microseconds %= 1000000;
    if (microseconds < 0) {
        microseconds += 1000000;
        --seconds;
    }
    seconds = std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX);
    session.SetServerTimeDelta({ static_cast<int32_t>(seconds), static_cast<int32_t>(microseconds) });
}

void FinishSignIn(Session& session, const Packet& packet)
{
    ApplyServerTime(session, packet);
    const std::string lastOnline = packet.GetHeader("Last-Online");
    if (packet.HasHeader("Last-Online")) {
        session.RequestStoredMessages(lastOnline, session.WasOnline() ? lastOnline : std::string());
        session.SetWasOnline(false);
        session.SetState(Session::SyncStored);
    } else
        session.SetState(Session::Online);
    session.ApplyCustomNicknames(0);
    session.RestoreGroupFlags();
}

}

int OnSubProfile(Session& session, Packet& packet)
{
    const int32_t state = Session::CurrentState();
    if (state == Session::Resuming && packet.Body().empty()) {
        session.Requests().ResendAll();
        session.SetState(Session::Online);
        return 1;
    }
    const bool signIn = state == Session::LoggingIn;
    const int32_t ivCount = packet.GetHeaderInt("IV");
    const auto parts = SubProfileBody::Split(packet.Body(), ivCount, ivCount ? packet.GetHeaderInt("RK") : 0);
    if (!parts)
        return 0;
    bool parsed = false;
    OwnedDataMap profile = OwnedDataMap::FromBytes(parts->map, &parsed);
    // Nothing of a body that does not decode everywhere is applied.
    if (!parsed || !ProfileShape::Holds(profile.Get()))
        return 0;
    if (signIn)
        ApplyOwnIds(session, profile);
    std::string_view value;
    if (profile.Entry("supported_services", value))
        session.ApplySupportedServices(value.data(), int32_t(value.size()));
    if (signIn)
        session.SetState(Session::SyncTypes);
    if (profile.Entry("contacts", value))
        session.ApplyContacts(0, value.data(), int32_t(value.size()));
    if (signIn) {
        FinishContactList(session);
        session.SetState(Session::SyncContacts);
    }
    if (profile.Entry("group_sub", value))
        ApplyGroups(session, value);
    if (signIn)
        DeleteStaleGroups(session);
    if (profile.Entry("BRIDGE", value))
        ApplyBridges(session, value);
    if (profile.Entry("blocked", value))
        ApplyBlocked(session, value);
    if (profile.Entry("CONTACT_ADD", value))
        ApplyContactRequests(session, value);
    ApplyOwnProfile(session, profile);
    if (!signIn)
        return 1;
    KeepResumeKey(session, packet, *parts);
    ApplyOwnService(session, profile);
    FinishSignIn(session, packet);
    return 1;
}

int OnSubProfileQueryResult(Session& session, Packet& packet)
{
    bool parsed = false;
    OwnedDataMap result = OwnedDataMap::FromBytes(packet.Body(), &parsed);
    std::string_view userData;
    const uint64_t id = QV_GetDataMapInt64(result.Get(), "Sub-Id");
    // Without the profile data the answer changes nothing.
    if (!parsed || id == 0 || !result.Entry("user_data", userData))
        return 1;
    bool userDataParsed = false;
    OwnedDataMap fresh = OwnedDataMap::FromBytes(userData, &userDataParsed);
    if (!userDataParsed)
        return 1;
    ContactHandle contact = session.ContactForId(id);
    ContactData record {};
    record.size = sizeof record;
    record.mask = kContactMaskUserData;
    record.userData = fresh.Get();
    if ((record.statusMessage = QV_GetDataMapString(result.Get(), "Status")))
        record.mask |= kContactMaskStatusMessage;
    if ((record.nickname = QV_GetDataMapString(result.Get(), "Nickname")))
        record.mask |= kContactMaskNickname;
    if ((record.privileges = QV_GetDataMapInt(result.Get(), "Privileges")))
        record.mask |= kContactMaskPrivileges;
    QV_SetContactData(contact, &record, 0);
    QV_ReleaseContact(contact);
    return 1;
}

void InstallProfileCommands(Session& session)
{
    session.SetCommandHandler("SUB PROFILE", &OnSubProfile);
    session.SetCommandHandler("SUB PROFILE QUERY RESULT", &OnSubProfileQueryResult);
}
