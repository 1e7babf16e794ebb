#include "home/TodayScreen.h"

#include "kernel/DeviceText.h"

#include <algorithm>
#include <string>

namespace platform::home {

namespace {

constexpr const char16_t* kClass = u"TodayScreen";
constexpr const char16_t* kItemsKey = u"Software\\Microsoft\\Today\\Items";
constexpr UINT_PTR kQueryTimer = 1;
constexpr COLORREF kTop = RGB(0xC8, 0xDC, 0xF4);
constexpr COLORREF kBottom = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kText = RGB(0x10, 0x20, 0x50);
constexpr COLORREF kHighlight = RGB(0x30, 0x60, 0xC0);
constexpr COLORREF kHighlightText = RGB(0xFF, 0xFF, 0xFF);

DWORD read_dword(HKEY key, LPCWSTR name, DWORD fallback)
{
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS
        || type != REG_DWORD || size != sizeof value)
        return fallback;
    return value;
}

std::u16string read_text(HKEY key, LPCWSTR name)
{
    WCHAR text[MAX_PATH] {};
    DWORD size = sizeof text - sizeof(WCHAR), type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS || type != REG_SZ)
        return {};
    return std::u16string(text);
}

void copy_text(WCHAR* out, size_t capacity, const std::u16string& text)
{
    size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.begin(), n, out);
    out[n] = 0;
}

COLORREF blend(COLORREF a, COLORREF b, int part, int whole)
{
    auto mix = [&](int x, int y) { return static_cast<BYTE>(whole > 0 ? x + (y - x) * part / whole : x); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

}

TodayScreen::~TodayScreen()
{
    DestroyHostWindow();
    DropItems();
    if (m_ready)
        CloseHandle(m_ready);
}

bool TodayScreen::Create()
{
    if (!CreateHostWindow(kClass, u"Today", WS_CLIPCHILDREN))
        return false;
    // Items wait for this at every refresh query: the shell's interfaces are up.
    m_ready = CreateEventW(nullptr, TRUE, FALSE, u"SYSTEM/ShellAPIReady");
    SetEvent(m_ready);
    LoadItems();
    SetTimer(m_window, kQueryTimer, kQueryInterval, nullptr);
    return true;
}

LRESULT TodayScreen::Handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_TIMER:
        if (wparam == kQueryTimer)
            QueryItems();
        return 0;
    case WM_WININICHANGE:
        if (wparam == 0xF2) {
            Record("reload");
            DropItems();
            LoadItems();
        }
        return 0;
    case TODAYM_GETCOLOR:
        switch (wparam) {
        case TODAYCOLOR_HIGHLIGHT:
            return kHighlight;
        case TODAYCOLOR_HIGHLIGHTEDTEXT:
            return kHighlightText;
        default:
            return kText;
        }
    case TODAYM_DRAWWATERMARK: {
        auto* info = reinterpret_cast<TODAYDRAWWATERMARKINFO*>(lparam);
        if (!info || !info->hdc)
            return 0;
        POINT origin { 0, 0 };
        if (info->hwnd)
            MapWindowPoints(info->hwnd, m_window, &origin, 1);
        DrawBackground(info->hdc, info->rc, origin.y);
        return 1;
    }
    }
    return HostWindow::Handle(message, wparam, lparam);
}

void TodayScreen::LoadItems()
{
    HKEY items = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kItemsKey, 0, KEY_READ, &items) != ERROR_SUCCESS) {
        InvalidateRect(m_window, nullptr, TRUE);
        return;
    }
    for (DWORD index = 0;; ++index) {
        WCHAR name[MAX_ITEMNAME] {};
        DWORD name_size = MAX_ITEMNAME;
        LONG found = RegEnumKeyExW(items, index, name, &name_size, nullptr, nullptr, nullptr, nullptr);
        if (found == ERROR_MORE_DATA)
            continue; // a name longer than the record holds is no item
        if (found != ERROR_SUCCESS)
            break;
        HKEY key = nullptr;
        if (RegOpenKeyExW(items, name, 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        auto item = std::make_unique<Item>();
        TODAYLISTITEM& r = item->record;
        copy_text(r.szName, MAX_ITEMNAME, name);
        r.tlit = static_cast<TODAYLISTITEMTYPE>(read_dword(key, u"Type", tlitNil));
        r.dwOrder = read_dword(key, u"Order", 0);
        r.fEnabled = read_dword(key, u"Enabled", 1) != 0;
        r.fOptions = read_dword(key, u"Options", 0) != 0;
        copy_text(r.szDLLPath, MAX_PATH, read_text(key, u"DLL"));
        RegCloseKey(key);
        if (r.tlit == tlitCustom)
            m_items.push_back(std::move(item));
    }
    RegCloseKey(items);
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const auto& a, const auto& b) { return a->record.dwOrder < b->record.dwOrder; });

    for (auto it = m_items.begin(); it != m_items.end();) {
        TODAYLISTITEM& r = (*it)->record;
        std::string name = Utf8FromWide(r.szName);
        (*it)->module = r.szDLLPath[0] ? LoadLibraryW(r.szDLLPath) : nullptr;
        auto initialize = (*it)->module
            ? reinterpret_cast<PFNCUSTOMINITIALIZEITEM>(GetProcAddressW((*it)->module, MAKEINTRESOURCEW(ORDINAL_INITIALIZEITEM)))
            : nullptr;
        if (!initialize) {
            Record("unusable " + name);
            if ((*it)->module)
                FreeLibrary((*it)->module);
            it = m_items.erase(it);
            continue;
        }
        r.hinstDLL = reinterpret_cast<HINSTANCE>((*it)->module);
        r.hwndCustom = initialize(&r, m_window);
        if (!r.hwndCustom) {
            Record("declined " + name);
            FreeLibrary((*it)->module);
            it = m_items.erase(it);
            continue;
        }
        Record("item " + name);
        ++it;
    }
    QueryItems();
    Layout();
}

void TodayScreen::DropItems()
{
    for (auto& item : m_items) {
        SendMessageW(item->record.hwndCustom, WM_TODAYCUSTOM_CLEARCACHE, reinterpret_cast<WPARAM>(&item->record), 0);
        DestroyWindow(item->record.hwndCustom);
        FreeLibrary(item->module);
    }
    m_items.clear();
}

void TodayScreen::QueryItems()
{
    bool changed = false;
    for (auto& item : m_items) {
        DWORD before = item->record.cyp;
        if (SendMessageW(item->record.hwndCustom, WM_TODAYCUSTOM_QUERYREFRESHCACHE, reinterpret_cast<WPARAM>(&item->record), 0)
            && item->record.cyp != before) {
            changed = true;
            Record("height " + Utf8FromWide(item->record.szName) + " " + std::to_string(item->record.cyp));
        }
    }
    if (changed)
        Layout();
}

void TodayScreen::Layout()
{
    RECT client {};
    GetClientRect(m_window, &client);
    int y = kHeaderHeight;
    for (auto& item : m_items) {
        int height = static_cast<int>(std::min<DWORD>(item->record.cyp, 10000));
        MoveWindow(item->record.hwndCustom, 0, y, client.right, height, TRUE);
        y += height;
    }
    InvalidateRect(m_window, nullptr, TRUE);
}

void TodayScreen::DrawBackground(HDC dc, const RECT& rect, int top) const
{
    RECT client {};
    GetClientRect(m_window, &client);
    const int height = std::max<int>(client.bottom, 1);
    // One band per four rows keeps the gradient smooth and cheap.
    for (int y = rect.top - (rect.top + top) % 4; y < rect.bottom; y += 4) {
        RECT band { rect.left, std::max<int>(y, rect.top), rect.right, std::min<int>(y + 4, rect.bottom) };
        HBRUSH brush = CreateSolidBrush(blend(kTop, kBottom, std::clamp(y + top, 0, height), height));
        FillRect(dc, &band, brush);
        DeleteObject(brush);
    }
}

void TodayScreen::Paint(HDC dc)
{
    RECT client {};
    GetClientRect(m_window, &client);
    DrawBackground(dc, client, 0);
    SYSTEMTIME now {};
    GetLocalTime(&now);
    WCHAR date[80] {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &now, nullptr, date, 80);
    RECT header { 6, 0, client.right - 6, kHeaderHeight };
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kText);
    DrawTextW(dc, date, -1, &header, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
    HPEN pen = CreatePen(PS_SOLID, 1, kHighlight);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 0, kHeaderHeight - 1, nullptr);
    LineTo(dc, client.right, kHeaderHeight - 1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

}
