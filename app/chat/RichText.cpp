#include "chat/RichText.h"

#include <api/Api.h>
#include <common/ScreenDC.h>
#include <common/SelectedObject.h>
#include <common/TextConversion.h>
#include <common/WebAddress.h>
#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <shellapi.h>

#include <fribidi.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr char16_t kRightToLeftMark = 0x200F;
constexpr size_t kLongestSmiley = 7;
// Widths beyond any screen are laid out as this, so that no coordinate can overflow.
constexpr int kWidestLayout = 1 << 20;
// Elements a text is made of at most: any sender may send megabytes of one-letter words, and an
// element each would take gigabytes. Past this the rest of the text is one plain run.
constexpr size_t kMostItems = 1 << 16;
// Units typed per call while looking for the text's direction.
constexpr size_t kTypedChunk = 4096;
// Longer paragraphs keep the plain right-to-left layout: the bidirectional algorithm's tables
// cost a dozen bytes a character, and a sender may send megabytes.
constexpr size_t kLongestOrderedParagraph = 1 << 16;

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The character starting at `at` (a pair read whole), and where the next one starts.
char32_t CharacterAt(const std::u16string& text, size_t at, size_t end, size_t& next)
{
    next = at + 1;
    if (IsHighSurrogate(text[at]) && next < end && IsLowSurrogate(text[next])) {
        ++next;
        return 0x10000 + ((static_cast<char32_t>(text[at]) - 0xD800) << 10) + (static_cast<char32_t>(text[at + 1]) - 0xDC00);
    }
    return text[at];
}

bool IsSeparator(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == 0x200B;
}

// A web address the shell opens as one, or a group name in brackets.
bool LooksLikeLink(const std::u16string& item)
{
    if (item.size() <= 2)
        return false;
    if (item.front() == u'[')
        return item.back() == u']';
    return IsWebAddress(item);
}

// The strip is loaded once for the program and kept by the theme manager.
HBITMAP SmileyStrip()
{
    ThemeManager* manager = GetThemeManager();
    if (!manager)
        return nullptr;
    if (!manager->SmileyStrip())
        manager->SetSmileyStrip(QV_GetSmileyStripBitmap());
    return manager->SmileyStrip();
}

// Whether the first character with a strong direction is right-to-left.
bool StartsRightToLeft(const std::u16string& text)
{
    std::vector<WORD> types;
    for (size_t at = 0; at < text.size(); at += kTypedChunk) {
        size_t count = std::min(kTypedChunk, text.size() - at);
        types.assign(count, 0);
        if (!GetStringTypeW(CT_CTYPE2, text.data() + at, static_cast<int>(count), types.data()))
            return false;
        for (WORD type : types) {
            if (type == C2_LEFTTORIGHT)
                return false;
            if (type == C2_RIGHTTOLEFT)
                return true;
        }
    }
    return false;
}

}

bool OpenLink(const std::u16string& target)
{
    // Whatever is no web address would start a program or open a file on one tap.
    if (!IsWebAddress(target))
        return false;
    SHELLEXECUTEINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = u"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOW;
    return ShellExecuteEx(&info) != FALSE;
}

void CopyToClipboard(const std::u16string& text)
{
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(WCHAR);
    if (auto* copy = static_cast<WCHAR*>(LocalAlloc(LPTR, bytes))) {
        std::memcpy(copy, text.c_str(), bytes);
        if (!SetClipboardData(CF_UNICODETEXT, copy))
            LocalFree(copy);
    }
    CloseClipboard();
}

RichText::RichText(const char* body, size_t length, const char* linkTarget)
{
    SetText(body, length, linkTarget);
}

void RichText::SetText(const char* body, size_t length, const char* linkTarget)
{
    m_linkTarget = Utf8ToWide(linkTarget);
    // An advertisement's target that is no web address makes no link of its text.
    if (!IsWebAddress(m_linkTarget))
        m_linkTarget.clear();
    std::string bytes;
    if (body) {
        const void* end = std::memchr(body, 0, length);
        bytes.assign(body, end ? static_cast<const char*>(end) - body : length);
    }
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
    m_text = Utf8StringToWide(bytes);
    m_isRightToLeft = StartsRightToLeft(m_text);
    Parse();
}

std::vector<std::u16string> RichText::SplitWords(const std::u16string& text, size_t mostItems)
{
    std::vector<std::u16string> items;
    size_t at = 0;
    // False once the last item took the rest of the text.
    auto add = [&](size_t end) {
        if (items.size() + 1 >= mostItems) {
            items.push_back(text.substr(at));
            at = text.size();
            return false;
        }
        items.push_back(text.substr(at, end - at));
        at = end;
        return true;
    };
    while (at < text.size()) {
        size_t wordEnd = at;
        if (text[at] == u'[') {
            size_t close = text.find(u']', at + 1);
            wordEnd = close == std::u16string::npos ? text.size() : close + 1;
        } else {
            while (wordEnd < text.size() && !IsSeparator(text[wordEnd]))
                ++wordEnd;
        }
        if (!add(wordEnd))
            break;

        size_t runEnd = at;
        while (runEnd < text.size() && IsSeparator(text[runEnd]))
            ++runEnd;
        if (runEnd - at < 2 || text.find(u'\n', at) >= runEnd) {
            if (runEnd > at && !add(runEnd))
                break;
            continue;
        }
        // Each line feed of the run becomes an item of its own, so that each breaks a line.
        while (at < runEnd) {
            size_t feed = text.find(u'\n', at);
            size_t end = feed == at ? at + 1 : std::min(feed, runEnd);
            if (!add(end))
                break;
        }
    }
    return items;
}

void RichText::MarkRightToLeft(std::vector<std::u16string>& items) const
{
    std::vector<WORD> types;
    const LCID locale = GetUserDefaultLCID();
    for (std::u16string& item : items) {
        if (item.empty())
            continue;
        types.assign(item.size(), 0);
        if (!GetStringTypeExW(locale, CT_CTYPE2, item.data(), static_cast<int>(item.size()), types.data()))
            continue;
        auto strong = std::find_if(types.begin(), types.end(),
                                   [](WORD type) { return type == C2_LEFTTORIGHT || type == C2_RIGHTTOLEFT; });
        if (strong == types.end() || *strong != C2_RIGHTTOLEFT)
            continue;
        bool startsRightToLeft = types.front() == C2_RIGHTTOLEFT;
        bool endsRightToLeft = types.back() == C2_RIGHTTOLEFT;
        if (!startsRightToLeft)
            item.insert(item.begin(), kRightToLeftMark);
        if (!endsRightToLeft)
            item.push_back(kRightToLeftMark);
    }
}

std::vector<bool> RichText::LeftToRightItems(const std::vector<std::u16string>& items) const
{
    // Each unit's embedding level in its paragraph, read right to left; 0 where none was found.
    std::vector<FriBidiLevel> unitLevels(m_text.size(), 0);
    std::vector<FriBidiChar> characters;
    std::vector<size_t> starts;
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    for (size_t begin = 0; begin < m_text.size();) {
        const size_t end = std::min(m_text.find(u'\n', begin), m_text.size());
        if (end - begin <= kLongestOrderedParagraph) {
            characters.clear();
            starts.clear();
            for (size_t at = begin, next = 0; at < end; at = next) {
                starts.push_back(at);
                characters.push_back(CharacterAt(m_text, at, end, next));
            }
            const auto count = static_cast<FriBidiStrIndex>(characters.size());
            types.resize(characters.size());
            brackets.resize(characters.size());
            levels.resize(characters.size());
            fribidi_get_bidi_types(characters.data(), count, types.data());
            fribidi_get_bracket_types(characters.data(), count, types.data(), brackets.data());
            FriBidiParType direction = FRIBIDI_PAR_RTL;
            if (count > 0
                && fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), count, &direction, levels.data()) != 0) {
                for (size_t k = 0; k < starts.size(); ++k) {
                    const size_t last = k + 1 < starts.size() ? starts[k + 1] : end;
                    std::fill(unitLevels.begin() + static_cast<ptrdiff_t>(starts[k]),
                              unitLevels.begin() + static_cast<ptrdiff_t>(last), levels[k]);
                }
            }
        }
        begin = end + 1;
    }
    // An item goes with the level of its first letter, or of its first character when it has no
    // letter (a run of spaces between two English words, a smiley, a number).
    std::vector<bool> leftToRight(items.size(), false);
    size_t at = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const size_t end = std::min(at + items[i].size(), m_text.size());
        std::optional<FriBidiLevel> deciding;
        for (size_t unit = at, next = 0; unit < end && unitLevels[unit] != 0; unit = next) {
            if (FRIBIDI_IS_LETTER(fribidi_get_bidi_type(CharacterAt(m_text, unit, end, next)))) {
                deciding = unitLevels[unit];
                break;
            }
        }
        if (!deciding && at < end)
            deciding = unitLevels[at];
        leftToRight[i] = deciding && *deciding > 0 && !FRIBIDI_LEVEL_IS_RTL(*deciding);
        at = end;
    }
    return leftToRight;
}

void RichText::Parse()
{
    m_elements.clear();
    m_inLeftToRightRun.clear();
    HBITMAP strip = QV_GetSettingLong(kSettingShowSmilies, 1) != 0 ? SmileyStrip() : nullptr;
    std::vector<std::u16string> items = SplitWords(m_text, kMostItems);
    std::vector<bool> leftToRight(items.size(), false);
    if (m_isRightToLeft) {
        leftToRight = LeftToRightItems(items);
        MarkRightToLeft(items);
    }

    using Element = SharedHandle<RichTextElement>;
    bool inRun = false; // the item now being made into elements is in a left-to-right run
    auto add = [this, &inRun](Element element) {
        m_elements.push_back(std::move(element));
        m_inLeftToRightRun.push_back(inRun);
    };
    const bool advert = !m_linkTarget.empty();
    bool action = false;
    size_t shown = 0; // items made into elements, "/me" not counted
    for (size_t i = 0; i < items.size(); ++i) {
        std::u16string& item = items[i];
        inRun = false;
        if (item == u"/me" && shown < 3) {
            action = true;
            add(Element::Make<TextElement>(u"*", false, true));
            continue;
        }
        ++shown;
        inRun = leftToRight[i];
        if (item == u"\n") {
            add(Element::Make<LineBreakElement>());
            continue;
        }
        int32_t x = 0, y = 0, width = 0, height = 0;
        if (strip && item.size() >= 2 && item.size() <= kLongestSmiley
            && QV_GetSmileyStripOffset(item.c_str(), &x, &y, &width, &height)) {
            add(Element::Make<SmileyElement>(strip, x, y, width, height));
            continue;
        }
        bool link = advert || LooksLikeLink(item);
        add(Element::Make<TextElement>(std::move(item), link, action));
    }
    inRun = false;
    if (action)
        add(Element::Make<TextElement>(u" *", false, true));
}

int RichText::Layout(int width)
{
    width = std::clamp(width, 0, kWidestLayout);
    ScreenDC screen;
    Font* font = GetSmallFont();
    SelectedObject selected(screen.Handle(), font ? font->Handle() : nullptr);
    const RECT area { 0, 0, width, 0x7FFFFFFF };
    int x = 0, y = 0, lineHeight = 0;
    for (const auto& element : m_elements)
        element->Layout(screen.Handle(), area, x, lineHeight, y, m_isRightToLeft);
    AlignLines();
    return y + lineHeight;
}

void RichText::AlignLines()
{
    // The pieces of one line follow each other across the elements and share their top: walk each
    // line once to measure it and once to move its pieces.
    struct Cursor {
        size_t element;
        size_t rect;
    };
    auto settle = [this](Cursor& at) {
        while (at.element < m_elements.size() && at.rect >= m_elements[at.element]->Rects().size()) {
            ++at.element;
            at.rect = 0;
        }
    };
    auto rectAt = [this](const Cursor& at) -> RECT& { return m_elements[at.element]->Rects()[at.rect]; };
    Cursor lineStart { 0, 0 };
    settle(lineStart);
    while (lineStart.element < m_elements.size()) {
        const LONG top = rectAt(lineStart).top;
        LONG tallest = 0;
        LONG leftmost = rectAt(lineStart).left;
        Cursor at = lineStart;
        size_t pieces = 0;
        while (at.element < m_elements.size() && rectAt(at).top == top) {
            tallest = std::max(tallest, rectAt(at).bottom - rectAt(at).top);
            leftmost = std::min(leftmost, rectAt(at).left);
            ++pieces;
            ++at.rect;
            settle(at);
        }
        const LONG shift = m_isRightToLeft ? leftmost : 0;
        Cursor move = lineStart;
        std::vector<RECT*> run; // pieces of the left-to-right run being walked, in text order
        for (size_t i = 0; i < pieces; ++i) {
            RECT& rect = rectAt(move);
            LONG down = tallest - (rect.bottom - rect.top);
            rect = { rect.left - shift, rect.top + down, rect.right - shift, rect.bottom + down };
            if (m_isRightToLeft && m_inLeftToRightRun[move.element]) {
                run.push_back(&rect);
            } else {
                OrderLeftToRightRuns(run);
                run.clear();
            }
            ++move.rect;
            settle(move);
        }
        OrderLeftToRightRuns(run);
        lineStart = at;
    }
}

void RichText::OrderLeftToRightRuns(const std::vector<RECT*>& run) const
{
    if (run.size() < 2)
        return;
    // Laid out from the right, the run's pieces fill [left, right] in reverse; mirrored within
    // it, they read from the left.
    LONG left = run.front()->left;
    LONG right = run.front()->right;
    for (const RECT* rect : run) {
        left = std::min(left, rect->left);
        right = std::max(right, rect->right);
    }
    for (RECT* rect : run) {
        const LONG width = rect->right - rect->left;
        rect->left = left + right - rect->right;
        rect->right = rect->left + width;
    }
}

RichTextElement* RichText::ElementAt(POINT point) const
{
    for (const auto& element : m_elements) {
        for (const RECT& rect : element->Rects()) {
            if (PtInRect(&rect, point))
                return element.Get();
        }
    }
    return nullptr;
}

bool RichText::HitTestLink(POINT point) const
{
    RichTextElement* element = ElementAt(point);
    return element && (!m_linkTarget.empty() || element->IsLink());
}

bool RichText::ClickAt(POINT point)
{
    RichTextElement* element = ElementAt(point);
    if (!element)
        return false;
    if (!m_linkTarget.empty()) {
        OpenLink(m_linkTarget);
        return true;
    }
    return element->Click();
}

void RichText::Paint(HDC dc, const RECT& origin, COLORREF textColour) const
{
    for (const auto& element : m_elements)
        element->Paint(dc, { origin.left, origin.top }, textColour);
}
