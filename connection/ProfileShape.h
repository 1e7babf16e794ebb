// Checks every nested map of a parsed "SUB PROFILE" before any of it is applied, so that a body
// the server got wrong anywhere is dropped whole instead of being applied up to the fault.
#pragma once

#include <api/OwnedHandle.h>
#include <api/Types.h>

#include <string_view>

class ProfileShape {
public:
    // True when every nested map that the profile handler reads decodes completely.
    static bool Holds(DataMapHandle profile);
    // True when a contact entry's wire entries and its user data decode completely.
    static bool ContactEntryHolds(std::string_view entry);
    // True when a group entry and its member maps decode completely.
    static bool GroupEntryHolds(std::string_view entry);

private:
    using ValueCheck = bool (*)(const char* key, std::string_view value);

    static bool MapHolds(std::string_view bytes);
    // The map decodes and check accepts each non-empty value.
    static bool EveryValueHolds(std::string_view bytes, ValueCheck check);
};
