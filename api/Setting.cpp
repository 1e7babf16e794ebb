#include "Setting.h"

#include <common/TextConversion.h>

#include <vector>

namespace {

const WCHAR* const kSettingsKey = u"SOFTWARE\\Yarvo\\Settings";

}

Setting::~Setting() = default;

bool Setting::ReadRegistryText(HKEY root, const WCHAR* key, const WCHAR* name, std::u16string& text)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return false;
    // The size first: any length a writer stored is read whole, never cut or overrun.
    DWORD type = 0;
    DWORD size = 0;
    bool ok = RegQueryValueExW(opened, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS
        && (type == REG_SZ || type == REG_EXPAND_SZ);
    std::vector<BYTE> bytes(size);
    if (ok && size > 0)
        ok = RegQueryValueExW(opened, name, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS;
    RegCloseKey(opened);
    if (!ok)
        return false;
    // Exactly the units read, without the stored terminator (a value may lack it).
    size_t units = std::min<size_t>(size, bytes.size()) / 2;
    text.assign(units, u'\0');
    for (size_t i = 0; i < units; ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    if (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return true;
}

void Setting::LoadFromRegistry()
{
    if (Name().empty())
        return;
    std::u16string value;
    if (ReadRegistryText(HKEY_CURRENT_USER, kSettingsKey, Utf8StringToWide(Name()).c_str(), value))
        SetText(WideToUtf8(value));
}

void Setting::Save() const
{
    if (Name().empty())
        return;
    WideString name = Utf8StringToWide(Name());
    HKEY key = nullptr;
    if (Text().empty()) {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        RegDeleteValueW(key, name.c_str());
        RegCloseKey(key);
        return;
    }
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return;
    WideString value = Utf8StringToWide(Text());
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
}
