// The tabs of a tab strip: small records that measure and draw themselves in the rectangle the
// strip gives them. Kinds elsewhere may react to keys and taps on the selected tab.
#pragma once

#include <windows.h>

#include <common/TextConversion.h>

class Tab {
public:
    Tab() = default;
    virtual ~Tab() = default;
    Tab(const Tab&) = delete;
    Tab& operator=(const Tab&) = delete;

    virtual void Draw(HDC dc, const RECT& rect);
    virtual int Width();
    // A key that reached the strip while this tab is selected, before the strip acts on it.
    virtual void OnKey(HWND strip, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh);
    // A tap on this tab, at a point in the tab's own coordinates.
    virtual void OnStylusDown(HWND strip, BOOL doubleTap, int x, int y, UINT keys);
};

// A tab labelled with one line of text in the normal font, in the colour the strip set.
class LabelTab : public Tab {
public:
    explicit LabelTab(WideString text) : m_text(std::move(text)) { }

    void Draw(HDC dc, const RECT& rect) override;
    int Width() override;

    const WideString& Text() const { return m_text; }
    void SetText(WideString text) { m_text = std::move(text); }

private:
    WideString m_text;
};

// A tab showing an icon centred, sized to what the theme's tab height has room for. The second
// icon is owned but not drawn.
class TabIcon : public Tab {
public:
    TabIcon();
    ~TabIcon() override;

    void Draw(HDC dc, const RECT& rect) override;
    int Width() override;

    // Takes both icons over; either may be null.
    void SetIcons(HICON icon, HICON second);
    HICON Icon() const { return m_icon; }
    int IconSize() const { return m_iconSize; }
    // Keeps the icon at most `size` pixels square, whatever the tab has room for.
    void LimitIconSize(int size) { m_iconSize = m_iconSize < size ? m_iconSize : size; }
    // For tabs whose owner sizes the icons by its own rule.
    void SetIconSize(int size) { m_iconSize = size; }

private:
    HICON m_icon { nullptr };
    HICON m_second { nullptr };
    int m_iconSize { 16 };
};

// An icon at the left with a label beside it.
class TextTab : public Tab {
public:
    explicit TextTab(WideString text) : m_label(std::move(text)) { }

    void Draw(HDC dc, const RECT& rect) override;
    int Width() override;

    LabelTab& Label() { return m_label; }
    TabIcon& Icon() { return m_icon; }

private:
    LabelTab m_label;
    TabIcon m_icon;
};
