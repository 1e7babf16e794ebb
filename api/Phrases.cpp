// The library's own language module: the same translation every deliverable builds in.
#include <api/Phrases.h>

#include <common/LanguageManager.h>

const char* QV_GetPhrase(const char* key)
{
    return TranslatePhrase(key);
}
