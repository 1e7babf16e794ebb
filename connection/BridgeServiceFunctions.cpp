#include "BridgeServiceFunctions.h"

#include "Bridge.h"
#include "BridgeManager.h"
#include "NativeServiceFunctions.h"
#include "Session.h"

#include <api/Api.h>
#include <api/IdentityTexts.h>

#include <cstring>
#include <map>
#include <strings.h>

namespace {

bool HasVisibleText(const std::string& text)
{
    return text.find_first_not_of(" \t") != std::string::npos;
}

}

BridgeServiceFunctions::BridgeServiceFunctions(Bridge& bridge)
    : m_bridge(bridge)
{
    Add<&BridgeServiceFunctions::SetIdentity>(kServiceSetIdentity);
    Add<&BridgeServiceFunctions::SetAvatar>(kServiceSetAvatar);
    Add<&BridgeServiceFunctions::SetPresenceStatus>(kServiceSetPresenceStatus);
    Add<&BridgeServiceFunctions::Delete>(kServiceDelete);
    Add<&BridgeServiceFunctions::Update>(kServiceTypeUpdate);
    Add<&BridgeServiceFunctions::AcceptContact>(kServiceAcceptContact);
    Add<&BridgeServiceFunctions::AddContact>(kServiceAddContact);
    Add<&BridgeServiceFunctions::GetContactHandle>(kServiceGetContactHandle);
}

BridgeServiceFunctions::~BridgeServiceFunctions()
{
    for (const std::string& name : m_names)
        QV_UnregisterFunction(name.c_str());
}

template <BridgeServiceFunctions::Method method>
void BridgeServiceFunctions::Add(const char* pattern)
{
    m_names.push_back(ServiceFunctionName(pattern, m_bridge.Service()));
    QV_RegisterFunction(m_names.back().c_str(), &Call<method>, this);
}

intptr_t BridgeServiceFunctions::SetIdentity(void* parameter)
{
    if (!parameter)
        return 0;
    // Copied first: the record may point into the outlines that storing them replaces.
    const IdentityTexts given(*static_cast<const IdentityRecord*>(parameter));
    const IdentityRecord identity = given.Record();
    // The user's texts, autotext tokens and all, are kept even while the bridge cannot take them.
    if (!given.Empty()) {
        ExtendedServiceData outlines {};
        outlines.statusOutline = identity.statusMessage;
        outlines.nicknameOutline = identity.nickname;
        QV_SetExtendedServiceData(m_bridge.Service(), &outlines);
    }
    if (Session::CurrentState() != Session::Online)
        return 0;
    ServiceData record = ServiceDataOf(m_bridge.Service());
    if ((record.state == 0 && record.autoConnect != 0) || record.state == kServiceStateDropped)
        return 0;
    auto expand = [](const char* text) { return text && text[0] ? ExpandAutoText(text) : std::string(); };
    const std::string nickname = expand(identity.nickname);
    const std::string status = expand(identity.statusMessage);
    OwnedDataMap update = OwnedDataMap::New();
    if (HasVisibleText(nickname))
        QV_SetDataMapString(update.Get(), "Nickname", nickname.c_str());
    else
        QV_SetDataMapString(update.Get(), "Remove-Nickname", "1");
    if (HasVisibleText(status))
        QV_SetDataMapString(update.Get(), "Status", status.c_str());
    else
        QV_SetDataMapString(update.Get(), "Remove-Status", "1");
    m_bridge.Manager().SendBridgeUpdate(m_bridge.Id(), update.Get());
    ServiceData texts {};
    texts.size = sizeof texts;
    texts.mask = kServiceMaskNickname | kServiceMaskStatusMessage;
    texts.nickname = nickname.c_str();
    texts.statusMessage = status.c_str();
    QV_SetServiceData(m_bridge.Service(), &texts);
    return 1;
}

intptr_t BridgeServiceFunctions::SetAvatar(void* parameter)
{
    const auto* picture = static_cast<const PacketBytes*>(parameter);
    if (!picture || Session::CurrentState() != Session::Online)
        return 0;
    Packet packet("ICON");
    packet.SetHeaderUInt64("Bridge-Id", m_bridge.Id());
    packet.SetBody(std::string(static_cast<const char*>(picture->bytes), picture->length));
    packet.SetSplittable(true);
    m_bridge.Manager().OwningSession().SendWithNewMesgId(packet);
    return 1;
}

intptr_t BridgeServiceFunctions::SetPresenceStatus(void* parameter)
{
    const auto* presence = static_cast<const int32_t*>(parameter);
    if (!presence)
        return 0;
    m_bridge.SetPresence(static_cast<uint32_t>(*presence) & 0xFFFF);
    return 1;
}

intptr_t BridgeServiceFunctions::Delete(void*)
{
    m_bridge.Manager().DeleteBridge(m_bridge.Id());
    return 1;
}

intptr_t BridgeServiceFunctions::Update(void* parameter)
{
    auto map = static_cast<DataMapHandle>(parameter);
    if (!map)
        return 0;
    ServiceData current = ServiceDataOf(m_bridge.Service());
    m_bridge.Manager().SendBridgeUpdate(m_bridge.Id(), map);
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskStatusCode | kServiceMaskData;
    record.statusCode = 0;
    record.data = current.data;
    // The texts are copied out of the walk: the record points at them when it is written.
    bool any = false;
    std::map<uint32_t, std::string> fields;
    OwnedDataMap view(QV_DuplicateDataMapHandle(map));
    view.ForEach([&](const char* key, std::string_view value) {
        any = true;
        static constexpr struct {
            const char* key;
            uint32_t mask;
        } kFields[] = { { "Username", kServiceMaskUserName }, { "Password", kServiceMaskPassword },
                        { "Status", kServiceMaskStatusMessage }, { "Nickname", kServiceMaskNickname },
                        { "notify", kServiceMaskNotify } };
        for (const auto& field : kFields) {
            if (strcasecmp(key, field.key) == 0)
                fields[field.mask] = std::string(value);
        }
    });
    for (const auto& [mask, value] : fields) {
        record.mask |= mask;
        if (mask == kServiceMaskUserName)
            record.userName = value.c_str();
        else if (mask == kServiceMaskPassword)
            record.password = value.c_str();
        else if (mask == kServiceMaskStatusMessage)
            record.statusMessage = value.c_str();
        else if (mask == kServiceMaskNickname)
            record.nickname = value.c_str();
        else
            record.notify = !value.empty() && value[0] == '1' ? 1 : 0;
    }
    if (any)
        QV_SetServiceData(m_bridge.Service(), &record);
    return 1;
}

intptr_t BridgeServiceFunctions::AcceptContact(void* parameter)
{
    const auto* answer = static_cast<const ContactAnswerRecord*>(parameter);
    if (!answer)
        return 0;
    m_bridge.Manager().SendContactAnswer(m_bridge.Id(), answer->contactId, answer->accepted != 0);
    return 1;
}

intptr_t BridgeServiceFunctions::AddContact(void* parameter)
{
    const auto* record = static_cast<const TextRequestRecord*>(parameter);
    if (!record || !record->first)
        return 0;
    m_bridge.Manager().SendAddContact(m_bridge.Id(), record->first, record->second ? record->second : "",
                                      record->callback, record->userData);
    return 1;
}

intptr_t BridgeServiceFunctions::GetContactHandle(void* parameter)
{
    auto* query = static_cast<ContactHandleQuery*>(parameter);
    if (!query)
        return 0;
    OwnedContact found;
    if (query->id != 0)
        found = m_bridge.ContactById(query->id);
    else if (query->userName && query->userName[0])
        found = m_bridge.GetContact(query->userName, 0);
    else if (query->key && query->key[0])
        found = m_bridge.ContactByKey(query->key);
    if (!found)
        return 0;
    query->contact = found.Release();
    return 1;
}
