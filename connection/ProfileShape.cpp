#include "ProfileShape.h"

#include "ContactEntryReader.h"

#include <api/Api.h>

#include <cstdlib>
#include <strings.h>

namespace {

std::string_view EntryOf(DataMapHandle map, const char* key)
{
    const char* value = nullptr;
    int32_t length = 0;
    if (!QV_GetDataMapEntry(map, key, &value, &length))
        return {};
    return std::string_view(value, size_t(length));
}

}

// Walks the encoding as parsing does, without keeping the entries: an empty key ends the map,
// and every other entry must fit in the bytes.
bool ProfileShape::MapHolds(std::string_view bytes)
{
    for (size_t at = 0; at < bytes.size();) {
        if (bytes[at] == '\0')
            return true;
        std::string_view key;
        std::string_view value;
        if (!ContactEntryReader::EntryAt(bytes, at, key, value, at))
            return false;
    }
    return true;
}

bool ProfileShape::EveryValueHolds(std::string_view bytes, ValueCheck check)
{
    OwnedDataMap map = OwnedDataMap::New();
    bool holds = QV_ParseDataMap(map.Get(), bytes.data(), int32_t(bytes.size())) != 0;
    const char* key = nullptr;
    const char* value = nullptr;
    int32_t length = 0;
    for (int32_t more = QV_EnumDataMapBegin(map.Get(), &key, &value, &length); holds && more;
         more = QV_EnumDataMapNext(map.Get(), &key, &value, &length))
        holds = length == 0 || check(key, std::string_view(value, size_t(length)));
    return holds;
}

bool ProfileShape::ContactEntryHolds(std::string_view entry)
{
    ContactEntryReader reader(entry);
    while (reader.Next()) {
        const std::string_view key = reader.Key();
        if (key.size() == 9 && strncasecmp(key.data(), "user_data", 9) == 0 && !MapHolds(reader.Value()))
            return false;
    }
    return !reader.Malformed();
}

bool ProfileShape::GroupEntryHolds(std::string_view entry)
{
    // Member entries (keys that read as nonzero ids) hold maps; the other values are texts.
    return EveryValueHolds(entry, [](const char* key, std::string_view value) {
        return std::strtoull(key, nullptr, 10) == 0 || MapHolds(value);
    });
}

bool ProfileShape::Holds(DataMapHandle profile)
{
    auto map = [](const char*, std::string_view value) { return MapHolds(value); };
    auto contact = [](const char*, std::string_view value) { return ContactEntryHolds(value); };
    auto group = [](const char*, std::string_view value) { return GroupEntryHolds(value); };
    return EveryValueHolds(EntryOf(profile, "supported_services"), map)
        && EveryValueHolds(EntryOf(profile, "contacts"), contact)
        && EveryValueHolds(EntryOf(profile, "group_sub"), group)
        && EveryValueHolds(EntryOf(profile, "CONTACT_ADD"), map)
        && MapHolds(EntryOf(profile, "BRIDGE")) && MapHolds(EntryOf(profile, "blocked"))
        && MapHolds(EntryOf(profile, "user_data")) && MapHolds(EntryOf(profile, "user_acl"));
}
