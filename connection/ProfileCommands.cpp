#include "ProfileCommands.h"

#include "ProfileShape.h"
#include "Session.h"
#include "SubProfileBody.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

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
    QV_SetVariantLong(kVariantSubId, static_cast<int32_t>(subId & 0xFFFFFFFFu));
    const int32_t privileges = QV_GetDataMapInt(profile.Get(), "Privileges");
    if (privileges != 0)
        QV_SetVariantLong(kVariantPrivileges, privileges);
    if (privileges != 0 && subId != 0) {
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskPrivileges;
        record.privileges = privileges;
        QV_SetContactData(session.Contacts().ForId(subId).Get(), &record, 1);
    }
    QV_ClearDataMap(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserAcl)));
    QV_ClearDataMap(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)));
}

// The contact list of the previous session loses whom this one did not renew.
void FinishContactList(Session& session)
{
    QV_PruneContacts(1, session.PrimaryService(), 1, 100);
    OwnedGroup list(QV_GetGroup(0, 1));
    GroupData record {};
    record.size = sizeof record;
    record.mask = kGroupMaskState;
    record.state = 0;
    QV_SetGroupData(list.Get(), &record);
    QV_EventRaise(kEventGroupChanged, list.Get());
}

void ApplyGroups(Session& session, std::string_view bytes)
{
    OwnedDataMap groups = OwnedDataMap::FromBytes(bytes);
    groups.ForEach([&](const char* key, std::string_view value) {
        const auto id = static_cast<int64_t>(IdOf(key));
        session.ApplyGroupEntry(id, value.data(), int32_t(value.size()));
        OwnedGroup group(QV_GetGroup(id, 0));
        QV_EventRaise(kEventGroupsChanged, group.Get());
    });
}

// Groups the previous session left marked and this profile did not renew are gone.
void DeleteStaleGroups(Session& session)
{
    std::vector<int64_t> stale;
    int64_t id = 0;
    for (int32_t more = QV_EnumGroupsBegin(&id); more; more = (id = QV_EnumGroupsNext(id)) != 0) {
        OwnedGroup group(QV_GetGroup(id, 0));
        GroupData record = GroupDataOf(group.Get());
        if (record.state == 100)
            stale.push_back(id);
    }
    for (int64_t staleId : stale)
        QV_DeleteGroup(staleId);
    QV_PruneContacts(1, session.PrimaryService(), 1, 100);
}

void ApplyBridges(Session& session, std::string_view bytes)
{
    OwnedDataMap bridges = OwnedDataMap::FromBytes(bytes);
    if (QV_GetVariantLong(kVariantBridgesReadyToParse)) {
        session.HandBridgeEntries(bridges.Get());
        return;
    }
    // Held until the network types are known; the variant holds the reference.
    OwnedDataMap earlier(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUnparsedBridges)));
    QV_SetVariantPtr(kVariantUnparsedBridges, bridges.Release());
}

void ApplyBlocked(Session& session, std::string_view bytes)
{
    OwnedDataMap blocked = OwnedDataMap::FromBytes(bytes);
    blocked.ForEach([&](const char* key, std::string_view value) {
        const uint64_t id = IdOf(key);
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskBlocked;
        record.blocked = std::atoi(std::string(value).c_str());
        QV_SetContactData(session.Contacts().ForId(id).Get(), &record, 0);
        session.Blocked().Set(id, record.blocked != 0);
    });
}

void ApplyContactRequests(Session& session, std::string_view bytes)
{
    OwnedDataMap requests = OwnedDataMap::FromBytes(bytes);
    requests.ForEach([&](const char* key, std::string_view value) {
        const uint64_t id = IdOf(key);
        OwnedDataMap request = OwnedDataMap::FromBytes(value);
        OwnedContact contact = session.Contacts().ForId(id);
        const char* name = QV_GetDataMapString(request.Get(), "Name");
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskUserName;
        record.userName = name ? name : "";
        QV_SetContactData(contact.Get(), &record, 0);
        const bool listed = QV_GroupContainsMember(OwnedGroup(QV_GetGroup(0, 1)).Get(), contact.Get()) != 0;
        if (listed) {
            // Someone already on the list is accepted at once, and no request is shown; while
            // nobody answers requests the request is kept instead of being lost.
            ContactAnswerRecord answer {};
            answer.contactId = id;
            answer.accepted = 1;
            if (QV_CallFunction(ServiceFunctionName(kServiceAcceptContact, session.PrimaryService()).c_str(), &answer))
                return;
        }
        const char* message = QV_GetDataMapString(request.Get(), "MESG");
        session.UnansweredContactRequests().Add(id, message ? message : QV_GetPhrase("default contact request message"),
                                                contact.Get());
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
        const char* variant = data ? kVariantUserData : kVariantUserAcl;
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
            QV_EventRaise(kEventUserAclUpdated, nullptr);
            return;
        }
        if (!map)
            return;
        if (session.SubId() != 0) {
            OwnedContact own = session.Contacts().ForId(session.SubId());
            ContactData current = ContactDataOf(own.Get());
            if (!current.userData) {
                ContactData record {};
                record.size = sizeof record;
                record.mask = kContactMaskUserData;
                record.userData = map;
                QV_SetContactData(own.Get(), &record, 0);
            }
        }
        QV_EventRaise(kEventUserDataUpdated, nullptr);
    });
}

// The resume key travels enciphered with the session cipher after an IV, or as the header's text.
void KeepResumeKey(Session& session, const Packet& packet, const SubProfileParts& parts)
{
    if (parts.iv.empty()) {
        session.SetResumeKey(packet.GetHeader("RK"));
        return;
    }
    session.SetResumeKey(session.DecipherResumeKey(parts.iv, std::string(parts.resumeKey)));
}

void ApplyOwnService(Session& session, const OwnedDataMap& profile)
{
    ServiceData current = ServiceDataOf(session.PrimaryService());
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
    const PacketTime now = Session::Now();
    int64_t seconds = StampPart(parts[0]) - now.seconds;
    int64_t microseconds = StampPart(parts[1]) - now.microseconds;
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
    QV_SetContactData(session.Contacts().ForId(id).Get(), &record, 0);
    return 1;
}

void InstallProfileCommands(Session& session)
{
    session.SetCommandHandler("SUB PROFILE", &OnSubProfile);
    session.SetCommandHandler("SUB PROFILE QUERY RESULT", &OnSubProfileQueryResult);
}
