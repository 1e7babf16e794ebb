#include <language/LanguageManager.h>

#include <api/Names.h>
#include <api/Settings.h>
#include <common/TextConversion.h>
#include <language/ProgramFolder.h>

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

LanguageManager* s_manager = nullptr;

}

LanguageManager::LanguageManager()
{
    Load(QV_GetSettingLong(kSettingLanguage, 0));
}

bool LanguageManager::ParseFileName(const WCHAR* name, int32_t& langId)
{
    uint32_t value = 0;
    int digits = 0;
    for (; *name; ++name, ++digits) {
        char16_t c = *name;
        int v = HexDigitValue(c);
        if (v < 0 || digits >= 8)
            break;
        value = value * 16 + static_cast<uint32_t>(v);
    }
    if (digits == 0 || lstrcmpiW(name, u".lang") != 0)
        return false;
    langId = static_cast<int32_t>(value);
    return true;
}

std::vector<int32_t> LanguageManager::AvailableLanguages(const WideString& folder)
{
    std::vector<int32_t> available;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + u"*.lang").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return available;
    do {
        int32_t langId = 0;
        if (ParseFileName(found.cFileName, langId))
            available.push_back(langId);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return available;
}

int32_t LanguageManager::ChooseLanguage(const std::vector<int32_t>& available, int32_t wanted)
{
    if (std::find(available.begin(), available.end(), wanted) != available.end())
        return wanted;
    int32_t samePrimary = 0;
    for (int32_t langId : available) {
        if ((langId & 0xFF) == (wanted & 0xFF))
            samePrimary = langId;
    }
    return samePrimary;
}

void LanguageManager::Load(int32_t wanted)
{
    WideString folder = GetProgramFolder();
    std::vector<int32_t> available = AvailableLanguages(folder);
    int32_t device = GetUserDefaultLangID();

    m_files.clear();
    m_maxEntries = 0;
    m_langName = nullptr;

    if (wanted != 0) {
        if (int32_t chosen = ChooseLanguage(available, wanted)) {
            wanted = chosen;
            LoadFile(folder, wanted);
        }
    }
    if (device != wanted) {
        if (int32_t chosen = ChooseLanguage(available, device)) {
            device = chosen;
            LoadFile(folder, device);
        }
    }
    if (wanted != kFallbackLanguage && device != kFallbackLanguage)
        LoadFile(folder, kFallbackLanguage);
}

void LanguageManager::LoadFile(const WideString& folder, int32_t langId)
{
    char name[16];
    std::snprintf(name, sizeof name, "%04x.lang", static_cast<unsigned>(langId) & 0xFFFFu);
    std::string path = WideToUtf8(folder) + name;
    SharedHandle<LanguageFile> file;
    SharedHandle<LanguageFile>::Create(file, new LanguageFile(path.c_str(), langId));
    m_maxEntries = std::max(m_maxEntries, file->Count());
    if (m_files.empty())
        m_langName = file->Lookup("lang-name");
    m_files.push_back(file);
}

const char* LanguageManager::Translate(const char* key) const
{
    for (const auto& file : m_files) {
        if (const char* value = file->Lookup(key))
            return value;
    }
    return key;
}

LanguageManager* GetLanguageManager()
{
    if (!s_manager)
        s_manager = new (std::nothrow) LanguageManager;
    return s_manager;
}

const char* TranslatePhrase(const char* key)
{
    LanguageManager* manager = GetLanguageManager();
    return manager ? manager->Translate(key) : key;
}

void ReleaseLanguageManager()
{
    delete s_manager;
    s_manager = nullptr;
}
