#include <language/LanguageManager.h>

#include <api/Api.h>

#include <DeviceTest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Entries(std::initializer_list<std::pair<std::string, std::string>> entries)
{
    std::string bytes;
    for (const auto& [key, value] : entries) {
        bytes += key;
        bytes.push_back('\0');
        bytes += value;
        bytes.push_back('\0');
    }
    return bytes;
}

// Language files in a folder of their own, named as the program's folder by "ExecutablePath".
class Languages : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        QV_API_Cleanup();
        QV_DeleteSettings();
        ASSERT_TRUE(CreateDirectoryW(u"\\Lang", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        QV_SetSettingString("ExecutablePath", "\\Lang\\Yarvo.exe");
        device = GetUserDefaultLangID();
    }
    void TearDown() override
    {
        ReleaseLanguageManager();
        QV_API_Cleanup();
    }

    void WriteLanguage(int32_t langId, const std::string& bytes)
    {
        char name[32];
        std::snprintf(name, sizeof name, "\\Lang\\%04x.lang", static_cast<unsigned>(langId));
        std::u16string path(name, name + std::strlen(name));
        ASSERT_TRUE(testdevice::WriteDeviceFile(path.c_str(), bytes));
    }

    static std::vector<int32_t> LoadedIds(const LanguageManager& manager)
    {
        std::vector<int32_t> ids;
        for (const auto& file : manager.Files())
            ids.push_back(file->LangId());
        return ids;
    }

    int32_t device { 0 };
};

TEST_F(Languages, ChosenLanguageFallsBackToTheSamePrimaryLanguage)
{
    if ((device & 0xFF) == 0x07 || (device & 0xFF) == 0x0C || device == LanguageManager::kFallbackLanguage)
        GTEST_SKIP() << "the device's own language takes part here";
    WriteLanguage(0x0407, Entries({ { "lang-name", "Deutsch" }, { "ok", "OK (de)" } }));
    WriteLanguage(0x040C, Entries({ { "lang-name", "Fran\xc3\xa7" "ais" }, { "ok", "OK (fr)" } }));
    WriteLanguage(0x0819, Entries({ { "only in fallback", "fallback" } }));
    QV_SetSettingLong("Region/Language", 0x0C07);

    LanguageManager manager;
    EXPECT_EQ(LoadedIds(manager), (std::vector<int32_t> { 0x0407, 0x0819 }));
    EXPECT_STREQ(manager.LangName(), "Deutsch");
    EXPECT_EQ(manager.MaxEntries(), 2);
    EXPECT_STREQ(manager.Translate("ok"), "OK (de)");
    EXPECT_STREQ(manager.Translate("only in fallback"), "fallback");
    const char* key = "in no file";
    EXPECT_EQ(manager.Translate(key), key);
}

TEST_F(Languages, WithoutAChoiceTheDevicesLanguageAndTheFallbackLoad)
{
    if (device == LanguageManager::kFallbackLanguage)
        GTEST_SKIP() << "the device's language is the fallback itself";
    WriteLanguage(device, Entries({ { "lang-name", "Device" }, { "ok", "OK (device)" } }));
    WriteLanguage(0x0819, Entries({ { "ok", "OK (fallback)" }, { "cancel", "Cancel (fallback)" } }));

    LanguageManager manager;
    EXPECT_EQ(LoadedIds(manager), (std::vector<int32_t> { device, 0x0819 }));
    EXPECT_STREQ(manager.LangName(), "Device");
    EXPECT_STREQ(manager.Translate("ok"), "OK (device)");
    EXPECT_STREQ(manager.Translate("cancel"), "Cancel (fallback)");
}

TEST_F(Languages, ChoosingTheFallbackLoadsItOnce)
{
    WriteLanguage(0x0819, Entries({ { "lang-name", "Fallback" } }));
    QV_SetSettingLong("Region/Language", 0x0819);
    LanguageManager manager;
    std::vector<int32_t> ids = LoadedIds(manager);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), 0x0819);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x0819), 1);
    EXPECT_EQ(manager.MaxEntries(), 1);
}

TEST_F(Languages, NoFilesShowEveryKeyAsItIs)
{
    const char* key = "confirm exit (title)";
    EXPECT_EQ(TranslatePhrase(key), key);
    EXPECT_EQ(QV_GetPhrase(key), key);
}

TEST_F(Languages, OnlyHexNamedLangFilesAreAvailable)
{
    for (const char16_t* name : { u"\\Lang\\0407.lang", u"\\Lang\\0C07.LANG", u"\\Lang\\english.lang",
                                  u"\\Lang\\0409.txt", u"\\Lang\\.lang" })
        ASSERT_TRUE(testdevice::WriteDeviceFile(name, Entries({ { "k", "v" } })));
    std::vector<int32_t> available = LanguageManager::AvailableLanguages(u"\\Lang\\");
    std::sort(available.begin(), available.end());
    EXPECT_EQ(available, (std::vector<int32_t> { 0x0407, 0x0C07 }));
}

// Runs in a child process whose simulated phone speaks the fallback language 0x0819.
const testdevice::ChildAction kFallbackDevice("language files on a fallback-language device", [] {
    if (GetUserDefaultLangID() != LanguageManager::kFallbackLanguage)
        return 2;
    LanguageManager manager;
    std::vector<int32_t> ids;
    for (const auto& file : manager.Files())
        ids.push_back(file->LangId());
    bool hasFallbackFile = GetFileAttributesW(u"\\Lang\\0819.lang") != INVALID_FILE_ATTRIBUTES;
    std::vector<int32_t> expected = hasFallbackFile ? std::vector<int32_t> { 0x0407, 0x0819 } : std::vector<int32_t> { 0x0407 };
    return ids == expected ? 0 : 1;
});

TEST_F(Languages, OnAFallbackLanguageDeviceTheFallbackStepLoadsNothing)
{
    testdevice::WriteHostFile(root + "/.device/simulator.ini", "language = 0819\n");
    WriteLanguage(0x0407, Entries({ { "lang-name", "Deutsch" } }));
    QV_SetSettingLong("Region/Language", 0x0407);
    // Without a file for the device's language: only the chosen file.
    EXPECT_EQ(testdevice::RunChild("language files on a fallback-language device"), 0);
    // With one: it loads as the device's language, once.
    WriteLanguage(0x0819, Entries({ { "k", "v" } }));
    EXPECT_EQ(testdevice::RunChild("language files on a fallback-language device"), 0);
}

TEST(LanguageChoice, Table)
{
    struct Case {
        std::vector<int32_t> available;
        int32_t wanted;
        int32_t chosen;
    };
    const Case cases[] = {
        { { 0x0407, 0x0409 }, 0x0409, 0x0409 },
        { { 0x0407, 0x0409 }, 0x0C07, 0x0407 },
        { { 0x0807, 0x0407 }, 0x0C07, 0x0407 },
        { { 0x0407, 0x0409 }, 0x040C, 0 },
        { {}, 0x0409, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageManager::ChooseLanguage(c.available, c.wanted), c.chosen) << std::hex << c.wanted;
}

}
