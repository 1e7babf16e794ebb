// The translation of a phrase key as a window shows it.
#pragma once

#include <api/Phrases.h>
#include <common/TextConversion.h>

inline WideString Phrase(const char* key)
{
    return Utf8ToWide(QV_GetPhrase(key));
}
