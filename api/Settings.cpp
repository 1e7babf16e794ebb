// Exports of the settings store.
#include <api/Device.h>
#include <api/Settings.h>

#include "ApiState.h"
#include "Setting.h"
#include "SettingCipher.h"

#include <common/TextConversion.h>

#include <algorithm>
#include <cstring>

namespace {

// The entry of a name; a new one made by a reader starts from the reader's default and then
// takes the registry's value, one made by a writer does not read the registry.
std::shared_ptr<Setting> FindOrAddSetting(const char* name, const char* readerDefault, bool forReading)
{
    auto& settings = ApiState::Get().settings;
    std::string_view key(NameOrEmpty(name));
    auto found = settings.find(key);
    if (found != settings.end())
        return found->second;
    auto setting = std::make_shared<Setting>(std::string(key));
    settings.emplace(std::string(key), setting);
    if (forReading) {
        setting->SetText(readerDefault ? readerDefault : "");
        setting->LoadFromRegistry();
    }
    return setting;
}

void CopyCut(std::string_view text, char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

void Store(const char* name, std::string_view text)
{
    std::shared_ptr<Setting> setting = FindOrAddSetting(name, nullptr, false);
    setting->SetText(text);
    setting->Save();
}

SettingCipher DeviceCipher()
{
    char id[64] = {};
    QV_GetUniqueDeviceID(id, sizeof id);
    return SettingCipher(std::string_view(id, sizeof id));
}

}

int32_t QV_GetSettingLong(const char* name, int32_t defaultValue)
{
    std::string text = IntToString(defaultValue);
    return FindOrAddSetting(name, text.c_str(), true)->GetInteger();
}

void QV_GetSettingString(const char* name, const char* defaultText, char* buffer, int32_t size)
{
    if (!buffer)
        return;
    std::shared_ptr<Setting> setting = FindOrAddSetting(name, defaultText, true);
    CopyCut(setting->Text(), buffer, size);
}

void QV_SetSettingLong(const char* name, int32_t value)
{
    Store(name, IntToString(value));
}

void QV_SetSettingString(const char* name, const char* text)
{
    Store(name, text ? text : "");
}

int32_t QV_DeleteSettings(void)
{
    ApiState::Get().settings.clear();
    RegDeleteKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Yarvo\\Settings");
    return RegDeleteKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Yarvo");
}

void QV_SetEncryptedSettingString(const char* name, const char* text)
{
    Store(name, DeviceCipher().Encipher(NameOrEmpty(name), text ? text : ""));
}

void QV_GetEncryptedSettingString(const char* name, const char* defaultText, char* buffer, int32_t size)
{
    if (!buffer)
        return;
    std::shared_ptr<Setting> setting = FindOrAddSetting(name, defaultText, true);
    CopyCut(DeviceCipher().Decipher(NameOrEmpty(name), setting->Text()), buffer, size);
}
