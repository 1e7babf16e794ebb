// The signed-in user's profile: the sections in "my_profile/user_data", who may see each in
// "my_profile/user_acl", and the "SUB PROFILE UPDATE" packets that carry every change.
#pragma once

#include <api/Types.h>

struct ACLData {
    uint32_t size;
    uint32_t mask;
    uint8_t contacts;
    uint8_t groups;
    uint8_t everyone;
    uint8_t fourth;
    uint8_t flagB;
    uint8_t flagT;
    uint8_t reserved[2];
    uint32_t idCount;
    uint64_t* ids; // owned by the caller; may be null
};

inline constexpr uint32_t kACLMaskAccess = 0x1;
inline constexpr uint32_t kACLMaskFlagB = 0x2;
inline constexpr uint32_t kACLMaskFlagT = 0x4;
inline constexpr uint32_t kACLMaskIds = 0x8;

// (section, record) -> 1 when filled from the stored rights, or the section's defaults (then
// also stored and sent) when none are stored; 0 otherwise. A null id array only counts the ids.
QV_API int32_t QV_GetACLData(const char* section, ACLData* record);
// (section, record) -> nothing; stores the section's rights and sends them.
QV_API void QV_SetACLData(const char* section, ACLData* record);
// (section, record) -> 1 with the section's defaults filled, stored and sent; 0 for another name.
QV_API int32_t QV_CreateDefaultACL(const char* section, ACLData* record);
// (section, fields or null) -> nothing; stores the encoded fields, sends them and raises
// "my_profile/user_data/updated"; only "ext", "loc", "cal", "qvlonline" and "qvloffline".
QV_API void QV_SetUserDataSection(const char* section, DataMapHandle data);
// (update map) -> nothing; sends it as a "SUB PROFILE UPDATE" packet; an empty map sends nothing.
QV_API void QV_SetSubProfileSection(DataMapHandle update);
// (bridge id) -> the bridge's stored state; 1 when none is stored.
QV_API int32_t QV_GetLastKnownBridgeState(int64_t bridgeId);
// (bridge id, state) -> nothing; stores the state in the profile and sends it.
QV_API void QV_SetLastKnownBridgeState(int64_t bridgeId, int32_t state);
