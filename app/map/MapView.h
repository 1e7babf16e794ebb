// The map control: draws the model's draw list (tiles and their stand-ins, placeholders while
// tiles travel, markers with a pulsing dot and the selected one's accuracy circle, attribution),
// pans under the stylus and coasts after a flick, zooms by double tap, volume keys and digits,
// offers a cross-hair cursor moved by the direction keys for keypad phones, and a context menu
// of map commands. Pages hold one object that is both the control and the map state.
#pragma once

#include "map/MapModel.h"

#include <toolkit/BufferedPaint.h>
#include <toolkit/FlickMotion.h>
#include <toolkit/Window.h>

#include <common/GdiObject.h>

#include <cstdint>
#include <map>
#include <string>

class MapView : public Window, public MapModel {
public:
    // Context menu commands.
    enum Command : UINT {
        kSelect = 1,
        kProperties = 2,
        kZoomIn = 3,
        kZoomOut = 4,
        kZoomInThree = 5,
        kZoomOutThree = 6,
        kSetMarker = 7,
        kCentre = 8,
        kResetView = 9,
        kExitCursor = 10,
    };
    static constexpr UINT_PTR kFrameTimer = 1;
    static constexpr UINT_PTR kPurgeTimer = 2;
    static constexpr UINT kFrameInterval = 50;
    static constexpr UINT kPurgeInterval = 5000;
    static constexpr int32_t kAnimationFrames = 25;
    // Seconds an undrawn tile bitmap stays decoded.
    static constexpr int32_t kBitmapIdleSeconds = 10;

    // `markerPlacing`: the menu places the free location marker instead of offering contacts.
    MapView(HWND parent, bool markerPlacing);
    ~MapView() override;

    // The cross-hair cursor for keypad phones; pages switch it on where there is no stylus.
    void SetCursorActive(bool active);
    bool cursorActive() const { return m_cursorActive; }
    POINT cursor() const { return { m_cursorX, m_cursorY }; }
    bool dragging() const { return m_dragging; }
    bool kinetic() const { return m_kinetic; }
    float velocityX() const { return m_motion.VelocityX(); }
    float velocityY() const { return m_motion.VelocityY(); }
    int32_t cursorStep() const { return m_cursorStep; }
    int32_t maxCursorStep() const { return m_maxCursorStep; }
    size_t cachedBitmaps() const { return m_tileBitmaps.size(); }
    const MapDrawList& drawList() const { return m_drawList; }

    // Frees decoded tiles not drawn in the last frame: idle ones, or all when `force`.
    void PurgeTileBitmaps(bool force);
    // Ends a stylus drag; a fast last move starts coasting.
    void EndDrag();

    // Lowers by 32 every pixel whose mask pixel's first byte is 0; both are 24-bit DIB rows of
    // the same size, each padded to four bytes.
    static void DarkenUnmaskedPixels(const uint8_t* mask, uint8_t* pixels, int width, int height);

protected:
    void OnTileManagerChanged() override;

    LRESULT OnContextMenu(HWND window, HWND target, int x, int y) override;
    LRESULT OnGetDlgCode(HWND window, MSG* message) override;
    LRESULT OnHotKey(HWND window, int id, UINT modifiers, UINT key) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnKillFocus(HWND window, HWND gaining) override;
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;
    LRESULT OnLButtonUp(HWND window, int x, int y, UINT keys) override;
    LRESULT OnPaint(HWND window) override;
    LRESULT OnSetFocus(HWND window, HWND losing) override;
    LRESULT OnSize(HWND window, UINT type, int width, int height) override;
    LRESULT OnTimer(HWND window, UINT_PTR id) override;
    LRESULT OnMouseMove(HWND window, int x, int y, UINT keys) override;

private:
    struct CachedBitmap {
        int32_t lastUsed { 0 };
        // Empty when the bytes did not decode.
        GdiObject bitmap;
        int32_t imageSize { 0 };
    };

    HBITMAP DecodeTileImage(const uint8_t* bytes, int32_t length);
    HBITMAP TileBitmap(const Tile& tile, int32_t now);
    void DrawTiles(HDC dc, int32_t now);
    void DrawPlaceholder(HDC dc, const MapTileItem& item);
    void DrawMarkers(HDC dc, const RECT& client, double pulse);
    void DrawAccuracyCircle(HDC dc, const RECT& client, const MapMarkerItem& item, double pulse);
    void DrawLabel(HDC dc, const MapMarkerItem& item);
    void DrawAttribution(HDC dc, const RECT& client);
    void DrawCrosshair(HDC dc, double pulse);
    void OverrideVolumeKeys();
    void StopMotion();
    void UpdateAnimationFrame();
    void ZoomAtCursor(bool in);
    void MoveCursor(int32_t dx, int32_t dy);
    void ScrollParentToCursor();
    void RunCommand(UINT command, int x, int y);
    int32_t ClientWidth() const { return m_clientWidth; }
    int32_t ClientHeight() const { return m_clientHeight; }

    static intptr_t OnLowMemory(void* context, void* parameter);

    OwnedSubscription m_lowMemorySubscription;
    int32_t m_clientWidth { 0 };
    int32_t m_clientHeight { 0 };
    bool m_markerPlacing { false };
    bool m_dragging { false };
    bool m_cursorActive { false };
    int32_t m_cursorX { 0 };
    int32_t m_cursorY { 0 };
    int32_t m_dragLastX { 0 };
    int32_t m_dragLastY { 0 };
    int32_t m_animationFrame { 0 };
    float m_dpi { 96 };
    bool m_focused { false };
    int32_t m_crossArm { 15 };
    int32_t m_maxCursorStep { 15 };
    int32_t m_cursorStep { 1 };
    int32_t m_focusInset { 2 };
    // Bits: 1 up, 2 down, 4 left, 8 right.
    uint32_t m_heldDirections { 0 };
    MapDrawList m_drawList;
    GdiObject m_attributionBitmap;
    bool m_isPocketPC { false };
    HWND m_volumeKeysBar { nullptr };
    bool m_imagingMissingShown { false };
    FlickMotion m_motion { 0.85f, kFrameInterval };
    bool m_kinetic { false };
    std::map<std::string, CachedBitmap, std::less<>> m_tileBitmaps;
    OffscreenBitmap m_offscreen;
};
