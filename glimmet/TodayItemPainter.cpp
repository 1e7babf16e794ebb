#include "TodayItemPainter.h"

#include "GlimmetModule.h"

#include <api/Phrases.h>
#include <common/SelectedObject.h>
#include <language/CountedPhrase.h>
#include <language/Phrase.h>
#include <toolkit/FontCache.h>
#include <toolkit/IconHandle.h>

#include <shellapi.h>

#include <cstring>

namespace {

constexpr UINT kTextFlags = DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS;
// The program's own icon resource, the one its windows and tray show.
constexpr int kProgramIcon = 100;

WideString PresenceWord(int32_t presence)
{
    switch (presence) {
    case 0:
        return Phrase("not connected");
    case 1:
        return Phrase("online");
    case 2:
        return Phrase("away");
    case 3:
        return Phrase("invisible");
    case 5:
        return Phrase("busy");
    default:
        return {};
    }
}

// The icon's side for a row of height h.
int IconSize(int h)
{
    return h > 46 ? 44 : h > 34 ? 32 : h > 24 ? 22 : 16;
}

}

TodayItemLines ComposeTodayItemLines(const GlimmetSharedData& data)
{
    TodayItemLines lines;
    // Both texts end within their fields, whatever another process wrote.
    const std::string nickname(data.nickname, strnlen(data.nickname, sizeof data.nickname));
    const std::string username(data.username, strnlen(data.username, sizeof data.username));
    if (!data.running || nickname.empty()) {
        lines.first = Phrase("application name");
    } else {
        WideString word;
        if ((data.presence == 0) == (data.requestedPresence == 0))
            word = PresenceWord(data.requestedPresence);
        else
            word = Phrase(data.requestedPresence == 0 ? "logging out" : "logging in");
        lines.first = Utf8StringToWide(nickname) + u" - " + word;
    }
    if (!data.running)
        lines.second = Phrase("click to start application");
    else if (data.unreadCount == 0)
        lines.second = username.empty() ? Phrase("click to open") : Utf8StringToWide(username);
    else
        lines.second = UnreadMessagesText(data.unreadCount);
    return lines;
}

Font* GetTodayItemFont()
{
    // Kept for the process: the shell draws the item until it unloads the library.
    static Font* font = [] {
        LOGFONTW description {};
        description.lfHeight = FontHeightForSteps(GetLogPixelsY(), 15);
        description.lfWeight = FW_NORMAL;
        const std::u16string& face = GetFontName();
        face.copy(description.lfFaceName, LF_FACESIZE - 1);
        return new Font(description);
    }();
    return font;
}

int GetTodayItemLineHeight()
{
    static const int height = MeasureGlyphHeight(GetTodayItemFont());
    return height;
}

void PaintTodayItem(HDC dc, const RECT& rect, COLORREF textColour, bool offsetText)
{
    RECT text = rect;
    const WideString program = GetExecutablePath();
    HICON extracted = nullptr;
    // The program's own icon by its identifier: its file's first icon group is a named one (the
    // platform orders named groups before numbered ones), and not the program's face.
    if (!program.empty() && ExtractIconExW(program.c_str(), -kProgramIcon, &extracted, nullptr, 1) > 0 && extracted) {
        const IconHandle icon(extracted);
        const int h = rect.bottom - rect.top;
        const int size = IconSize(h);
        const int margin = (h - size) / 2;
        DrawIconEx(dc, rect.left + margin, rect.top + margin, icon.Get(), size, size, 0, nullptr, DI_NORMAL);
        text.left = rect.left + margin * 2 + size;
    }
    SetTextColor(dc, textColour);
    SetBkMode(dc, TRANSPARENT);
    SelectedObject font(dc, GetTodayItemFont()->Handle());
    const int lineHeight = GetTodayItemLineHeight();
    if (offsetText)
        text.top += lineHeight / 4;
    const GlimmetSharedData* data = GetGlimmetSharedData();
    const TodayItemLines lines = ComposeTodayItemLines(data ? *data : GlimmetSharedData {});
    DrawTextW(dc, lines.first.c_str(), -1, &text, kTextFlags);
    text.top += lineHeight;
    DrawTextW(dc, lines.second.c_str(), -1, &text, kTextFlags);
}
