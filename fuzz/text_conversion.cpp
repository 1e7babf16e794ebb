// Arbitrary bytes through the UTF-8 and UTF-16 converters, both ways.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const auto* text = reinterpret_cast<const char*>(data);
    int n = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(size), nullptr, 0);
    std::vector<WCHAR> wide(static_cast<size_t>(n) + 1);
    MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(size), wide.data(), n);
    std::vector<WCHAR> units(size / 2);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<WCHAR>(data[2 * i] | (data[2 * i + 1] << 8));
    int m = WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(units.size()), nullptr, 0, nullptr, nullptr);
    std::vector<char> narrow(static_cast<size_t>(m) + 1);
    WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(units.size()), narrow.data(), m, nullptr, nullptr);
    return 0;
}
