// The base of the toolkit's scrolling child windows: the content follows the stylus pixel for
// pixel, and when "Interface/KineticScrolling" is on, a fast drag leaves it coasting after the
// stylus lifts, slowing down exponentially. Subclasses draw offset by the scroll position.
#pragma once

#include "toolkit/FlickMotion.h"
#include "toolkit/Window.h"

#include <cstdint>

inline constexpr const char* kSettingKineticScrolling = "Interface/KineticScrolling";

// The line step of the scroll bar's line codes: the platform's standard icon height, taken once.
int32_t KineticLineStep();

class KineticScrollView : public Window {
public:
    explicit KineticScrollView(HWND parent);
    ~KineticScrollView() override;

    // Ends a drag, and starts a flick when the stylus moved fast enough just before.
    void EndDrag();

    bool IsDragging() const { return m_dragging; }
    bool IsFlicking() const { return m_flicking; }
    // Pixels per timer period; positive moves the content down.
    float Velocity() const { return m_motion.VelocityY(); }

protected:
    static constexpr UINT_PTR kFlickTimer = 1;
    static constexpr DWORD kFlickPeriod = 50;

    LRESULT OnKillFocus(HWND window, HWND gaining) override;
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;
    LRESULT OnLButtonUp(HWND window, int x, int y, UINT keys) override;
    LRESULT OnSetFocus(HWND window, HWND losing) override;
    LRESULT OnTimer(HWND window, UINT_PTR id) override;
    LRESULT OnVScroll(HWND window, HWND bar, int code, int position) override;
    LRESULT OnMouseMove(HWND window, int x, int y, UINT keys) override;

    // Forgets the stylus moves, so that ending the drag cannot start a flick.
    void DropSamples() { m_motion.DropMoves(); }
    // The parts of the vertical scroll bar's state the mask asks for.
    SCROLLINFO VerticalScroll(UINT mask) const;

private:
    void StopFlick();
    // Sets the position (kept in range by the scroll bar) and tells the view as a thumb move.
    void ScrollTo(int position);

    bool m_dragging { false };
    int m_lastY { 0 };
    FlickMotion m_motion { 0.97f, kFlickPeriod };
    bool m_flicking { false };
};
