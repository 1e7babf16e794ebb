// The C library's locale whose character classes and case mappings follow Unicode: the device's
// text functions answer by it, never by the host process's own locale.
#pragma once

#include <locale.h>

namespace platform {

locale_t UnicodeLocale();

}
