// Access rights, profile sections, the "SUB PROFILE UPDATE" packet and the last known state
// of each bridge, all kept in the user's profile maps and mirrored to the server.
#include "HeldHandle.h"
#include "ServerPackets.h"
#include "UserProfile.h"

#include <api/Names.h>
#include <api/DataMaps.h>
#include <api/Events.h>
#include <api/Profile.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct DefaultAccess {
    const char* section;
    uint8_t contacts;
    uint8_t groups;
    uint8_t everyone;
    uint8_t flagB;
};

constexpr DefaultAccess kDefaults[] = {
    { "ext", 1, 1, 1, 0 },
    { "qvloffline", 1, 0, 0, 0 },
    { "qvlonline", 1, 0, 0, 0 },
    { "cal", 1, 0, 0, 1 },
    { "loc", 1, 1, 0, 1 },
};

const DefaultAccess* DefaultsOf(const char* section)
{
    if (!section)
        return nullptr;
    for (const DefaultAccess& entry : kDefaults) {
        if (std::strcmp(entry.section, section) == 0)
            return &entry;
    }
    return nullptr;
}

std::string EncodingOf(DataMapHandle map)
{
    std::string encoded(static_cast<size_t>(QV_EncodeDataMap(map, nullptr)), '\0');
    QV_EncodeDataMap(map, encoded.data());
    return encoded;
}

std::string JoinIds(const uint64_t* ids, uint32_t count)
{
    std::string text;
    for (uint32_t i = 0; i < count; ++i) {
        if (i)
            text += ',';
        text += std::to_string(ids[i]);
    }
    return text;
}

std::string BridgeStatePath(int64_t bridgeId)
{
    return "extbridge.b" + std::to_string(bridgeId) + ".state";
}

}

void QV_SetSubProfileSection(DataMapHandle update)
{
    if (!update || QV_EncodeDataMap(update, nullptr) == 0)
        return;
    // Offline the session drops it: profile changes are not queued.
    SendDataMapPacket("SUB PROFILE UPDATE", update);
}

void QV_SetUserDataSection(const char* section, DataMapHandle data)
{
    if (!DefaultsOf(section))
        return;
    std::string encoded = data ? EncodingOf(data) : std::string();
    if (DataMapHandle profile = UserDataMap())
        QV_SetDataMapEntry(profile, section, encoded.data(), static_cast<int32_t>(encoded.size()));
    SendProfileUpdate(std::string("user_data.") + section, encoded);
    QV_EventRaise(kEventUserDataUpdated, nullptr);
}

void QV_SetACLData(const char* section, ACLData* record)
{
    DataMapHandle acl = UserAclMap();
    if (!acl || !section || !record)
        return;
    // The server applies new rights to what it holds, so the section is cleared first and
    // sent again under the new rights.
    OwnedDataMap kept;
    const char* fields = nullptr;
    int32_t fieldsLength = 0;
    DataMapHandle profile = UserDataMap();
    if (profile && QV_GetDataMapEntry(profile, section, &fields, &fieldsLength) && fieldsLength > 0) {
        kept.Reset(QV_CreateDataMap());
        QV_ParseDataMap(kept.Get(), fields, fieldsLength);
        QV_SetUserDataSection(section, nullptr);
    }

    OwnedDataMap rights(QV_CreateDataMap());
    uint32_t access = (record->contacts ? 0x2u : 0) | (record->groups ? 0x4u : 0) | (record->everyone ? 0x8u : 0)
        | (record->fourth ? 0x1u : 0);
    QV_SetDataMapString(rights.Get(), "a", std::to_string(access).c_str());
    QV_SetDataMapString(rights.Get(), "b", record->flagB ? "1" : "0");
    QV_SetDataMapString(rights.Get(), "t", record->flagT ? "1" : "0");
    if (record->ids || record->idCount == 0) {
        std::string ids = record->ids ? JoinIds(record->ids, record->idCount) : std::string();
        QV_SetDataMapString(rights.Get(), "u", ids.c_str());
    }
    std::string encoded = EncodingOf(rights.Get());
    QV_SetDataMapEntry(acl, section, encoded.data(), static_cast<int32_t>(encoded.size()));
    SendProfileUpdate(std::string("user_acl.") + section, encoded);

    if (kept)
        QV_SetUserDataSection(section, kept.Get());
}

int32_t QV_CreateDefaultACL(const char* section, ACLData* record)
{
    if (!record)
        return 0;
    uint64_t* ids = record->ids;
    std::memset(record, 0, sizeof *record);
    record->size = sizeof *record;
    record->flagT = 1;
    record->ids = ids;
    const DefaultAccess* defaults = DefaultsOf(section);
    if (!defaults)
        return 0;
    record->flagT = 0;
    record->contacts = defaults->contacts;
    record->groups = defaults->groups;
    record->everyone = defaults->everyone;
    record->flagB = defaults->flagB;
    QV_SetACLData(section, record);
    return 1;
}

int32_t QV_GetACLData(const char* section, ACLData* record)
{
    DataMapHandle acl = UserAclMap();
    if (!acl || !section || !record)
        return 0;
    const char* stored = nullptr;
    int32_t storedLength = 0;
    if (!QV_GetDataMapEntry(acl, section, &stored, &storedLength) || storedLength == 0)
        return QV_CreateDefaultACL(section, record);

    OwnedDataMap rights(QV_CreateDataMap());
    QV_ParseDataMap(rights.Get(), stored, storedLength);
    if (QV_GetDataMapString(rights.Get(), "a")) {
        int32_t access = QV_GetDataMapInt(rights.Get(), "a");
        record->contacts = (access & 0x2) ? 1 : 0;
        record->groups = (access & 0x4) ? 1 : 0;
        record->everyone = (access & 0x8) ? 1 : 0;
        record->fourth = (access & 0x1) ? 1 : 0;
        record->mask |= kACLMaskAccess;
    }
    if (QV_GetDataMapString(rights.Get(), "b")) {
        record->flagB = QV_GetDataMapInt(rights.Get(), "b") ? 1 : 0;
        record->mask |= kACLMaskFlagB;
    }
    if (QV_GetDataMapString(rights.Get(), "t")) {
        record->flagT = QV_GetDataMapInt(rights.Get(), "t") ? 1 : 0;
        record->mask |= kACLMaskFlagT;
    }
    if (const char* users = QV_GetDataMapString(rights.Get(), "u")) {
        uint32_t pieces = 0;
        for (const char* piece = users; *piece;) {
            const char* comma = std::strchr(piece, ',');
            size_t length = comma ? static_cast<size_t>(comma - piece) : std::strlen(piece);
            if (length > 0) {
                if (record->ids && pieces < record->idCount)
                    record->ids[pieces] = std::strtoull(std::string(piece, length).c_str(), nullptr, 10);
                ++pieces;
            }
            piece += length;
            if (*piece == ',')
                ++piece;
        }
        if (record->ids)
            record->mask |= kACLMaskIds;
        else
            record->idCount = pieces;
    }
    return record->mask ? 1 : 0;
}

int32_t QV_GetLastKnownBridgeState(int64_t bridgeId)
{
    DataMapHandle profile = UserDataMap();
    if (!profile)
        return 1;
    char* text = nullptr;
    int32_t length = 0;
    QV_GetNestedAttribute(profile, BridgeStatePath(bridgeId).c_str(), &text, &length);
    if (!text)
        return 1;
    int32_t state = static_cast<int32_t>(std::strtol(text, nullptr, 10));
    QV_FreeNestedAttribute(&text);
    return state;
}

void QV_SetLastKnownBridgeState(int64_t bridgeId, int32_t state)
{
    std::string path = BridgeStatePath(bridgeId);
    std::string value = std::to_string(state);
    SetUserDataAttribute(path, value);
    SendProfileUpdate("user_data." + path, value);
}
