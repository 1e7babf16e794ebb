// The strip at the bottom of the main window: the connection's state, the signed-in account and
// its presence, the first synchronisation's progress and the unread count, beside an icon that
// pulses while the connection is being set up. Enter or a double tap opens the primary service's
// menu.
#pragma once

#include <toolkit/PanelControl.h>

#include <api/OwnedSubscription.h>
#include <api/Types.h>

#include <string>

class StatusBar : public PanelControl {
public:
    explicit StatusBar(HWND parent);
    ~StatusBar() override;

    // What the two lines say for a connection state, an unread count and the primary service.
    static std::u16string FirstLineText(int32_t state, ServiceHandle primary);
    // The first line in two parts: the account's name (none before signing in) and the rest,
    // " - " and the presence, or what the connection is doing.
    struct FirstLine {
        std::u16string name;
        std::u16string rest;
    };
    static FirstLine FirstLineParts(int32_t state, ServiceHandle primary);
    // The text as it fits into `width` pixels in the DC's font: whole, or cut and ended with dots.
    static std::u16string FitText(HDC dc, const std::u16string& text, int width);
    static std::u16string SecondLineText(int32_t state, int32_t unread, ServiceHandle primary);
    // The filled width of the sign-in progress bar: never past the frame, however large the count.
    static int ProgressWidth(int64_t done, int64_t total, int innerWidth);
    bool IsAnimating() const { return m_animating; }
    // Opens the primary service's menu at a point of the bar's client area and carries out the choice.
    void ShowServiceMenu(POINT client);

protected:
    void DrawContent(HDC dc, const RECT& rect) override;
    LRESULT OnContextMenu(HWND window, HWND target, int x, int y) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;

private:
    static intptr_t OnStateChanged(void* context, void* parameter);
    static intptr_t OnUnreadChanged(void* context, void* parameter);
    void UpdateAnimation();
    void DrawIcon(HDC dc, const RECT& rect, int32_t state, int32_t unread);

    bool m_animating { false };
    OwnedSubscription m_stateSubscription;
    OwnedSubscription m_unreadSubscription;
    OwnedSubscription m_serviceSubscription;
};
