#include "toolkit/ThemeManager.h"

#include "toolkit/ClassicTheme.h"
#include "toolkit/CuteTheme.h"
#include "toolkit/FontCache.h"
#include "toolkit/IceTheme.h"
#include "toolkit/SummerTheme.h"
#include "toolkit/TerminalTheme.h"

#include <api/Api.h>

#include <cstring>
#include <new>

namespace {

constexpr const char* kThemeSetting = "Display/Theme";
constexpr int32_t kPremium = 2;
constexpr const char16_t* kDefaultFontName = u"Tahoma";
constexpr size_t kNameBytes = 260;

std::unique_ptr<ThemeManager>& ManagerSlot()
{
    static std::unique_ptr<ThemeManager> slot;
    return slot;
}

}

ThemeManager::ThemeManager()
{
    m_connectionState = QV_VariantSubscribe(&ThemeManager::OnConnectionState, kVariantConnectionState, this);
    m_themes.push_back(std::make_unique<ClassicTheme>());
    m_themes.push_back(std::make_unique<IceTheme>());
    m_themes.push_back(std::make_unique<TerminalTheme>());
    m_themes.push_back(std::make_unique<CuteTheme>());
    m_themes.push_back(std::make_unique<SummerTheme>());

    // The stored choice is honoured whatever the premium state: that is only known once online.
    char stored[kNameBytes] = {};
    QV_GetSettingString(kThemeSetting, "classic", stored, sizeof(stored));
    for (uint32_t i = 0; i < ThemeCount(); ++i) {
        char name[kNameBytes] = {};
        if (std::strcmp(stored, m_themes[i]->Name(name, sizeof(name))) == 0) {
            m_currentIndex = i;
            break;
        }
    }
    m_currentTheme = m_themes[m_currentIndex].get();
}

ThemeManager::~ThemeManager()
{
    if (m_connectionState)
        QV_VariantUnsubscribe(m_connectionState);
    m_currentIndex = 0;
    m_currentTheme = nullptr;
    m_themes.clear();
    SetSmileyStrip(nullptr);
}

void ThemeManager::SetSmileyStrip(HBITMAP strip)
{
    if (m_smileyStrip && m_smileyStrip != strip)
        DeleteObject(m_smileyStrip);
    m_smileyStrip = strip;
}

void ThemeManager::GetThemeName(uint32_t index, char* buffer, size_t size) const
{
    if (index < ThemeCount())
        m_themes[index]->Name(buffer, size);
}

void ThemeManager::SelectTheme(uint32_t index)
{
    if (index != Classic && QV_GetPremiumState() != kPremium)
        return;
    if (index >= ThemeCount() || index == m_currentIndex)
        return;
    m_currentIndex = index;
    m_currentTheme = m_themes[index].get();
    char name[kNameBytes] = {};
    QV_SetSettingString(kThemeSetting, m_currentTheme->Name(name, sizeof(name)));
    QV_EventRaise(kEventGuiRefresh, nullptr);
}

intptr_t ThemeManager::OnConnectionState(void* context, void*)
{
    if (QV_GetVariantLong(kVariantConnectionState) != ConnectionState::Online)
        return 0;
    if (QV_GetPremiumState() != kPremium) {
        SetFontName(kDefaultFontName);
        static_cast<ThemeManager*>(context)->SelectTheme(Classic);
    }
    return 0;
}

ThemeManager* GetThemeManager()
{
    std::unique_ptr<ThemeManager>& slot = ManagerSlot();
    if (!slot)
        slot.reset(new (std::nothrow) ThemeManager);
    return slot.get();
}

void ReleaseThemeManager()
{
    ManagerSlot().reset();
}

ThemeManager* ExistingThemeManager()
{
    return ManagerSlot().get();
}
