// Phrase translation through the language files beside the program.
#pragma once

#include <api/Types.h>

// (UTF-8 phrase key) -> its translation, or the key pointer itself when no language file has it;
// the text stays valid for the life of the process.
QV_API const char* QV_GetPhrase(const char* key);
