// The base of the toolkit's scrolling child windows: the content follows the stylus pixel for
// pixel, and when "Interface/KineticScrolling" is on, a fast drag leaves it coasting after the
// stylus lifts, slowing down exponentially. Subclasses draw offset by the scroll position.
#pragma once

#include "toolkit/Window.h"

#include <cstdint>
#include <deque>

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
    float Velocity() const { return m_velocity; }

protected:
    static constexpr UINT_PTR kFlickTimer = 1;

    LRESULT OnKillFocus(HWND window, HWND gaining) override;
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;
    LRESULT OnLButtonUp(HWND window, int x, int y, UINT keys) override;
    LRESULT OnSetFocus(HWND window, HWND losing) override;
    LRESULT OnTimer(HWND window, UINT_PTR id) override;
    LRESULT OnVScroll(HWND window, HWND bar, int code, int position) override;
    LRESULT OnMouseMove(HWND window, int x, int y, UINT keys) override;

    // Forgets the stylus moves, so that ending the drag cannot start a flick.
    void DropSamples() { m_samples.clear(); }
    // The parts of the vertical scroll bar's state the mask asks for.
    SCROLLINFO VerticalScroll(UINT mask) const;

private:
    struct Sample {
        float dy { 0 };
        DWORD tick { 0 };
    };

    void DropStaleSamples(DWORD now);
    void StopFlick();
    // Sets the position (kept in range by the scroll bar) and tells the view as a thumb move.
    void ScrollTo(int position);

    bool m_dragging { false };
    int m_lastY { 0 };
    int m_timerPeriod { 50 };
    DWORD m_lastMoveTick { 0 };
    std::deque<Sample> m_samples; // newest first
    float m_velocity { 0 };
    DWORD m_lastSampleTick { 0 };
    float m_remainder { 0 };
    float m_sampleWindow { 100.0f };
    bool m_flicking { false };
};
