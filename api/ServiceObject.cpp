#include "ServiceObject.h"

#include "DataMap.h"
#include "ServiceTypeObject.h"
#include "StoreText.h"

#include <api/DataMaps.h>

ServiceObject::ServiceObject()
    : m_data(QV_CreateDataMap())
{
}

void ServiceObject::Set(ServiceData& record, HandleBlock* self)
{
    const uint32_t mask = record.mask;
    bool changed = false;
    if (mask & kServiceMaskState) {
        changed |= m_state != record.state;
        m_state = record.state;
    }
    if (mask & kServiceMaskType) {
        changed |= m_type.Get() != record.type;
        m_type.Reset(AddReference(record.type));
    }
    if (mask & kServiceMaskAutoConnect) {
        changed |= m_autoConnect != record.autoConnect;
        m_autoConnect = record.autoConnect;
    }
    if (mask & kServiceMaskNickname) {
        m_nickname = TextOf(record.nickname);
        changed = true;
    }
    if (mask & kServiceMaskUserName) {
        m_userName = TextOf(record.userName);
        changed = true;
    }
    if (mask & kServiceMaskNotify) {
        changed |= m_notify != record.notify;
        m_notify = record.notify;
    }
    if (mask & kServiceMaskPassword) {
        m_password = TextOf(record.password);
        changed = true;
        if (m_password.empty()) {
            m_passwordDigest.clear();
        } else {
            CopyToField(record.passwordDigest, Md5Hex(m_password));
            m_passwordDigest = record.passwordDigest;
        }
    }
    if (mask & kServiceMaskPasswordDigest) {
        m_passwordDigest.assign(record.passwordDigest, strnlen(record.passwordDigest, sizeof record.passwordDigest));
        changed = true;
    }
    if (mask & kServiceMaskStatusText) {
        m_statusText = TextOf(record.statusText);
        changed = true;
    }
    if (mask & kServiceMaskStatusCode) {
        changed |= m_statusCode != record.statusCode;
        m_statusCode = record.statusCode;
    }
    if (mask & kServiceMaskStatusMessage) {
        m_statusMessage = TextOf(record.statusMessage);
        changed = true;
    }
    if (mask & kServiceMaskIcon) {
        m_iconModule = record.iconModule;
        m_iconResource = record.iconResource;
        changed = true;
    }
    if (mask & kServiceMaskData) {
        changed = true;
        // The given map is copied entry by entry, never held.
        DataMap* own = ObjectOf<DataMap>(m_data.Get());
        DataMap* given = ObjectOf<DataMap>(record.data);
        if (given && own && given != own) {
            for (const auto& [key, value] : given->AllEntries())
                own->Set(key, value);
        }
    }
    if (mask & (kServiceMaskType | kServiceMaskUserName))
        RecomputeKey();
    if (changed)
        m_notifier.Raise(self);
}

void ServiceObject::Get(ServiceData& record) const
{
    record.type = m_type.Get();
    record.userName = m_userName.c_str();
    record.password = m_password.c_str();
    record.nickname = m_nickname.c_str();
    record.statusMessage = m_statusMessage.c_str();
    record.statusText = m_statusText.c_str();
    record.statusCode = m_statusCode;
    record.state = m_state;
    record.autoConnect = m_autoConnect;
    record.iconModule = m_iconModule;
    record.iconResource = m_iconResource;
    record.notify = m_notify;
    record.data = m_data.Get();
    CopyToField(record.passwordDigest, m_passwordDigest);
    CopyToField(record.key, m_key);
}

void ServiceObject::RecomputeKey()
{
    std::string text;
    if (auto* type = ObjectOf<ServiceTypeObject>(m_type.Get()))
        text = type->Code();
    text += m_userName;
    m_key = Md5Hex(text);
}
