// The library's own language module: the same translation every deliverable builds in.
#include <api/Phrases.h>

#include <language/LanguageManager.h>

const char* QV_GetPhrase(const char* key)
{
    return TranslatePhrase(key);
}
