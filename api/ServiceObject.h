#pragma once

#include "HeldHandle.h"
#include "Observable.h"

#include <api/Services.h>

#include <string>

// One account of the user: the primary service or a bridge's. It owns its data map from birth
// and holds its service type.
class ServiceObject {
public:
    ServiceObject();

    // Applies the masked fields; the password bit writes the digest back into the record.
    // Subscribers hear of a change with the service's handle.
    void Set(ServiceData& record, HandleBlock* self);
    void Get(ServiceData& record) const;

    int32_t State() const { return m_state; }
    HandleBlock* Type() const { return m_type.Get(); }
    const std::string& UserName() const { return m_userName; }
    const std::string& StatusOutline() const { return m_statusOutline; }
    const std::string& NicknameOutline() const { return m_nicknameOutline; }
    void SetStatusOutline(std::string text) { m_statusOutline = std::move(text); }
    void SetNicknameOutline(std::string text) { m_nicknameOutline = std::move(text); }
    Observable& Notifier() { return m_notifier; }

private:
    void RecomputeKey();

    // Declared first so that it goes last: the handles are given back before subscribers are detached.
    Observable m_notifier;
    OwnedServiceType m_type;
    OwnedDataMap m_data;
    int32_t m_state { 0 };
    int32_t m_autoConnect { 0 };
    std::string m_nickname;
    std::string m_userName;
    std::string m_password;
    std::string m_statusMessage;
    std::string m_passwordDigest;
    uint8_t m_notify { 0 };
    std::string m_statusText;
    int32_t m_statusCode { 0 };
    HMODULE m_iconModule { nullptr };
    LPCWSTR m_iconResource { nullptr };
    std::string m_key;
    std::string m_statusOutline;
    std::string m_nicknameOutline;
};
