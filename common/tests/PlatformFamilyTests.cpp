#include <common/PlatformFamily.h>
#include <common/TextConversion.h>

#include <DeviceTest.h>

namespace {

TEST(PlatformFamilies, TheFamilyComesFromThePlatformTypesFirstLetter)
{
    struct Case {
        const WCHAR* type;
        PlatformFamily family;
    };
    for (const Case& c : { Case { u"PocketPC", PlatformFamily::kPocketPC }, Case { u"SmartPhone", PlatformFamily::kSmartphone },
                           Case { u"Other", PlatformFamily::kNeither } }) {
        testdevice::ScreenScope screen(240, 320, 96, c.type);
        EXPECT_EQ(GetPlatformFamily(), c.family) << WideToUtf8(c.type);
        EXPECT_EQ(IsSmartPhone(), c.family == PlatformFamily::kSmartphone) << WideToUtf8(c.type);
    }
}

}
