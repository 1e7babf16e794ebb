// The sign-up of the one network whose form the user fills on the web: the filled form is
// fetched through the server and sent on as the registration's fields. The caller's procedure
// learns 1 (sent) or 0 (failed); either way the pending web key is cleared.
#pragma once

#include "BridgeRegistrationRequests.h"
#include "UrlRequest.h"

class Session;

class FacebookRegisterRequest : public UrlRequest {
public:
    static constexpr const char* kUrl = "http://www.morvanta.com/c/fq.php";

    // Lives in the session's queue: the session outlives it.
    FacebookRegisterRequest(Session& session, const BridgeRegistrationRecord& record);

    void OnResponse(const Packet& answer) override;
    void OnFailed(int32_t code) override;

private:
    void Finish(intptr_t outcome);

    HeldRegistration m_held;
};
