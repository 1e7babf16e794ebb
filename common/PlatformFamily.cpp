#include <common/PlatformFamily.h>

#include <windows.h>

PlatformFamily GetPlatformFamily()
{
    WCHAR type[64] {};
    SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof type / sizeof type[0], type, 0);
    if (type[0] == u'P')
        return PlatformFamily::kPocketPC;
    if (type[0] == u'S')
        return PlatformFamily::kSmartphone;
    return PlatformFamily::kNeither;
}
