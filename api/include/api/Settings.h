// Settings: named texts kept in the registry under HKEY_CURRENT_USER "SOFTWARE\Yarvo\Settings",
// one value per full name, cached after the first read or write. Every reader passes its default;
// when the registry has no value, the first reader's default holds for the whole process.
#pragma once

#include <api/Types.h>

// (name, default) -> the setting read as a signed decimal (atol); 0 when not numeric.
QV_API int32_t QV_GetSettingLong(const char* name, int32_t defaultValue);
// (name, default text or null, buffer or null, buffer size in bytes) -> nothing; copies the text
// cut to size - 1 bytes and a zero byte; a null buffer does nothing at all.
QV_API void QV_GetSettingString(const char* name, const char* defaultText, char* buffer, int32_t size);
// (name, value) -> nothing; stores the decimal text and writes it to the registry at once.
QV_API void QV_SetSettingLong(const char* name, int32_t value);
// (name, text or null) -> nothing; stores and writes it at once; an empty text deletes the value.
QV_API void QV_SetSettingString(const char* name, const char* text);
// () -> the registry's result code of deleting "SOFTWARE\Yarvo" (0 on success); forgets every
// cached setting and deletes the settings key with it.
QV_API int32_t QV_DeleteSettings(void);
// (name, text or null) -> nothing; stores the text enciphered under a key from this device.
QV_API void QV_SetEncryptedSettingString(const char* name, const char* text);
// (name, default text or null, buffer or null, buffer size) -> nothing; copies the deciphered
// text, or the default unchanged when nothing is stored, cut to size - 1 bytes and a zero byte.
QV_API void QV_GetEncryptedSettingString(const char* name, const char* defaultText, char* buffer, int32_t size);
