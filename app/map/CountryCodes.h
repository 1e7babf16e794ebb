// The countries a location can be set in: two-letter codes in the order of their English short
// names, as the country list shows them.
#pragma once

#include <cstddef>

inline constexpr size_t kCountryCount = 246;
extern const char* const kCountryCodes[kCountryCount];
