// A row of the country list: the country's flag from the flag strip, then its name.
#pragma once

#include <toolkit/ListItem.h>

#include <cstdint>
#include <string>

class CountryItem : public ListItem {
public:
    // Whether the name stays inside its line's band, or may reach past it.
    enum class Name { Clipped, Unclipped };

    // `strip` stays the caller's; null (or a country without a flag) draws the name alone.
    CountryItem(std::u16string name, HBITMAP strip, int32_t flagX, int32_t flagY, int32_t flagWidth,
                int32_t flagHeight, Name drawn = Name::Clipped);

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    int Height() override;
    const WCHAR* GetText() override { return m_name.c_str(); }
    Name Drawn() const { return m_drawn; }

private:
    std::u16string m_name;
    HBITMAP m_flagBitmap { nullptr };
    int32_t m_flagX { 0 };
    int32_t m_flagY { 0 };
    int32_t m_flagWidth { 0 };
    int32_t m_flagHeight { 0 };
    Name m_drawn { Name::Clipped };
};
