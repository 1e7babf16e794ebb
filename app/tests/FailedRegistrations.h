// Registrations that fail, each with the server's fault that makes it fail and the reason the
// wizard gives under "registration failed", for the wizard in the test's process and in the
// running program alike.
#pragma once

#include <api/Api.h>
#include <common/TextConversion.h>

#include <string>
#include <vector>

struct FailedRegistration {
    const char* what;
    const char16_t* email;
    std::string fault; // a request to the server's control port, or none
    std::u16string reason;
};

inline std::vector<FailedRegistration> FailedRegistrations()
{
    return {
        { "address taken", u"taken@example.com",
          R"({"cmd": "create_account", "name": "taken@example.com", "password": "other"})",
          Utf8ToWide(QV_GetPhrase("email address in use")) },
        { "web request dropped", u"new@example.com", R"({"cmd": "faults", "url_fail": 5})",
          Utf8ToWide(QV_GetPhrase("error - disconnected")) },
    };
}
