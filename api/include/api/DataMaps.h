// Data maps: ordered text keys (matched without regard to ASCII case) to byte-string values,
// and their wire encoding: key, a zero byte, a two-byte big-endian length, the value.
// Pointers returned into a map stay valid until that entry changes or the map goes.
#pragma once

#include <api/Types.h>

#include <cstdint>

// A new empty map with one reference.
QV_API DataMapHandle QV_CreateDataMap();
// Drops one reference; destroys the map at zero; null is ignored.
QV_API void QV_ReleaseDataMap(DataMapHandle map);
// Merges the decoded entries of bytes[0, length) into the map; 1, or 0 for malformed input
// (the entries read before the fault stay).
QV_API int32_t QV_ParseDataMap(DataMapHandle map, const void* bytes, int32_t length);
// Removes every entry.
QV_API void QV_ClearDataMap(DataMapHandle map);
// The encoding's length; also writes the encoding when buffer is not null (call first with null).
QV_API int32_t QV_EncodeDataMap(DataMapHandle map, void* buffer);
// 1 with the value and its length for a present key; 0 and the outs untouched otherwise.
QV_API int32_t QV_GetDataMapEntry(DataMapHandle map, const char* key, const char** value, int32_t* length);
// The value (always followed by a zero byte), or null for an absent key.
QV_API const char* QV_GetDataMapString(DataMapHandle map, const char* key);
// The value read as a signed decimal; 0 when absent.
QV_API int32_t QV_GetDataMapInt(DataMapHandle map, const char* key);
// The value read as an unsigned 64-bit decimal (a minus negates, overflow gives all ones); 0 when absent.
QV_API uint64_t QV_GetDataMapInt64(DataMapHandle map, const char* key);
// Stores a copy of bytes[0, length) under the key, replacing any value.
QV_API void QV_SetDataMapEntry(DataMapHandle map, const char* key, const void* bytes, int32_t length);
// Stores the text's bytes without its terminating zero.
QV_API void QV_SetDataMapString(DataMapHandle map, const char* key, const char* text);
// Stores the value as decimal text.
QV_API void QV_SetDataMapInt(DataMapHandle map, const char* key, int32_t value);
// Removes the key; an absent key is ignored.
QV_API void QV_RemoveDataMapEntry(DataMapHandle map, const char* key);
// Moves the map's one cursor to the first entry; 1 with the outs written, or 0 when empty.
QV_API int32_t QV_EnumDataMapBegin(DataMapHandle map, const char** key, const char** value, int32_t* length);
// Advances the cursor; 1 with the outs written, or 0 past the last entry.
QV_API int32_t QV_EnumDataMapNext(DataMapHandle map, const char** key, const char** value, int32_t* length);
// Reads "a.b.c" through maps encoded in values: a new text (free it with QV_FreeNestedAttribute)
// and its length; length 0 and *text untouched when an entry on the way is missing.
QV_API void QV_GetNestedAttribute(DataMapHandle map, const char* path, char** text, int32_t* length);
// Frees a text of QV_GetNestedAttribute and sets the pointer to null.
QV_API void QV_FreeNestedAttribute(char** text);
// Writes "a.b.c" through maps encoded in values; length 0 removes the entry, and a nested map
// left empty is removed from its parent, level by level.
QV_API void QV_SetNestedAttribute(DataMapHandle map, const char* path, const char* const* value, int32_t length);
