#include "chat/RichTextElement.h"

#include "chat/RichText.h"
#include "shell/MainWindow.h"

#include <api/Api.h>
#include <common/BitmapDC.h>
#include <common/SelectedObject.h>
#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

constexpr COLORREF kSmileyTransparent = RGB(0xFF, 0x00, 0xFF);
// Units measured per call while breaking a word: a word may be a whole 16 MiB body, and the
// measuring must neither grow with the square of it nor hold its advances all at once.
constexpr size_t kMeasuredChunk = 4096;

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// One line of text as the DC draws it, tabs expanded.
int LineWidth(HDC dc, const std::u16string& text)
{
    if (text.find(u'\t') != std::u16string::npos) {
        RECT bounds {};
        DrawTextW(dc, text.data(), static_cast<int>(text.size()), &bounds,
                  DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
        return bounds.right - bounds.left;
    }
    SIZE size {};
    if (!GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size))
        return 0;
    return size.cx;
}

// The advance of each UTF-16 unit of a text in turn (0 for the second unit of a pair), measured a
// chunk at a time; a chunk never ends between the two units of a pair.
class CharacterAdvances {
public:
    CharacterAdvances(HDC dc, const std::u16string& text) : m_dc(dc), m_text(text) { }

    int Next()
    {
        if (m_at == m_chunkEnd)
            Measure();
        size_t index = m_at - m_chunkStart;
        int before = index > 0 ? m_extents[index - 1] : 0;
        ++m_at;
        return m_extents[index] - before;
    }

private:
    void Measure()
    {
        m_chunkStart = m_at;
        m_chunkEnd = std::min(m_text.size(), m_at + kMeasuredChunk);
        if (m_chunkEnd < m_text.size() && IsHighSurrogate(m_text[m_chunkEnd - 1]))
            ++m_chunkEnd;
        m_extents.assign(m_chunkEnd - m_chunkStart, 0);
        int fit = 0;
        SIZE size {};
        if (!GetTextExtentExPointW(m_dc, m_text.data() + m_chunkStart, static_cast<int>(m_extents.size()), INT_MAX,
                                   &fit, m_extents.data(), &size))
            std::fill(m_extents.begin(), m_extents.end(), 0);
    }

    HDC m_dc { nullptr };
    const std::u16string& m_text;
    size_t m_at { 0 };
    size_t m_chunkStart { 0 };
    size_t m_chunkEnd { 0 };
    std::vector<int> m_extents;
};

bool Overlaps(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT Shifted(const RECT& rect, POINT origin)
{
    return { rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y };
}

}

void RichTextElement::Place(const RECT& area, int x, int y, int width, int height, bool rightToLeft)
{
    LONG left = rightToLeft ? area.right - x - width : area.left + x;
    m_rects.push_back({ left, y, left + width, y + height });
}

TextElement::TextElement(std::u16string text, bool isLink, bool isAction)
    : m_text(std::move(text))
    , m_isLink(isLink)
    , m_isAction(isAction)
    , m_lineHeight(GetSmallLineHeight())
{
}

bool TextElement::Click()
{
    if (!m_isLink)
        return false;
    if (m_text.size() >= 2 && m_text.front() == u'[' && m_text.back() == u']') {
        std::u16string group = m_text.substr(1, m_text.size() - 2);
        QV_CallFunction(MainWindow::kJoinGroupFunction, group.data());
        return true;
    }
    OpenLink(m_text);
    return true;
}

void TextElement::PlacePiece(const RECT& area, int32_t start, int x, int y, int width, bool rightToLeft)
{
    Place(area, x, y, width, m_lineHeight, rightToLeft);
    m_pieceStarts.push_back(start);
}

void TextElement::Layout(HDC dc, const RECT& area, int& x, int& lineHeight, int& y, bool rightToLeft)
{
    m_rects.clear();
    m_pieceStarts.clear();
    const int width = area.right - area.left;
    const int textWidth = LineWidth(dc, m_text);
    if (textWidth < width - x) {
        PlacePiece(area, 0, x, y, textWidth, rightToLeft);
        lineHeight = std::max(lineHeight, m_lineHeight);
        x += textWidth;
    } else if (textWidth < width) {
        x = 0;
        y += lineHeight;
        lineHeight = std::max(GetSmallLineHeight(), m_lineHeight);
        PlacePiece(area, 0, x, y, textWidth, rightToLeft);
        x = textWidth;
    } else {
        BreakByCharacters(dc, area, x, lineHeight, y, rightToLeft);
    }
}

void TextElement::BreakByCharacters(HDC dc, const RECT& area, int& x, int& lineHeight, int& y, bool rightToLeft)
{
    const int width = area.right - area.left;
    CharacterAdvances advances(dc, m_text);
    int32_t start = 0;
    int pieceX = x;
    int pieceWidth = 0;
    auto finishPiece = [&] {
        PlacePiece(area, start, pieceX, y, pieceWidth, rightToLeft);
        lineHeight = std::max(lineHeight, m_lineHeight);
    };
    auto newLine = [&] {
        y += lineHeight;
        lineHeight = m_lineHeight;
        pieceX = 0;
        pieceWidth = 0;
    };
    const int32_t length = static_cast<int32_t>(m_text.size());
    for (int32_t i = 0; i < length; ++i) {
        int advance = advances.Next();
        // A unit without an advance (a pair's second half, a combining mark) stays with the one before.
        if (advance > 0 && pieceWidth + advance > width - pieceX) {
            if (i > start) {
                finishPiece();
                newLine();
                start = i;
            } else if (pieceX > 0) {
                newLine(); // not one character fits after what the line holds already
            }
            // else a fresh line takes the character even when it is wider than the line
        }
        pieceWidth += advance;
    }
    if (start < length) {
        finishPiece();
        x = pieceX + pieceWidth;
    }
}

void TextElement::Paint(HDC dc, POINT origin, COLORREF textColour) const
{
    if (m_rects.empty())
        return;
    Theme* theme = GetThemeManager() ? GetThemeManager()->CurrentTheme() : nullptr;
    Font* font = m_isLink ? GetLinkFont() : GetSmallFont();
    COLORREF colour = textColour;
    if (theme && m_isLink)
        colour = theme->LinkText;
    else if (theme && m_isAction)
        colour = theme->ActionText;
    SelectedObject selected(dc, font ? font->Handle() : nullptr);
    COLORREF previousColour = SetTextColor(dc, colour);
    int previousMode = SetBkMode(dc, TRANSPARENT);

    const UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_BOTTOM;
    if (m_rects.size() == 1) {
        RECT rect = Shifted(m_rects.front(), origin);
        DrawTextW(dc, m_text.data(), static_cast<int>(m_text.size()), &rect, format | DT_EXPANDTABS);
    } else {
        RECT clip {};
        bool clipped = GetClipBox(dc, &clip) != ERROR;
        // Pieces go down line by line: only those the clip box reaches are drawn, so a long word
        // costs its visible lines.
        size_t first = 0;
        if (clipped) {
            auto above = [&](const RECT& piece) { return piece.bottom + origin.y <= clip.top; };
            first = static_cast<size_t>(std::partition_point(m_rects.begin(), m_rects.end(), above) - m_rects.begin());
        }
        for (size_t k = first; k < m_rects.size(); ++k) {
            RECT rect = Shifted(m_rects[k], origin);
            if (clipped && rect.top >= clip.bottom)
                break;
            if (clipped && !Overlaps(rect, clip))
                continue;
            int32_t begin = m_pieceStarts[k];
            int32_t end = k + 1 < m_pieceStarts.size() ? m_pieceStarts[k + 1] : static_cast<int32_t>(m_text.size());
            DrawTextW(dc, m_text.data() + begin, end - begin, &rect, format);
        }
    }
    SetBkMode(dc, previousMode);
    SetTextColor(dc, previousColour);
}

SmileyElement::SmileyElement(HBITMAP strip, int x, int y, int width, int height)
    : m_strip(strip)
    , m_x(x)
    , m_y(y)
    , m_width(width)
    , m_height(height)
    , m_scale(height > 0 ? std::max(1, (GetSmallLineHeight() + height / 2) / height) : 1)
{
}

void SmileyElement::Layout(HDC, const RECT& area, int& x, int& lineHeight, int& y, bool rightToLeft)
{
    m_rects.clear();
    const int width = area.right - area.left;
    const SIZE shown = Shown();
    if (shown.cx < width - x) {
        Place(area, x, y, shown.cx, shown.cy, rightToLeft);
        lineHeight = std::max<int>(lineHeight, shown.cy);
        x += shown.cx;
    } else if (shown.cx < width) {
        x = 0;
        y += lineHeight;
        lineHeight = shown.cy;
        Place(area, x, y, shown.cx, shown.cy, rightToLeft);
        x = shown.cx;
    }
    // A smiley wider than the whole line is not shown.
}

void SmileyElement::Paint(HDC dc, POINT origin, COLORREF) const
{
    if (m_rects.empty() || !m_strip)
        return;
    BitmapDC cells(dc, m_strip);
    if (!cells.Handle())
        return;
    for (const RECT& placed : m_rects) {
        RECT rect = Shifted(placed, origin);
        TransparentImage(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, cells.Handle(), m_x,
                         m_y, m_width, m_height, kSmileyTransparent);
    }
}

void LineBreakElement::Layout(HDC, const RECT&, int& x, int& lineHeight, int& y, bool)
{
    m_rects.clear();
    x = 0;
    y += lineHeight;
    lineHeight = 0;
}
