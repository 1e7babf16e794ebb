// The requests of a bridge account's sign-up. Each carries its own copy of the caller's record,
// holding a reference to the record's form, and finishes only on the server's success: any other
// code leaves it pending under its "Mesg-Id" until the session ends.
#pragma once

#include "Request.h"

#include <api/Connection.h>

class Session;

// A copy of a registration record that holds its own reference to the form.
class HeldRegistration {
public:
    explicit HeldRegistration(const BridgeRegistrationRecord& record);
    ~HeldRegistration();
    HeldRegistration(const HeldRegistration&) = delete;
    HeldRegistration& operator=(const HeldRegistration&) = delete;

    BridgeRegistrationRecord& Record() { return m_record; }
    // Holds the form given (a new reference) in place of the one held.
    void SetForm(DataMapHandle form);
    void Report(void* result);

private:
    BridgeRegistrationRecord m_record {};
};

// "BRIDGE REGISTER": once the server takes it, a form the caller gave at once is sent.
class BridgeRegisterRequest : public Request {
public:
    BridgeRegisterRequest(const Packet& packet, Session& session, const BridgeRegistrationRecord& record);
    bool OnResult(int64_t code, const char* text) override;

private:
    Session& m_session;
    HeldRegistration m_held;
};

// "BRIDGE REGISTER FIELDS" and "BRIDGE REGISTER CANCEL".
class BridgeRegisterStepRequest : public Request {
public:
    BridgeRegisterStepRequest(const Packet& packet, const BridgeRegistrationRecord& record);
    bool OnResult(int64_t code, const char* text) override;

private:
    HeldRegistration m_held;
};
