// The exported data-map calls over the DataMap class.
#include "DataMap.h"
#include "HeldHandle.h"

#include <api/DataMaps.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

DataMap* MapOf(DataMapHandle handle)
{
    return ObjectOf<DataMap>(handle);
}

void WriteEntry(const DataMap::Entries::value_type* entry, const char** key, const char** value, int32_t* length)
{
    if (key)
        *key = entry->first.c_str();
    if (value)
        *value = entry->second.c_str();
    if (length)
        *length = static_cast<int32_t>(entry->second.size());
}

// Splits "first.rest" at the first point; rest is null when there is no point.
std::string_view FirstComponent(const char* path, const char** rest)
{
    const char* dot = std::strchr(path, '.');
    *rest = dot ? dot + 1 : nullptr;
    return dot ? std::string_view(path, static_cast<size_t>(dot - path)) : std::string_view(path);
}

void GetNested(const DataMap& map, const char* path, char** text, int32_t* length)
{
    const char* rest = nullptr;
    std::string_view key = FirstComponent(path, &rest);
    const std::string* value = map.Find(key);
    if (!value) {
        *length = 0;
        return;
    }
    if (rest) {
        DataMap inner;
        inner.Parse(*value); // a value that decodes only partly still yields what it holds
        GetNested(inner, rest, text, length);
        return;
    }
    *length = static_cast<int32_t>(value->size());
    char* copy = static_cast<char*>(std::malloc(value->size() + 1));
    if (copy) {
        std::memcpy(copy, value->data(), value->size());
        copy[value->size()] = 0;
    }
    *text = copy;
}

void SetNested(DataMap& map, const char* path, std::string_view value)
{
    const char* rest = nullptr;
    std::string_view key = FirstComponent(path, &rest);
    if (!rest) {
        if (value.empty())
            map.Remove(key);
        else
            map.Set(key, value);
        return;
    }
    DataMap inner;
    if (const std::string* current = map.Find(key))
        inner.Parse(*current);
    SetNested(inner, rest, value);
    std::string encoded = inner.Encode();
    if (encoded.empty())
        map.Remove(key);
    else
        map.Set(key, encoded);
}

}

DataMapHandle QV_CreateDataMap()
{
    return NewHandleBlock<DataMap>();
}

void QV_ReleaseDataMap(DataMapHandle map)
{
    DropReference<DataMap>(map);
}

DataMapHandle QV_DuplicateDataMapHandle(DataMapHandle map)
{
    return AddReference(map);
}

int32_t QV_ParseDataMap(DataMapHandle handle, const void* bytes, int32_t length)
{
    DataMap* map = MapOf(handle);
    if (!map || length < 0)
        return 0;
    return map->Parse(static_cast<const uint8_t*>(bytes), static_cast<size_t>(length)) ? 1 : 0;
}

void QV_ClearDataMap(DataMapHandle handle)
{
    if (DataMap* map = MapOf(handle))
        map->Clear();
}

int32_t QV_EncodeDataMap(DataMapHandle handle, void* buffer)
{
    DataMap* map = MapOf(handle);
    if (!map)
        return 0;
    if (buffer)
        map->EncodeInto(static_cast<uint8_t*>(buffer));
    return static_cast<int32_t>(map->EncodedLength());
}

int32_t QV_GetDataMapEntry(DataMapHandle handle, const char* key, const char** value, int32_t* length)
{
    DataMap* map = MapOf(handle);
    const std::string* found = (map && key) ? map->Find(key) : nullptr;
    if (!found)
        return 0;
    if (value)
        *value = found->c_str();
    if (length)
        *length = static_cast<int32_t>(found->size());
    return 1;
}

const char* QV_GetDataMapString(DataMapHandle handle, const char* key)
{
    DataMap* map = MapOf(handle);
    const std::string* found = (map && key) ? map->Find(key) : nullptr;
    return found ? found->c_str() : nullptr;
}

int32_t QV_GetDataMapInt(DataMapHandle handle, const char* key)
{
    const char* text = QV_GetDataMapString(handle, key);
    if (!text)
        return 0;
    // Read as the device's 32-bit atoi does: out-of-range numbers saturate.
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint64_t QV_GetDataMapInt64(DataMapHandle handle, const char* key)
{
    const char* text = QV_GetDataMapString(handle, key);
    return text ? static_cast<uint64_t>(std::strtoull(text, nullptr, 10)) : 0;
}

void QV_SetDataMapEntry(DataMapHandle handle, const char* key, const void* bytes, int32_t length)
{
    DataMap* map = MapOf(handle);
    if (!map || !key || length < 0 || (!bytes && length > 0))
        return;
    map->Set(key, std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(length)));
}

void QV_SetDataMapString(DataMapHandle handle, const char* key, const char* text)
{
    DataMap* map = MapOf(handle);
    if (map && key)
        map->Set(key, text ? std::string_view(text) : std::string_view());
}

void QV_SetDataMapInt(DataMapHandle handle, const char* key, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
    QV_SetDataMapString(handle, key, text);
}

void QV_RemoveDataMapEntry(DataMapHandle handle, const char* key)
{
    DataMap* map = MapOf(handle);
    if (map && key)
        map->Remove(key);
}

int32_t QV_EnumDataMapBegin(DataMapHandle handle, const char** key, const char** value, int32_t* length)
{
    DataMap* map = MapOf(handle);
    const auto* entry = map ? map->EnumBegin() : nullptr;
    if (!entry)
        return 0;
    WriteEntry(entry, key, value, length);
    return 1;
}

int32_t QV_EnumDataMapNext(DataMapHandle handle, const char** key, const char** value, int32_t* length)
{
    DataMap* map = MapOf(handle);
    const auto* entry = map ? map->EnumNext() : nullptr;
    if (!entry)
        return 0;
    WriteEntry(entry, key, value, length);
    return 1;
}

void QV_GetNestedAttribute(DataMapHandle handle, const char* path, char** text, int32_t* length)
{
    DataMap* map = MapOf(handle);
    int32_t ignored = 0;
    char* ignoredText = nullptr;
    if (!length)
        length = &ignored;
    if (!text)
        text = &ignoredText;
    if (!map || !path) {
        *length = 0;
        return;
    }
    GetNested(*map, path, text, length);
    if (text == &ignoredText)
        std::free(ignoredText);
}

void QV_FreeNestedAttribute(char** text)
{
    if (!text)
        return;
    std::free(*text);
    *text = nullptr;
}

void QV_SetNestedAttribute(DataMapHandle handle, const char* path, const char* const* value, int32_t length)
{
    DataMap* map = MapOf(handle);
    if (!map || !path || length < 0)
        return;
    if (length > 0 && (!value || !*value))
        return;
    SetNested(*map, path, length > 0 ? std::string_view(*value, static_cast<size_t>(length)) : std::string_view());
}
