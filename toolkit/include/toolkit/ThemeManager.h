// Owns the five themes and knows the current one, which every painter reads. The choice is kept
// in the setting "Display/Theme"; themes other than the first are for premium accounts.
#pragma once

#include "toolkit/Theme.h"

#include <api/Types.h>

#include <cstdint>
#include <memory>
#include <vector>

class ThemeManager {
public:
    // Theme indices, in the order the settings page lists them.
    enum : uint32_t { Classic = 0, Ice = 1, Terminal = 2, Cute = 3, Summer = 4 };

    ThemeManager();
    virtual ~ThemeManager();
    ThemeManager(const ThemeManager&) = delete;
    ThemeManager& operator=(const ThemeManager&) = delete;

    Theme* CurrentTheme() const { return m_currentTheme; }
    uint32_t CurrentIndex() const { return m_currentIndex; }
    uint32_t ThemeCount() const { return static_cast<uint32_t>(m_themes.size()); }
    // The theme's name in the buffer; an index past the list leaves the buffer untouched.
    void GetThemeName(uint32_t index, char* buffer, size_t size) const;
    // Switches theme, stores the choice and raises "GUIRefresh". Only the classic theme is open
    // to accounts without the premium state; an unknown or current index changes nothing.
    void SelectTheme(uint32_t index);
    // The smiley strip, kept here for the whole program once its first user loaded it; null until
    // then. The manager deletes the bitmap it was given.
    HBITMAP SmileyStrip() const { return m_smileyStrip; }
    void SetSmileyStrip(HBITMAP strip);

private:
    // Once online, an account that is not premium loses a premium face and theme it had stored.
    static intptr_t OnConnectionState(void* context, void* parameter);

    uint32_t m_currentIndex { 0 };
    Theme* m_currentTheme { nullptr };
    std::vector<std::unique_ptr<Theme>> m_themes;
    Subscription* m_connectionState { nullptr };
    HBITMAP m_smileyStrip { nullptr };
};

// The module's manager, made on first use; null only when it cannot be made.
ThemeManager* GetThemeManager();
// Deletes the module's manager (at shutdown); the next GetThemeManager makes a new one.
void ReleaseThemeManager();
// The module's manager when one was made, else null; makes none.
ThemeManager* ExistingThemeManager();
