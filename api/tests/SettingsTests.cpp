#include <api/Api.h>

#include <DeviceTest.h>

#include <string>
#include <vector>

namespace {

const WCHAR* const kSettingsKey = u"SOFTWARE\\Yarvo\\Settings";

// Each test starts on an empty device with no library state.
class Settings : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        QV_API_Cleanup();
        QV_DeleteSettings();
        QV_API_Cleanup();
    }
    void TearDown() override { QV_API_Cleanup(); }
};

// The registry value of a setting as stored: its type and its raw bytes.
struct StoredValue {
    bool present { false };
    DWORD type { 0 };
    std::vector<BYTE> bytes;

    std::u16string Text() const
    {
        std::u16string text(bytes.size() / 2, u'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        return text;
    }
};

StoredValue ReadStored(const WCHAR* name)
{
    StoredValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
        value.bytes.resize(size);
        value.present = RegQueryValueExW(key, name, nullptr, &value.type, value.bytes.data(), &size) == ERROR_SUCCESS;
        value.bytes.resize(size);
    }
    RegCloseKey(key);
    return value;
}

void WriteStored(const WCHAR* name, DWORD type, const void* bytes, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(bytes), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

std::string GetString(const char* name, const char* defaultText, int32_t size = 260)
{
    std::vector<char> buffer(static_cast<size_t>(size), 'x');
    QV_GetSettingString(name, defaultText, buffer.data(), size);
    return buffer.data();
}

std::string GetEncrypted(const char* name, int32_t size = 128)
{
    std::vector<char> buffer(static_cast<size_t>(size), 'x');
    QV_GetEncryptedSettingString(name, "", buffer.data(), size);
    return buffer.data();
}

TEST_F(Settings, FirstReaderDefaultWinsWhileTheRegistryHasNoValue)
{
    EXPECT_EQ(QV_GetSettingLong("Display/ShowAvatars", 1), 1);
    EXPECT_EQ(QV_GetSettingLong("Display/ShowAvatars", 0), 1);
    EXPECT_EQ(GetString("Display/Theme", "Classic"), "Classic");
    EXPECT_EQ(GetString("Display/Theme", "Other"), "Classic");
    // Defaults are not written.
    EXPECT_FALSE(ReadStored(u"Display/ShowAvatars").present);
}

TEST_F(Settings, WritesGoThroughAtOnceAsTextWithItsZero)
{
    QV_SetSettingLong("Core/Ping/DefaultInterval", -45);
    EXPECT_EQ(QV_GetSettingLong("Core/Ping/DefaultInterval", 7), -45);
    StoredValue stored = ReadStored(u"Core/Ping/DefaultInterval");
    ASSERT_TRUE(stored.present);
    EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(stored.Text(), std::u16string(u"-45\0", 4));

    QV_SetSettingString("Connection/Proxy/Host", "pr\xc3\xb6xy.example");
    EXPECT_EQ(ReadStored(u"Connection/Proxy/Host").Text(), std::u16string(u"pr\u00f6xy.example\0", 14));
}

TEST_F(Settings, EmptyTextDeletesTheValue)
{
    QV_SetSettingString("Connection/Proxy/Username", "someone");
    ASSERT_TRUE(ReadStored(u"Connection/Proxy/Username").present);
    QV_SetSettingString("Connection/Proxy/Username", "");
    EXPECT_FALSE(ReadStored(u"Connection/Proxy/Username").present);
    EXPECT_EQ(GetString("Connection/Proxy/Username", "default"), "");
    QV_API_Cleanup();
    EXPECT_EQ(GetString("Connection/Proxy/Username", "default"), "default");
}

TEST_F(Settings, StringReadsAreCutToTheBufferAndAlwaysTerminated)
{
    std::string forty(40, 'k');
    QV_SetSettingString("connection.user", forty.c_str());
    EXPECT_EQ(GetString("connection.user", "", 33), std::string(32, 'k'));
    EXPECT_EQ(GetString("connection.user", "", 1), "");
    EXPECT_EQ(GetString("connection.user", "", 41), forty);
}

TEST_F(Settings, NullBufferReadMakesNoCacheEntry)
{
    QV_GetSettingString("Display/TabSize", "3", nullptr, 0);
    // Still a first read afterwards: the registry's value is taken, not the earlier default.
    WriteStored(u"Display/TabSize", REG_SZ, u"9", 4);
    EXPECT_EQ(QV_GetSettingLong("Display/TabSize", 3), 9);
}

TEST_F(Settings, DeleteSettingsForgetsEverything)
{
    QV_SetSettingLong("Interface/KineticScrolling", 1);
    EXPECT_EQ(QV_DeleteSettings(), 0);
    EXPECT_FALSE(ReadStored(u"Interface/KineticScrolling").present);
    EXPECT_EQ(QV_GetSettingLong("Interface/KineticScrolling", 5), 5);
}

TEST_F(Settings, StoredValuesAreOutsideInput)
{
    // Whatever another writer left: long values are read whole, a missing terminator does not
    // matter, and a value that is not text counts as missing.
    std::u16string longList(300, u's');
    WriteStored(u"Connection/Servers/List", REG_SZ, longList.c_str(), static_cast<DWORD>((longList.size() + 1) * 2));
    std::u16string unterminated(128, u'u');
    WriteStored(u"Core/Display/Font/Name", REG_SZ, unterminated.data(), static_cast<DWORD>(unterminated.size() * 2));
    DWORD number = 42;
    WriteStored(u"Display/AlwaysOnTop", REG_DWORD, &number, sizeof number);
    WriteStored(u"Display/GroupTraffic", REG_SZ, u"", 0);

    EXPECT_EQ(GetString("Connection/Servers/List", "", 400), std::string(300, 's'));
    EXPECT_EQ(GetString("Core/Display/Font/Name", "", 400), std::string(128, 'u'));
    EXPECT_EQ(QV_GetSettingLong("Display/AlwaysOnTop", 1), 1);
    EXPECT_EQ(GetString("Display/GroupTraffic", "all"), "");
}

TEST_F(Settings, EncipheredTextIsStoredAsHexAndReadsBack)
{
    const char* digest = "0123456789abcdef0123456789abcdef";
    QV_SetEncryptedSettingString("connection.epwd", digest);
    StoredValue stored = ReadStored(u"connection.epwd");
    ASSERT_TRUE(stored.present);
    std::u16string hex = stored.Text();
    ASSERT_EQ(hex.size(), 67u);
    hex.pop_back();
    EXPECT_EQ(hex.find_first_not_of(u"0123456789abcdef"), std::u16string::npos);
    EXPECT_EQ(GetEncrypted("connection.epwd"), digest);
    EXPECT_EQ(GetEncrypted("connection.epwd", 33), digest);
    EXPECT_EQ(GetEncrypted("connection.epwd", 11), "0123456789");

    QV_SetEncryptedSettingString("connection.epwd", "");
    EXPECT_FALSE(ReadStored(u"connection.epwd").present);
    EXPECT_EQ(GetEncrypted("connection.epwd"), "");
}

TEST_F(Settings, EncipheredReadOfNothingStoredGivesTheDefault)
{
    char buffer[16] = "untouched";
    QV_GetEncryptedSettingString("connection.epwd", "", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    QV_GetEncryptedSettingString("connection.epwd", "", nullptr, 16);
}

// Writes in one process, reads in the next: what a restart of the program sees.
const testdevice::ChildAction kWriteSettings("write settings", [] {
    QV_SetSettingLong("Display/ShowAvatars", 0);
    QV_SetSettingString("Connection/Proxy/Host", "proxy.example");
    QV_SetSettingString("Connection/Servers/List", std::string(200, 'h').c_str());
    QV_SetEncryptedSettingString("connection.epwd", "0123456789abcdef0123456789abcdef");
    // Longer than the old 127-unit read limit once in hex.
    QV_SetEncryptedSettingString("connection.long", std::string(100, 'p').c_str());
    QV_SetSettingString("Connection/Proxy/Username", "gone");
    QV_SetSettingString("Connection/Proxy/Username", "");
    return 0;
});

const testdevice::ChildAction kReadSettings("read settings", [] {
    bool ok = QV_GetSettingLong("Display/ShowAvatars", 1) == 0
        && GetString("Connection/Proxy/Host", "") == "proxy.example"
        && GetString("Connection/Servers/List", "", 257) == std::string(200, 'h')
        && GetEncrypted("connection.epwd", 33) == "0123456789abcdef0123456789abcdef"
        && GetEncrypted("connection.long", 128) == std::string(100, 'p')
        && GetString("Connection/Proxy/Username", "none") == "none";
    return ok ? 0 : 1;
});

TEST_F(Settings, SurviveARestartOfTheProcess)
{
    ASSERT_EQ(testdevice::RunChild("write settings"), 0);
    EXPECT_EQ(testdevice::RunChild("read settings"), 0);
}


}
