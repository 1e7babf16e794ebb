#include "map/MapView.h"

#include <toolkit/ControlWindowClass.h>
#include <toolkit/FocusKeys.h>
#include <toolkit/FontCache.h>

#include <api/Api.h>
#include <api/HomeWindow.h>
#include <common/BitmapDC.h>
#include <common/DibSurface.h>
#include <common/GdiObject.h>
#include <common/Image.h>
#include <common/PlatformFamily.h>
#include <common/SelectedObject.h>
#include <common/TextConversion.h>
#include <common/TimeOfDay.h>
#include <language/Phrase.h>

#include <aygshell.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

namespace {

constexpr DWORD kMapStyle = 0x50010000; // child, visible, tab stop
constexpr COLORREF kLightBlue = RGB(178, 206, 238);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGridGrey = RGB(0xC0, 0xC0, 0xC0);
constexpr int kThreeSteps = 3;
constexpr UINT kVolumeUp = VK_F6;
constexpr UINT kVolumeDown = VK_F7;
constexpr LPARAM kOverrideNotify = MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY);

enum Direction : uint32_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

uint32_t DirectionOf(UINT key)
{
    switch (key) {
    case VK_UP:
    case '2':
        return kUp;
    case VK_DOWN:
    case '8':
        return kDown;
    case VK_LEFT:
    case '4':
        return kLeft;
    case VK_RIGHT:
    case '6':
        return kRight;
    default:
        return 0;
    }
}

int32_t Seconds()
{
    TimeOfDay now;
    return CurrentTime(now).seconds;
}

// A 16-bit vertex component: the colour's 8-bit component scaled by `factor`.
COLOR16 Component(double factor, int value)
{
    return static_cast<COLOR16>(std::min(0xFF00, static_cast<int>(factor * 256 * value)));
}

TRIVERTEX Vertex(int x, int y, double factor)
{
    TRIVERTEX vertex {};
    vertex.x = x;
    vertex.y = y;
    vertex.Red = Component(factor, GetRValue(kLightBlue));
    vertex.Green = Component(factor, GetGValue(kLightBlue));
    vertex.Blue = Component(factor, GetBValue(kLightBlue));
    return vertex;
}

// One pixel wide, shading from the outer colour at (x1, y1) to the centre's at (x2, y2).
void FillArm(HDC dc, int x1, int y1, int x2, int y2, double outer, double centre, bool vertical)
{
    TRIVERTEX vertices[2] = { Vertex(x1, y1, outer), Vertex(x2, y2, centre) };
    // The rectangle's corners run from its top left, so an arm that ends at the centre's top or
    // left side is drawn from the centre outwards.
    if (x2 < x1 || y2 < y1)
        std::swap(vertices[0], vertices[1]);
    GRADIENT_RECT rect { 0, 1 };
    GradientFill(dc, vertices, 2, &rect, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

std::string ContactName(ContactHandle contact)
{
    ContactData record {};
    record.size = sizeof record;
    record.mask = kContactMaskCustomNickname | kContactMaskNickname;
    QV_GetContactData(contact, &record);
    if (record.customNickname && *record.customNickname)
        return record.customNickname;
    return record.nickname ? record.nickname : "";
}

}

MapView::MapView(HWND parent, bool markerPlacing)
    : Window(GetControlWindowClass().Name(), u"", kMapStyle, 0, 0, 0, 0, parent, nullptr)
    , m_markerPlacing(markerPlacing)
{
    SetTimer(hwnd(), kFrameTimer, kFrameInterval, nullptr);
    SetTimer(hwnd(), kPurgeTimer, kPurgeInterval, nullptr);
    m_lowMemorySubscription.Reset(QV_EventSubscribe(&MapView::OnLowMemory, kEventLowMemory, this, 0));
    m_dpi = static_cast<float>(GetLogPixelsY());
    m_crossArm = m_maxCursorStep = static_cast<int32_t>(m_dpi / 96 * 15);
    m_focusInset = static_cast<int32_t>(m_dpi / 96 * 2);
    OverrideVolumeKeys();
    m_isPocketPC = GetPlatformFamily() == PlatformFamily::kPocketPC;
    Invalidate(false);
}

MapView::~MapView()
{
    KillTimer(hwnd(), kFrameTimer);
    KillTimer(hwnd(), kPurgeTimer);
}

void MapView::OverrideVolumeKeys()
{
    // The form makes its soft keys on its first showing, after its pages made their controls.
    if (m_volumeKeysBar)
        return;
    HWND form = hwnd();
    while (form && (GetWindowLongW(form, GWL_STYLE) & WS_CHILD))
        form = GetParent(form);
    HWND bar = form ? SHFindMenuBar(form) : nullptr;
    if (!bar)
        return;
    SendMessageW(bar, SHCMBM_OVERRIDEKEY, kVolumeUp, kOverrideNotify);
    SendMessageW(bar, SHCMBM_OVERRIDEKEY, kVolumeDown, kOverrideNotify);
    m_volumeKeysBar = bar;
}

void MapView::SetCursorActive(bool active)
{
    m_cursorActive = active;
    Invalidate(false);
}

// ---- Stylus and coasting ----

void MapView::StopMotion()
{
    m_motion.Reset();
    m_kinetic = false;
}

void MapView::UpdateAnimationFrame()
{
    m_animationFrame = static_cast<int32_t>((GetTickCount() / kFrameInterval) % kAnimationFrames);
}

LRESULT MapView::OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT)
{
    if (!doubleClick) {
        SHRGINFO gesture {};
        gesture.cbSize = sizeof(gesture);
        gesture.hwndClient = window;
        gesture.ptDown = POINT { x, y };
        gesture.dwFlags = SHRG_RETURNCMD;
        // Held: the context menu has run and the stylus is up.
        if (SHRecognizeGesture(&gesture) == GN_CONTEXTMENU)
            return 0;
    }
    SetCapture(window);
    if (GetFocus() != window)
        SetFocus(window);
    if (!doubleClick) {
        SelectMarkerAt(x, y);
        if (!m_dragging && !m_cursorActive) {
            m_dragging = true;
            m_dragLastX = x;
            m_dragLastY = y;
        }
    } else {
        m_dragging = false;
        ZoomInAt(x - m_clientWidth / 2, y - m_clientHeight / 2);
        ConstrainView();
    }
    StopMotion();
    Invalidate(false);
    return 0;
}

LRESULT MapView::OnMouseMove(HWND window, int x, int y, UINT)
{
    m_cursorX = x;
    m_cursorY = y;
    UpdateAnimationFrame();
    if (m_dragging) {
        const int32_t dx = m_dragLastX - x;
        const int32_t dy = m_dragLastY - y;
        PanBy(dx, dy);
        ConstrainView();
        m_motion.AddMove(static_cast<float>(dx), static_cast<float>(dy), GetTickCount());
        m_dragLastX = x;
        m_dragLastY = y;
        if (x < 0 || y < 0 || x >= m_clientWidth || y >= m_clientHeight) {
            EndDrag();
            ReleaseCapture();
        }
    }
    Invalidate(false);
    (void)window;
    return 0;
}

void MapView::EndDrag()
{
    m_dragging = false;
    if (m_motion.Start(GetTickCount())) {
        // However wild the flick, the map coasts no faster than half a view per stroke.
        m_motion.LimitSpeed(static_cast<float>(halfWidth()), static_cast<float>(halfHeight()));
        m_kinetic = true;
    }
}

LRESULT MapView::OnLButtonUp(HWND, int, int, UINT)
{
    if (m_dragging)
        EndDrag();
    if (GetCapture() == hwnd())
        ReleaseCapture();
    Invalidate(false);
    return 0;
}

LRESULT MapView::OnTimer(HWND, UINT_PTR id)
{
    if (id == kPurgeTimer) {
        PurgeTileBitmaps(false);
        return 0;
    }
    if (id != kFrameTimer)
        return 0;
    const DWORD now = GetTickCount();
    if (!m_dragging && m_kinetic) {
        const POINT step = m_motion.Step(now);
        PanBy(step.x, step.y);
        ConstrainView();
        if (m_motion.IsSpent())
            m_kinetic = false;
    }
    m_animationFrame = static_cast<int32_t>((now / kFrameInterval) % kAnimationFrames);
    Invalidate(false);
    return 0;
}

// ---- Keys ----

LRESULT MapView::OnGetDlgCode(HWND, MSG*)
{
    return DLGC_WANTALLKEYS;
}

void MapView::ZoomAtCursor(bool in)
{
    const int32_t dx = m_cursorX - m_clientWidth / 2;
    const int32_t dy = m_cursorY - m_clientHeight / 2;
    if (in && zoom() != maxZoom())
        ZoomInAt(dx, dy);
    else if (!in && zoom() != minZoom())
        ZoomOutAt(dx, dy);
    else
        return;
    ConstrainView();
}

void MapView::MoveCursor(int32_t dx, int32_t dy)
{
    const int32_t x = m_cursorX + dx;
    const int32_t y = m_cursorY + dy;
    // At the edge the map moves under the cursor instead.
    if (x < 0 || x > m_clientWidth || y < 0 || y > m_clientHeight) {
        PanBy(dx, dy);
        ConstrainView();
        return;
    }
    m_cursorX = x;
    m_cursorY = y;
    if (dy)
        ScrollParentToCursor();
}

void MapView::ScrollParentToCursor()
{
    HWND parent = GetParent(hwnd());
    if (!parent)
        return;
    RECT self {};
    RECT outer {};
    GetWindowRect(hwnd(), &self);
    GetWindowRect(parent, &outer);
    SCROLLINFO scroll {};
    scroll.cbSize = sizeof(scroll);
    scroll.fMask = SIF_ALL;
    if (!GetScrollInfo(parent, SB_VERT, &scroll))
        return;
    const int32_t row = self.top + m_cursorY;
    int position = scroll.nPos;
    if (row > outer.bottom)
        position += row - outer.bottom;
    else if (row < outer.top)
        position -= outer.top - row;
    position = std::max(scroll.nMin, std::min(position, scroll.nMax - static_cast<int>(scroll.nPage) + 1));
    if (position == scroll.nPos)
        return;
    SetScrollPos(parent, SB_VERT, position, TRUE);
    SendMessageW(parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
}

LRESULT MapView::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    if (const uint32_t direction = DirectionOf(key)) {
        if (down) {
            m_heldDirections |= direction;
            if (m_cursorStep < m_maxCursorStep)
                ++m_cursorStep;
        } else {
            m_heldDirections &= ~direction;
        }
        if (!m_heldDirections)
            m_cursorStep = 1;
    }
    if (!down)
        return 0;
    switch (key) {
    case '1':
        ZoomAtCursor(false);
        break;
    case '3':
        ZoomAtCursor(true);
        break;
    case VK_RETURN:
    case '5':
    case VK_SELECT:
        if (!m_cursorActive) {
            m_cursorActive = true;
            m_cursorX = m_clientWidth / 2;
            m_cursorY = m_clientHeight / 2;
        } else {
            POINT point { m_cursorX, m_cursorY };
            ClientToScreen(window, &point);
            SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(point.x, point.y));
        }
        break;
    case VK_LEFT:
    case '4':
    case VK_RIGHT:
    case '6':
        if (m_cursorActive)
            MoveCursor(DirectionOf(key) == kLeft ? -m_cursorStep : m_cursorStep, 0);
        break;
    case VK_UP:
    case '2':
    case VK_DOWN:
    case '8':
        if (m_cursorActive)
            MoveCursor(0, DirectionOf(key) == kUp ? -m_cursorStep : m_cursorStep);
        else
            PostMessageW(GetParent(window), WM_NEXTDLGCTL, DirectionOf(key) == kUp ? 1 : 0, 0);
        break;
    case VK_TAB:
        PostTabToParent(window, MAKELONG(keyDataLow, keyDataHigh));
        return 0;
    default:
        return Window::OnKey(window, key, down, keyDataLow, keyDataHigh);
    }
    Invalidate(false);
    return 0;
}

LRESULT MapView::OnHotKey(HWND window, int id, UINT modifiers, UINT key)
{
    // The volume keys zoom; anything else (Back) does what it does elsewhere.
    if (key != kVolumeUp && key != kVolumeDown)
        return Window::OnHotKey(window, id, modifiers, key);
    if (modifiers & MOD_KEYUP)
        return 0;
    ZoomAtCursor(key == kVolumeUp);
    Invalidate(false);
    return 0;
}

LRESULT MapView::OnSetFocus(HWND, HWND)
{
    m_focused = true;
    OverrideVolumeKeys();
    Invalidate(false);
    return 0;
}

LRESULT MapView::OnKillFocus(HWND, HWND)
{
    m_focused = false;
    Invalidate(false);
    return 0;
}

LRESULT MapView::OnSize(HWND window, UINT type, int width, int height)
{
    if (width != m_clientWidth || height != m_clientHeight) {
        m_cursorX = width / 2;
        m_cursorY = height / 2;
        m_clientWidth = width;
        m_clientHeight = height;
        SetViewSize(width, height);
        ConstrainView();
    }
    return Window::OnSize(window, type, width, height);
}

// ---- Context menu ----

LRESULT MapView::OnContextMenu(HWND window, HWND, int x, int y)
{
    POINT point { x, y };
    ScreenToClient(window, &point);
    if (!IsSelectedMarkerAt(point.x, point.y))
        SelectMarkerAt(point.x, point.y);
    if (m_dragging) {
        m_dragging = false;
        m_motion.DropMoves();
    }
    HMENU menu = CreatePopupMenu();
    bool contactEntries = false;
    if (!m_markerPlacing) {
        if (!m_isPocketPC) {
            const int32_t count = CountMarkersAt(point.x, point.y);
            const bool selectedHere = IsSelectedMarkerAt(point.x, point.y);
            if ((count > 1 && selectedHere) || (count == 1 && !selectedHere)) {
                AppendMenuW(menu, MF_STRING, kSelect, Phrase("select").c_str());
                contactEntries = true;
            }
        }
        if (selectedContact()) {
            HMENU contact = CreatePopupMenu();
            AppendMenuW(contact, MF_STRING, kProperties, Phrase("properties").c_str());
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(contact),
                        Utf8ToWide(ContactName(selectedContact()).c_str()).c_str());
            contactEntries = true;
        }
        if (contactEntries)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
        AppendMenuW(menu, MF_STRING, kSetMarker, Phrase("set location marker here").c_str());
    }
    // At a zoom limit its two entries stay in the menu, greyed and without a command.
    auto appendZoom = [menu](bool possible, UINT command, const char* phrase) {
        AppendMenuW(menu, MF_STRING | (possible ? 0 : MF_GRAYED), possible ? command : 0, Phrase(phrase).c_str());
    };
    const bool canZoomIn = zoom() != maxZoom();
    const bool canZoomOut = zoom() != minZoom();
    appendZoom(canZoomIn, kZoomIn, "zoom in here");
    appendZoom(canZoomIn, kZoomInThree, "zoom in (x3) here");
    appendZoom(canZoomOut, kZoomOut, "zoom out here");
    appendZoom(canZoomOut, kZoomOutThree, "zoom out (x3) here");
    AppendMenuW(menu, MF_STRING, kCentre, Phrase("centre here").c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kResetView, Phrase("reset view").c_str());
    if (m_cursorActive)
        AppendMenuW(menu, MF_STRING, kExitCursor, Phrase("exit map control").c_str());
    const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, x, y, window, nullptr));
    DestroyMenu(menu);
    if (IsWindow(window))
        RunCommand(chosen, point.x, point.y);
    return 0;
}

void MapView::RunCommand(UINT command, int x, int y)
{
    const int32_t dx = x - m_clientWidth / 2;
    const int32_t dy = y - m_clientHeight / 2;
    switch (command) {
    case kSelect:
        SelectMarkerAt(x, y);
        break;
    case kProperties:
        if (selectedContact())
            QV_CallFunction(kFunctionContactProperties, selectedContact());
        break;
    case kZoomIn:
        ZoomInAt(dx, dy);
        ConstrainView();
        break;
    case kZoomOut:
        ZoomOutAt(dx, dy);
        ConstrainView();
        break;
    case kZoomInThree:
        for (int step = 0; step < kThreeSteps; ++step)
            ZoomInAt(dx, dy);
        ConstrainView();
        break;
    case kZoomOutThree:
        for (int step = 0; step < kThreeSteps; ++step)
            ZoomOutAt(dx, dy);
        ConstrainView();
        break;
    case kSetMarker:
        SetMarkerAtPoint(x, y);
        ConstrainView();
        break;
    case kCentre:
        PanBy(dx, dy);
        m_cursorX = m_clientWidth / 2;
        m_cursorY = m_clientHeight / 2;
        ConstrainView();
        break;
    case kResetView:
        SetCentre(resetLatitude, resetLongitude);
        SetZoom(resetZoom);
        ConstrainView();
        break;
    case kExitCursor:
        m_cursorActive = false;
        break;
    default:
        return;
    }
    Invalidate(false);
}

// ---- Painting ----

LRESULT MapView::OnPaint(HWND window)
{
    BufferedPaint paint(window, &m_offscreen);
    HDC dc = paint.Handle();
    const RECT& client = paint.Client();
    const int32_t now = Seconds();
    const double pulse = (std::sin(m_animationFrame * 6.28 / kAnimationFrames) + 1) * 0.5;
    BuildDrawList(m_drawList);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawTiles(dc, now);
    DrawMarkers(dc, client, pulse);
    DrawAttribution(dc, client);
    if (m_cursorActive)
        DrawCrosshair(dc, pulse);
    if (m_focused && !m_cursorActive) {
        RECT focus = client;
        InflateRect(&focus, -m_focusInset, -m_focusInset);
        SetTextColor(dc, kBlack);
        DrawFocusRect(dc, &focus);
    }
    return 0;
}

HBITMAP MapView::DecodeTileImage(const uint8_t* bytes, int32_t length)
{
    if (!IsImagingAvailable()) {
        // Once per map: the paint timer would stack a new box over the last every frame.
        if (!m_imagingMissingShown) {
            m_imagingMissingShown = true;
            MessageBoxW(hwnd(), Phrase("gdiplus.dll is required").c_str(), Phrase("error").c_str(), MB_ICONEXCLAMATION);
        }
        return nullptr;
    }
    return DecodeImageToBitmap(bytes, static_cast<size_t>(length));
}

HBITMAP MapView::TileBitmap(const Tile& tile, int32_t now)
{
    auto found = m_tileBitmaps.find(std::string_view(tile.key));
    // A tile whose bytes were replaced is decoded again; one that did not decode is not retried.
    if (found != m_tileBitmaps.end() && found->second.imageSize == tile.imageSize) {
        found->second.lastUsed = now;
        return found->second.bitmap.Bitmap();
    }
    if (!IsImagingAvailable() && m_imagingMissingShown)
        return nullptr;
    CachedBitmap& cached = m_tileBitmaps[tile.key];
    cached.bitmap.Reset(DecodeTileImage(tile.image, tile.imageSize));
    cached.imageSize = tile.imageSize;
    cached.lastUsed = now;
    return cached.bitmap.Bitmap();
}

void MapView::DrawTiles(HDC dc, int32_t now)
{
    for (const MapTileItem& item : m_drawList.tileItems) {
        const Tile* tile = item.tile();
        HBITMAP bitmap = tile && tile->imageSize > 0 ? TileBitmap(*tile, now) : nullptr;
        if (bitmap) {
            BitmapDC source(dc, bitmap);
            if (item.destWidth == item.srcWidth && item.destHeight == item.srcHeight)
                BitBlt(dc, item.destX, item.destY, item.destWidth, item.destHeight, source.Handle(), item.srcX,
                       item.srcY, SRCCOPY);
            else
                StretchBlt(dc, item.destX, item.destY, item.destWidth, item.destHeight, source.Handle(), item.srcX,
                           item.srcY, item.srcWidth, item.srcHeight, SRCCOPY);
        } else if (item.destWidth == item.srcWidth) {
            DrawPlaceholder(dc, item);
        }
    }
}

void MapView::DrawPlaceholder(HDC dc, const MapTileItem& item)
{
    const int32_t left = item.left;
    const int32_t top = item.top;
    {
        SelectedObject pen(dc, GetStockObject(BLACK_PEN));
        SelectedObject brush(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, left, top, left + item.width + 1, top + item.height + 1);
    }
    GdiObject grid;
    grid.CreatePen(kGridGrey, 1);
    {
        SelectedObject pen(dc, grid.Get());
        for (int quarter = 1; quarter <= 3; ++quarter) {
            const int32_t x = left + item.width * quarter / 4;
            const int32_t y = top + item.height * quarter / 4;
            MoveToEx(dc, x, top + 1, nullptr);
            LineTo(dc, x, top + item.height);
            MoveToEx(dc, left + 1, y, nullptr);
            LineTo(dc, left + item.width, y);
        }
    }
    const Tile* tile = item.tile();
    const std::u16string text = Phrase(tile && tile->answered ? "map fail" : "downloading map");
    RECT cell { left, top, left + item.width, top + item.height };
    SelectedObject font(dc, GetSmallFont()->Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBlack);
    DrawTextW(dc, text.c_str(), -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void MapView::DrawMarkers(HDC dc, const RECT& client, double pulse)
{
    GdiObject blue;
    blue.CreatePen(kLightBlue, 1);
    const int shade = static_cast<int>((1 - pulse) * 128 + 64);
    GdiObject pulsePen;
    pulsePen.CreatePen(RGB(shade, 0, 0), 1);
    GdiObject pulseBrush(CreateSolidBrush(RGB(shade, 0, 0)));
    for (const MapMarkerItem& item : m_drawList.markerItems) {
        if (item.radiusX && item.radiusY)
            DrawAccuracyCircle(dc, client, item, pulse);
        RECT dot { item.x - 3, item.y - 3, item.x + 4, item.y + 4 };
        RECT visible {};
        if (IntersectRect(&visible, &dot, &client)) {
            SelectedObject brush(dc, GetStockObject(BLACK_BRUSH));
            {
                SelectedObject pen(dc, GetStockObject(BLACK_PEN));
                Rectangle(dc, dot.left, dot.top, dot.right, dot.bottom);
            }
            {
                SelectedObject pen(dc, blue.Get());
                Rectangle(dc, dot.left + 1, dot.top + 1, dot.right - 1, dot.bottom - 1);
            }
            SelectedObject pen(dc, pulsePen.Get());
            SelectedObject fill(dc, pulseBrush.Get());
            Rectangle(dc, dot.left + 2, dot.top + 2, dot.right - 2, dot.bottom - 2);
        }
        if (item.radiusX && item.radiusY && !item.label.empty())
            DrawLabel(dc, item);
    }
}

void MapView::DrawAccuracyCircle(HDC dc, const RECT& client, const MapMarkerItem& item, double pulse)
{
    const int32_t grow = static_cast<int32_t>(m_dpi * 7 / 96 * pulse + 0.5);
    const RECT box { item.x - item.radiusX - grow, item.y - item.radiusY - grow, item.x + item.radiusX + grow,
                     item.y + item.radiusY + grow };
    RECT around = box;
    const int32_t margin = static_cast<int32_t>(m_dpi * 8 / 96);
    InflateRect(&around, margin, margin);
    RECT area {};
    if (IntersectRect(&area, &around, &client)) {
        // The inside of the circle is shaded: a mask of the ellipse, then the pixels under it darkened.
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
        DibSurface mask(width, height);
        DibSurface copy(width, height);
        if (mask.Bits() && copy.Bits()) {
            {
                BitmapDC maskDC(dc, mask.Bitmap());
                RECT all { 0, 0, width, height };
                FillRect(maskDC.Handle(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                SelectedObject pen(maskDC.Handle(), GetStockObject(BLACK_PEN));
                SelectedObject brush(maskDC.Handle(), GetStockObject(BLACK_BRUSH));
                Ellipse(maskDC.Handle(), box.left - area.left, box.top - area.top, box.right - area.left,
                        box.bottom - area.top);
            }
            BitmapDC copyDC(dc, copy.Bitmap());
            BitBlt(copyDC.Handle(), 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
            DarkenUnmaskedPixels(mask.Bits(), copy.Bits(), width, height);
            BitBlt(dc, area.left, area.top, width, height, copyDC.Handle(), 0, 0, SRCCOPY);
        }
    }
    GdiObject outline;
    outline.CreatePen(kBlack, 4);
    GdiObject inner;
    inner.CreatePen(kLightBlue, 2);
    SelectedObject brush(dc, GetStockObject(NULL_BRUSH));
    {
        SelectedObject pen(dc, outline.Get());
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
    }
    SelectedObject pen(dc, inner.Get());
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
}

void MapView::DrawLabel(HDC dc, const MapMarkerItem& item)
{
    const std::u16string text = u" " + Utf8ToWide(item.label.c_str()) + u" ";
    SelectedObject font(dc, GetNormalFont()->Handle());
    RECT measure { 0, 0, 0, 0 };
    DrawTextW(dc, text.c_str(), -1, &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const int32_t textHeight = measure.bottom - measure.top;
    const int32_t half = (textHeight + m_focusInset) / 2;
    RECT box { item.x + 5 * m_focusInset, item.y - half, item.x + 5 * m_focusInset + (measure.right - measure.left),
               item.y + half };
    {
        SelectedObject pen(dc, GetStockObject(BLACK_PEN));
        SelectedObject brush(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, box.left - 2, box.top - 1, box.right + 2, box.bottom + 1);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBlack);
    DrawTextW(dc, text.c_str(), -1, &box, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX);
}

void MapView::DrawAttribution(HDC dc, const RECT& client)
{
    RECT area = client;
    InflateRect(&area, -1, -1);
    if (!m_attributionBitmap && !m_drawList.attributionImage.empty() && IsImagingAvailable())
        m_attributionBitmap.Reset(DecodeImageToBitmap(
            reinterpret_cast<const uint8_t*>(m_drawList.attributionImage.data()), m_drawList.attributionImage.size()));
    if (m_attributionBitmap) {
        BITMAP info {};
        GetObjectW(m_attributionBitmap.Get(), sizeof(info), &info);
        BitmapDC source(dc, m_attributionBitmap.Bitmap());
        TransparentBlt(dc, area.left, area.bottom - info.bmHeight, info.bmWidth, info.bmHeight, source.Handle(), 0, 0,
                       info.bmWidth, info.bmHeight, kWhite);
        area.left += info.bmWidth;
    }
    if (m_drawList.attributionText.empty() || area.right <= area.left)
        return;
    const std::u16string text = u"\u00A9 " + Utf8ToWide(m_drawList.attributionText.c_str());
    SelectedObject font(dc, GetNormalFont()->Handle());
    RECT measure { 0, 0, area.right - area.left, 0 };
    DrawTextW(dc, text.c_str(), -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    RECT box { area.right - (measure.right - measure.left), area.bottom - (measure.bottom - measure.top), area.right,
               area.bottom };
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBlack);
    DrawTextW(dc, text.c_str(), -1, &box, DT_WORDBREAK | DT_NOPREFIX);
}

void MapView::DrawCrosshair(HDC dc, double pulse)
{
    const int32_t cx = m_cursorX;
    const int32_t cy = m_cursorY;
    const int32_t arm = m_crossArm;
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT vertical { cx - 1, cy - arm, cx + 2, cy + arm };
    const RECT horizontal { cx - arm, cy - 1, cx + arm, cy + 2 };
    FillRect(dc, &vertical, black);
    FillRect(dc, &horizontal, black);
    // A light that runs from the arms' ends into the centre and back with the pulse.
    const double outer = pulse > 0.5 ? 2 * pulse - 1 : 0;
    const double centre = pulse > 0.5 ? 1 : 2 * pulse;
    const int32_t reach = arm - 1;
    FillArm(dc, cx, cy - reach, cx + 1, cy, outer, centre, true);
    FillArm(dc, cx + 1, cy + reach, cx, cy + 1, outer, centre, true);
    FillArm(dc, cx - reach, cy, cx, cy + 1, outer, centre, false);
    FillArm(dc, cx + reach, cy + 1, cx + 1, cy, outer, centre, false);
}

void MapView::DarkenUnmaskedPixels(const uint8_t* mask, uint8_t* pixels, int width, int height)
{
    const int padding = DibSurface::StrideFor(width) - width * 3;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            if (mask[0] == 0) {
                for (int channel = 0; channel < 3; ++channel)
                    pixels[channel] = static_cast<uint8_t>(std::max(0, pixels[channel] - 32));
            }
            mask += 3;
            pixels += 3;
        }
        mask += padding;
        pixels += padding;
    }
}

void MapView::PurgeTileBitmaps(bool force)
{
    const int32_t now = Seconds();
    std::set<std::string_view> drawn;
    for (const MapTileItem& item : m_drawList.tileItems)
        if (item.tile())
            drawn.insert(item.tile()->key);
    for (auto cached = m_tileBitmaps.begin(); cached != m_tileBitmaps.end();) {
        if (drawn.count(cached->first) || (!force && now - cached->second.lastUsed <= kBitmapIdleSeconds)) {
            ++cached;
            continue;
        }
        cached = m_tileBitmaps.erase(cached);
    }
}

void MapView::OnTileManagerChanged()
{
    m_drawList.tileItems.clear();
    m_drawList.attributionImage.clear();
    m_drawList.attributionText.clear();
    PurgeTileBitmaps(true);
    m_attributionBitmap.Release();
}

intptr_t MapView::OnLowMemory(void* context, void*)
{
    static_cast<MapView*>(context)->PurgeTileBitmaps(true);
    return 0;
}
