#include "ContactObject.h"

#include "ServiceObject.h"
#include "ServiceTypeObject.h"
#include "StoreText.h"

#include <api/Names.h>
#include <api/Events.h>

void ContactObject::Set(const ContactData& record, bool silent, HandleBlock* self)
{
    const uint32_t mask = record.mask;
    bool changed = false;
    if (mask & kContactMaskId) {
        m_id = record.id;
        changed = true;
    }
    if (mask & kContactMaskService) {
        m_service.Reset(AddReference(record.service));
        changed = true;
    }
    if (mask & kContactMaskCustomNickname) {
        m_customNickname = TextOf(record.customNickname);
        changed = true;
    }
    if (mask & kContactMaskUserName) {
        m_userName = TextOf(record.userName);
        changed = true;
    }
    if (mask & kContactMaskNickname) {
        m_nickname = TextOf(record.nickname);
        changed = true;
    }
    if (mask & kContactMaskPrivileges) {
        m_privileges = record.privileges;
        changed = true;
    }
    if (mask & kContactMaskBlocked) {
        m_blocked = record.blocked;
        changed = true;
    }
    if (mask & kContactMaskStatusMessage) {
        m_statusMessage = TextOf(record.statusMessage);
        changed = true;
    }
    if (mask & kContactMaskOnlineStatus) {
        changed |= m_onlineStatus != record.onlineStatus;
        m_onlineStatus = record.onlineStatus;
    }
    if (mask & kContactMaskDeviceType) {
        changed |= m_deviceType != record.deviceType;
        m_deviceType = record.deviceType;
    }
    if ((mask & kContactMaskUserData) && m_userData.Get() != record.userData) {
        m_userData.Reset(AddReference(record.userData));
        changed = true;
    }
    if (mask & kContactMaskIconId) {
        m_iconId = record.iconId;
        changed = true;
    }
    if (mask & kContactMaskAvatarCached) {
        m_avatarCached = record.avatarCached;
        changed = true;
    }
    if (mask & kContactMaskReservedValue)
        m_reservedValue = record.reservedValue;
    if (mask & (kContactMaskId | kContactMaskService | kContactMaskUserName))
        RecomputeKey();
    if (changed && !silent) {
        m_notifier.Raise(self);
        QV_EventRaise(kEventContactChanged, self);
    }
}

void ContactObject::Get(ContactData& record) const
{
    record.service = m_service.Get();
    record.id = m_id;
    record.customNickname = m_customNickname.c_str();
    record.userName = m_userName.c_str();
    record.nickname = m_nickname.c_str();
    record.statusMessage = m_statusMessage.c_str();
    record.key = m_key.data();
    record.onlineStatus = m_onlineStatus;
    record.deviceType = m_deviceType;
    record.userData = m_userData.Get();
    record.reservedValue = m_reservedValue;
    record.privileges = m_privileges;
    record.blocked = m_blocked;
    record.iconId = m_iconId;
    record.avatarCached = m_avatarCached;
}

// The key names the contact across sign-ins: the bridge's type code and account, then the
// contact's user name on a bridge or its id (8 bytes, least significant first) on our own service.
void ContactObject::RecomputeKey()
{
    auto* service = ObjectOf<ServiceObject>(m_service.Get());
    if (!service) {
        m_key.fill('\0');
        m_keySource.clear();
        return;
    }
    std::string text;
    auto* type = ObjectOf<ServiceTypeObject>(service->Type());
    if (type)
        text = type->Code();
    text += service->UserName();
    if (type) {
        text += m_userName;
    } else {
        uint64_t id = static_cast<uint64_t>(m_id);
        for (int i = 0; i < 8; ++i)
            text.push_back(static_cast<char>((id >> (8 * i)) & 0xFF));
    }
    if (text == m_keySource && m_key[0] != '\0')
        return;
    const std::string key = Md5Hex(text);
    m_key.fill('\0');
    key.copy(m_key.data(), m_key.size() - 1);
    m_keySource = std::move(text);
}
