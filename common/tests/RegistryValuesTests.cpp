#include <common/RegistryValues.h>

#include <DeviceTest.h>

namespace {

using RegistryValues = testdevice::DeviceTest;

TEST_F(RegistryValues, ValuesAreReadBackUnderTheRootTheyWereWrittenTo)
{
    ASSERT_TRUE(WriteRegistryValue(HKEY_LOCAL_MACHINE, u"Test\\Values", u"Number", DWORD(7)));
    ASSERT_TRUE(WriteRegistryValue(HKEY_CURRENT_USER, u"Test\\Values", u"Text", WideString(u"user's")));
    struct Case {
        HKEY root;
        const WCHAR* name;
        bool found;
    };
    for (const Case& c : { Case { HKEY_LOCAL_MACHINE, u"Number", true }, Case { HKEY_CURRENT_USER, u"Number", false },
                           Case { HKEY_CURRENT_USER, u"Text", true }, Case { HKEY_LOCAL_MACHINE, u"Text", false } }) {
        WCHAR buffer[16] {};
        DWORD size = sizeof buffer;
        EXPECT_EQ(QueryRegistryValue(c.root, u"Test\\Values", c.name, buffer, size), c.found)
            << WideToUtf8(c.name) << (c.root == HKEY_LOCAL_MACHINE ? " under the machine" : " under the user");
    }
    DWORD number = 0;
    DWORD size = sizeof number;
    ASSERT_TRUE(QueryRegistryValue(HKEY_LOCAL_MACHINE, u"Test\\Values", u"Number", &number, size));
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(size, sizeof number);
    EXPECT_EQ(ReadRegistryString(u"Test\\Values", u"Text"), u"user's");
}

TEST_F(RegistryValues, AValueLargerThanTheBufferIsNotRead)
{
    ASSERT_TRUE(WriteRegistryValue(HKEY_CURRENT_USER, u"Test\\Values", u"Long", WideString(u"longer than four")));
    WCHAR buffer[4] {};
    DWORD size = sizeof buffer;
    EXPECT_FALSE(QueryRegistryValue(HKEY_CURRENT_USER, u"Test\\Values", u"Long", buffer, size));
}

}
