// The user's accounts on other networks that the server bridges, and the sign-up of new ones.
// Owned by the plug-in from its start to its stop, made after the service-type registry and
// gone before it. UI thread only.
#pragma once

#include <api/Connection.h>

#include <cstdint>
#include <string>

class Session;

class BridgeManager {
public:
    explicit BridgeManager(Session& session);
    ~BridgeManager();
    BridgeManager(const BridgeManager&) = delete;
    BridgeManager& operator=(const BridgeManager&) = delete;

    // Asks for a network's sign-up form; the record's registration id is already written.
    void SendRegister(const BridgeRegistrationRecord& record, int32_t typeNumber);
    // The filled form, enciphered with the session's cipher.
    void SendRegisterFields(const BridgeRegistrationRecord& record);
    void SendRegisterCancel(const BridgeRegistrationRecord& record);
    // The form the user filled on the web, fetched and then sent as the fields.
    void QueueFacebookRegistration(const BridgeRegistrationRecord& record);

private:
    Session& m_session;
};
