#pragma once

#include <common/LanguageFile.h>
#include <common/SharedHandle.h>
#include <common/TextConversion.h>

#include <vector>

// The language files of the program's folder, loaded in order of preference: the chosen
// language, the phone's language, then the fallback 0x0819. Phrases come from the first file
// that has them; a key none has is shown as it is.
class LanguageManager {
public:
    static constexpr int32_t kFallbackLanguage = 0x0819;

    // Loads the language of the setting "Region/Language" (0: none chosen).
    LanguageManager();

    void Load(int32_t wanted);
    // The text for the key, or the very key pointer when no file has it.
    const char* Translate(const char* key) const;

    const char* LangName() const { return m_langName; }
    int32_t MaxEntries() const { return m_maxEntries; }
    const std::vector<SharedHandle<LanguageFile>>& Files() const { return m_files; }

    // A name of hex digits followed by ".lang" gives its LANGID; anything else is no language file.
    static bool ParseFileName(const WCHAR* name, int32_t& langId);
    // The LANGIDs of the "*.lang" files in a folder (ending in a backslash), as listed.
    static std::vector<int32_t> AvailableLanguages(const WideString& folder);
    // The first available equal to wanted, else the last of the same primary language, else 0.
    static int32_t ChooseLanguage(const std::vector<int32_t>& available, int32_t wanted);

private:
    void LoadFile(const WideString& folder, int32_t langId);

    const char* m_langName { nullptr };
    int32_t m_maxEntries { 0 };
    std::vector<SharedHandle<LanguageFile>> m_files;
};

// The deliverable's one language manager, made on first use; null only when out of memory.
LanguageManager* GetLanguageManager();
// Every text shown to the user goes through here: the translation of a UTF-8 phrase key.
const char* TranslatePhrase(const char* key);
// Drops the deliverable's language manager; the next translation loads the files again.
void ReleaseLanguageManager();
