#include <api/Api.h>

#include <DeviceTest.h>

#include <cstring>
#include <string>

namespace {

class DeviceInfo : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        QV_API_Cleanup();
    }
    void TearDown() override { QV_API_Cleanup(); }
};

void SetOperatorName(const void* bytes, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Current Operator Name", 0, REG_SZ, static_cast<const BYTE*>(bytes), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(DeviceInfo, DeviceIdentifierIsStableHexBehindWM)
{
    char small[42];
    std::memset(small, 'z', sizeof small);
    EXPECT_EQ(QV_GetUniqueDeviceID(small, sizeof small), 0);
    EXPECT_EQ(small[0], 'z');
    EXPECT_EQ(QV_GetUniqueDeviceID(nullptr, 64), 0);

    char id[64] = {};
    ASSERT_EQ(QV_GetUniqueDeviceID(id, 43), 1);
    std::string text = id;
    ASSERT_EQ(text.size(), 42u);
    EXPECT_EQ(text.substr(0, 2), "WM");
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef", 2), std::string::npos);
    char again[43] = {};
    ASSERT_EQ(QV_GetUniqueDeviceID(again, sizeof again), 1);
    EXPECT_STREQ(again, id);
}

TEST_F(DeviceInfo, FilePathIsOneCreatedFolderForEveryKind)
{
    int32_t size = QV_GetFilePath(1, nullptr);
    ASSERT_GT(size, 1);
    std::string paths[3];
    for (int32_t kind = 0; kind < 3; ++kind) {
        std::string buffer(static_cast<size_t>(size), 'x');
        EXPECT_EQ(QV_GetFilePath(kind, buffer.data()), size);
        EXPECT_EQ(buffer.back(), '\0');
        paths[kind] = buffer.c_str();
    }
    EXPECT_EQ(paths[0], paths[1]);
    EXPECT_EQ(paths[1], paths[2]);
    EXPECT_EQ(static_cast<int32_t>(paths[0].size()) + 1, size);
    ASSERT_GE(paths[0].size(), 7u);
    EXPECT_EQ(paths[0].substr(paths[0].size() - 7), "\\Yarvo\\");
    std::u16string wide(paths[0].begin(), paths[0].end());
    DWORD attributes = GetFileAttributesW(wide.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(DeviceInfo, OperatorNameWithoutTheValueIsUnknown)
{
    char name[32];
    EXPECT_EQ(QV_GetOperatorName(name, sizeof name), 0);
    EXPECT_STREQ(name, "Unknown");
    EXPECT_EQ(QV_GetOperatorName(nullptr, 32), 0);
}

TEST_F(DeviceInfo, OperatorNameIsCutToTheCallersBufferAtACharacter)
{
    struct Case {
        const char* what;
        std::u16string stored;
        bool terminated;
        int32_t size;
        std::string name;
    };
    const Case cases[] = {
        { "fits", u"Yarvotel", true, 32, "Yarvotel" },
        { "32 ASCII units into 32 bytes", std::u16string(32, u'o'), true, 32, std::string(31, 'o') },
        { "32 units stored without their zero", std::u16string(32, u'n'), false, 40, std::string(32, 'n') },
        { "two-byte characters cut whole", u"\u00e9\u00e9\u00e9", true, 6, "\xc3\xa9\xc3\xa9" },
        { "three-byte characters cut whole", std::u16string(16, u'\u20ac'), true, 32, [] {
              std::string s;
              for (int i = 0; i < 10; ++i)
                  s += "\xe2\x82\xac";
              return s;
          }() },
        { "a one-byte buffer holds the zero", u"Yarvotel", true, 1, "" },
    };
    for (const auto& c : cases) {
        DWORD bytes = static_cast<DWORD>((c.stored.size() + (c.terminated ? 1 : 0)) * 2);
        SetOperatorName(c.stored.c_str(), bytes);
        std::string buffer(static_cast<size_t>(c.size) + 8, 'z');
        EXPECT_EQ(QV_GetOperatorName(buffer.data(), c.size), 1) << c.what;
        EXPECT_EQ(std::string(buffer.c_str()), c.name) << c.what;
        EXPECT_EQ(buffer[static_cast<size_t>(c.size)], 'z') << c.what << ": wrote past the buffer";
    }
}

TEST_F(DeviceInfo, PlatformNameIsThePhoneType)
{
    int32_t length = QV_GetPlatformName(nullptr);
    char name[33] = {};
    EXPECT_EQ(QV_GetPlatformName(name), length);
    EXPECT_TRUE(std::string(name) == "PocketPC" || std::string(name) == "SmartPhone") << name;
}

TEST_F(DeviceInfo, VersionWithoutAProgramFileIsUnavailable)
{
    char version[260] = "untouched";
    EXPECT_EQ(QV_GetVersionNumber(nullptr), 0);
    EXPECT_EQ(QV_GetVersionNumber(version), 0);
    EXPECT_STREQ(version, "untouched");
    QV_SetSettingString("ExecutablePath", "\\Program Files\\Yarvo\\Missing.exe");
    EXPECT_EQ(QV_GetVersionNumber(version), 0);
}

}
