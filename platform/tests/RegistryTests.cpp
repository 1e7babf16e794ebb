#include <DeviceTest.h>

#include "HostSyncCalls.h"
#include "kernel/DeviceRoot.h"
#include "registry/Hive.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

using testdevice::DeviceTest;

constexpr const char16_t* kSettings = u"SOFTWARE\\Yarvo\\Settings";

class Registry : public DeviceTest {
protected:
    HKEY Create(HKEY root, const char16_t* path)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
        return key;
    }
    LONG SetText(HKEY key, const char16_t* name, const std::u16string& text)
    {
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * 2));
    }
    // Reads the way the settings store does: a 256-byte buffer, any type.
    LONG ReadSetting(const char16_t* name, std::u16string& text)
    {
        HKEY key;
        LONG e = RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_QUERY_VALUE, &key);
        if (e != ERROR_SUCCESS)
            return e;
        BYTE buffer[256] = {};
        DWORD size = sizeof buffer;
        DWORD type = 0;
        e = RegQueryValueExW(key, name, nullptr, &type, buffer, &size);
        RegCloseKey(key);
        if (e == ERROR_SUCCESS)
            text = reinterpret_cast<const char16_t*>(buffer);
        return e;
    }
};

TEST_F(Registry, ValuesRoundTripTable)
{
    HKEY key = Create(HKEY_CURRENT_USER, kSettings);
    DWORD number = 0x12345678;
    const BYTE blob[] = { 0, 1, 2, 0xFF };
    struct Case {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> bytes;
    };
    auto text = [](const std::u16string& s) {
        auto* p = reinterpret_cast<const BYTE*>(s.c_str());
        return std::vector<BYTE>(p, p + (s.size() + 1) * 2);
    };
    const Case cases[] = {
        { u"Connection/Proxy/Host", REG_SZ, text(u"proxy.example") },
        { u"advanced.powersave", REG_SZ, text(u"1") },
        { u"Unicode", REG_SZ, text(u"gr\u00fc\u00df \U0001F600") },
        { u"Number", REG_DWORD, std::vector<BYTE>(reinterpret_cast<BYTE*>(&number), reinterpret_cast<BYTE*>(&number) + 4) },
        { u"Blob", REG_BINARY, std::vector<BYTE>(blob, blob + sizeof blob) },
        { u"Empty", REG_BINARY, {} },
        { nullptr, REG_SZ, text(u"default value") },
    };
    for (const auto& c : cases)
        ASSERT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size())), ERROR_SUCCESS);
    RegCloseKey(key);

    HKEY read;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\YARVO\\settings", 0, KEY_QUERY_VALUE, &read), ERROR_SUCCESS);
    for (const auto& c : cases) {
        DWORD type = 0;
        DWORD size = 0;
        ASSERT_EQ(RegQueryValueExW(read, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(size, c.bytes.size());
        std::vector<BYTE> got(size + 1);
        ASSERT_EQ(RegQueryValueExW(read, c.name, nullptr, &type, got.data(), &size), ERROR_SUCCESS);
        got.resize(size);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(got, c.bytes);
    }
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExW(read, u"CONNECTION/proxy/HOST", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(read, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(read);
}

TEST_F(Registry, TextLongerThan127UnitsDoesNotFitTheSettingsBuffer)
{
    HKEY key = Create(HKEY_CURRENT_USER, kSettings);
    struct Case {
        size_t units;
        LONG result;
    };
    const Case cases[] = { { 0, ERROR_SUCCESS }, { 127, ERROR_SUCCESS }, { 128, ERROR_MORE_DATA }, { 400, ERROR_MORE_DATA } };
    for (const auto& c : cases) {
        std::u16string value(c.units, u'k');
        ASSERT_EQ(SetText(key, u"connection.epwd", value), ERROR_SUCCESS);
        BYTE buffer[256];
        DWORD size = sizeof buffer;
        EXPECT_EQ(RegQueryValueExW(key, u"connection.epwd", nullptr, nullptr, buffer, &size), c.result) << c.units;
        EXPECT_EQ(size, (c.units + 1) * 2); // the size needed, also when it does not fit
        if (c.result == ERROR_SUCCESS) {
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), value);
        }
    }
    RegCloseKey(key);
}

TEST_F(Registry, DeletingKeysTakesTheirSubKeys)
{
    HKEY settings = Create(HKEY_CURRENT_USER, kSettings);
    HKEY deeper = Create(HKEY_CURRENT_USER, u"SOFTWARE\\Yarvo\\Settings\\Deeper\\Still");
    SetText(settings, u"Display/Theme", u"dark");
    SetText(deeper, u"x", u"y");
    RegCloseKey(deeper);

    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, kSettings), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Yarvo"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Yarvo"), ERROR_FILE_NOT_FOUND);

    // A handle to a deleted key answers that the key is gone.
    std::u16string text;
    EXPECT_EQ(SetText(settings, u"Display/Theme", u"light"), ERROR_KEY_DELETED);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(settings, u"Display/Theme", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    RegCloseKey(settings);
    HKEY gone;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Yarvo\\Settings\\Deeper", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadSetting(u"Display/Theme", text), ERROR_FILE_NOT_FOUND);
    HKEY software;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE", 0, KEY_READ, &software), ERROR_SUCCESS);
    RegCloseKey(software);
}

// RegDeleteKey deletes a named sub-key; asked for no name it refuses and the open key keeps
// its values and sub-keys.
TEST_F(Registry, DeletingWithoutASubKeyNameKeepsTheOpenKey)
{
    const char16_t* const names[] = { nullptr, u"", u"\\", u"\\\\" };
    HKEY settings = Create(HKEY_CURRENT_USER, kSettings);
    HKEY deeper = Create(settings, u"Deeper");
    SetText(settings, u"Display/Theme", u"dark");
    RegCloseKey(deeper);
    for (const char16_t* name : names) {
        SCOPED_TRACE(name ? std::to_string(std::char_traits<char16_t>::length(name)) + " units" : "null");
        EXPECT_EQ(RegDeleteKeyW(settings, name), ERROR_INVALID_PARAMETER);
        std::u16string text;
        EXPECT_EQ(ReadSetting(u"Display/Theme", text), ERROR_SUCCESS);
        EXPECT_EQ(text, u"dark");
        HKEY still;
        ASSERT_EQ(RegOpenKeyExW(settings, u"Deeper", 0, KEY_READ, &still), ERROR_SUCCESS);
        RegCloseKey(still);
    }
    EXPECT_EQ(RegDeleteKeyW(settings, u"Deeper"), ERROR_SUCCESS);
    RegCloseKey(settings);
}

// A name buffer too small for the name and its terminator is ERROR_MORE_DATA: nothing is
// written past the buffer and the size given is left as it was.
TEST_F(Registry, EnumeratingIntoTooSmallANameBuffer)
{
    HKEY key = Create(HKEY_CURRENT_USER, kSettings);
    SetText(key, u"Theme", u"dark");
    struct Case {
        DWORD size;
        LONG result;
        DWORD size_after;
    };
    const Case cases[] = {
        { 0, ERROR_MORE_DATA, 0 },
        { 1, ERROR_MORE_DATA, 1 },
        { 5, ERROR_MORE_DATA, 5 },
        { 6, ERROR_SUCCESS, 5 },
        { 16, ERROR_SUCCESS, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::u16string name(20, u'#');
        DWORD n = c.size;
        DWORD type = 0;
        EXPECT_EQ(RegEnumValueW(key, 0, name.data(), &n, nullptr, &type, nullptr, nullptr), c.result);
        EXPECT_EQ(n, c.size_after);
        if (c.result == ERROR_SUCCESS) {
            EXPECT_EQ(name.substr(0, 6), std::u16string(u"Theme", 6));
            EXPECT_EQ(type, DWORD(REG_SZ));
        }
        EXPECT_EQ(name.substr(std::max<DWORD>(c.size, 6)), std::u16string(20 - std::max<DWORD>(c.size, 6), u'#'))
            << "nothing past the buffer";
    }
    RegCloseKey(key);
}

TEST_F(Registry, DeleteValueAndEnumerateInCreationOrder)
{
    HKEY key = Create(HKEY_CURRENT_USER, kSettings);
    for (const char16_t* name : { u"b", u"a", u"c" })
        SetText(key, name, name);
    EXPECT_EQ(RegDeleteValueW(key, u"A"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"a"), ERROR_FILE_NOT_FOUND);
    std::vector<std::u16string> names;
    WCHAR name[16];
    for (DWORD i = 0;; ++i) {
        DWORD n = 16;
        LONG e = RegEnumValueW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr);
        if (e == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(e, ERROR_SUCCESS);
        names.emplace_back(name, n);
    }
    EXPECT_EQ(names, (std::vector<std::u16string> { u"b", u"c" }));
    HKEY sub = Create(key, u"Sub");
    RegCloseKey(sub);
    DWORD n = 16;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"Sub");
    RegCloseKey(key);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

// A change counts as written only once the hive file and its rename are on the disk.
TEST_F(Registry, AChangeTheDiskRefusesIsReportedAndNotKept)
{
    HKEY key = Create(HKEY_CURRENT_USER, kSettings);
    ASSERT_EQ(SetText(key, u"stored", u"yes"), ERROR_SUCCESS);
    for (auto failing : { host_sync::Failing::Files, host_sync::Failing::Folders }) {
        host_sync::Scope sync(failing);
        EXPECT_EQ(SetText(key, u"refused", u"no"), ERROR_CANTWRITE) << static_cast<int>(failing);
    }
    std::u16string text;
    EXPECT_EQ(ReadSetting(u"stored", text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"yes");
    RegCloseKey(key);
}

// Value names are at most 255 units; a longer one is refused and the hive on disk stays whole.
TEST_F(Registry, ValueNamesOverTheLimitAreRefused)
{
    HKEY key = Create(HKEY_CURRENT_USER, kSettings);
    ASSERT_EQ(SetText(key, u"before", u"kept"), ERROR_SUCCESS);
    struct Case {
        size_t units;
        LONG result;
    };
    const Case cases[] = { { 255, ERROR_SUCCESS }, { 256, ERROR_INVALID_PARAMETER }, { 65535, ERROR_INVALID_PARAMETER },
                           { 65536, ERROR_INVALID_PARAMETER }, { 65537, ERROR_INVALID_PARAMETER } };
    for (const auto& c : cases) {
        std::u16string name(c.units, u'n');
        EXPECT_EQ(SetText(key, name.c_str(), u"v"), c.result) << c.units;
        DWORD size = 0;
        LONG found = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, &size);
        EXPECT_EQ(found, c.result == ERROR_SUCCESS ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND) << c.units;
    }
    ASSERT_EQ(SetText(key, u"after", u"kept"), ERROR_SUCCESS);
    RegCloseKey(key);

    std::ifstream in(root + "/.device/registry/user.hive", std::ios::binary);
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::registry::Hive stored = platform::registry::Hive::Parse(bytes);
    platform::registry::Key* settings = stored.Find({ u"SOFTWARE", u"Yarvo", u"Settings" });
    ASSERT_NE(settings, nullptr);
    std::vector<std::u16string> names;
    for (const auto& value : settings->values)
        names.push_back(value.name);
    EXPECT_EQ(names, (std::vector<std::u16string> { u"before", std::u16string(255, u'n'), u"after" }));
}

TEST_F(Registry, OperatorNameLivesInTheMachineHive)
{
    HKEY phone = Create(HKEY_LOCAL_MACHINE, u"System\\State\\Phone");
    SetText(phone, u"Current Operator Name", u"Operator");
    RegCloseKey(phone);
    std::u16string text;
    EXPECT_EQ(ReadSetting(u"Current Operator Name", text), ERROR_FILE_NOT_FOUND); // not in the user hive
    EXPECT_TRUE(std::filesystem::exists(root + "/.device/registry/system.hive"));
}

const testdevice::ChildAction g_write_child("registry write", [] {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 1;
    std::u16string text = u"from child";
    RegSetValueExW(key, u"Child", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>((text.size() + 1) * 2));
    RegCloseKey(key);
    return 0;
});

const testdevice::ChildAction g_read_child("registry read", [] {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return 1;
    WCHAR text[64] = {};
    DWORD size = sizeof text;
    LONG e = RegQueryValueExW(key, u"Parent", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return e == ERROR_SUCCESS && std::u16string(text) == u"from parent" ? 0 : 2;
});

TEST_F(Registry, TwoProcessesSeeEachOthersWrites)
{
    HKEY key = Create(HKEY_CURRENT_USER, kSettings);
    WCHAR text[64];
    DWORD size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(key, u"Child", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(testdevice::RunChild("registry write"), 0);
    size = sizeof text;
    ASSERT_EQ(RegQueryValueExW(key, u"Child", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(text), u"from child");
    SetText(key, u"Parent", u"from parent");
    EXPECT_EQ(testdevice::RunChild("registry read"), 0);
    RegCloseKey(key);
}

// Writes ever-growing generations of 50 values, each value's text naming its generation.
const testdevice::ChildAction g_busy_writer("registry busy writer", [] {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 1;
    for (int generation = 0;; ++generation) {
        for (int i = 0; i < 50; ++i) {
            std::u16string name = u"value" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + std::u16string(1, static_cast<char16_t>(u'0' + i / 26));
            std::u16string text(200 + generation % 300, static_cast<char16_t>(u'a' + generation % 26));
            RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>((text.size() + 1) * 2));
        }
    }
});

TEST_F(Registry, KilledWriterNeverLeavesAPartialHive)
{
    std::mt19937 random(12345);
    std::string hive_path = root + "/.device/registry/user.hive";
    for (int round = 0; round < 12; ++round) {
        auto stamp = [&] {
            std::error_code ignored;
            return std::filesystem::last_write_time(hive_path, ignored);
        };
        auto before = stamp();
        int pid = testdevice::StartChild("registry busy writer");
        ASSERT_GT(pid, 0);
        // Kill it only once it is writing: the hive must have been replaced at least once.
        for (int waited = 0; waited < 30000 && stamp() == before; waited += 2)
            Sleep(2);
        EXPECT_NE(stamp(), before) << "round " << round;
        Sleep(std::uniform_int_distribution<int>(0, 40)(random));
        testdevice::KillChild(pid);

        std::ifstream in(hive_path, std::ios::binary);
        std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        // The file is one whole hive: read back and written again it is the same bytes.
        EXPECT_EQ(platform::registry::Hive::Parse(bytes).Serialize(), bytes) << "round " << round;

        HKEY key;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
        WCHAR name[32];
        std::vector<BYTE> data(4096);
        for (DWORD i = 0;; ++i) {
            DWORD n = 32;
            DWORD size = static_cast<DWORD>(data.size());
            DWORD type = 0;
            LONG e = RegEnumValueW(key, i, name, &n, nullptr, &type, data.data(), &size);
            if (e == ERROR_NO_MORE_ITEMS)
                break;
            ASSERT_EQ(e, ERROR_SUCCESS);
            EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
            auto* text = reinterpret_cast<const char16_t*>(data.data());
            size_t units = size / 2;
            ASSERT_GE(units, 201u);
            EXPECT_EQ(text[units - 1], 0);
            EXPECT_EQ(std::u16string(text, units - 1), std::u16string(units - 1, text[0]));
        }
        RegCloseKey(key);
    }
}

TEST(RegistryHive, CorruptFilesGiveThePartThatCanBeRead)
{
    platform::registry::Hive hive;
    auto& settings = hive.root().AddChild(u"Software").AddChild(u"Settings");
    const BYTE one[] = { '1', 0 };
    settings.SetValue(u"first", REG_SZ, one, 2);
    settings.SetValue(u"second", REG_SZ, one, 2);
    std::vector<BYTE> bytes = hive.Serialize();

    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        size_t values_kept;
    };
    std::vector<BYTE> cut = bytes;
    cut.resize(bytes.size() - 6); // inside the second value
    std::vector<BYTE> huge_count = bytes;
    huge_count[4 + 2 + 4 + 4 - 4] = 0xFF; // the root's child count
    const Case cases[] = {
        { "whole", bytes, 2 },
        { "cut short", cut, 1 },
        { "empty", {}, 0 },
        { "wrong magic", std::vector<BYTE>(bytes.size(), 'x'), 0 },
    };
    for (const auto& c : cases) {
        auto parsed = platform::registry::Hive::Parse(c.bytes);
        auto* key = parsed.Find({ u"software", u"settings" });
        EXPECT_EQ(key ? key->values.size() : 0u, c.values_kept) << c.name;
    }
    platform::registry::Hive::Parse(huge_count); // a count larger than the file reads what is there
}

}
