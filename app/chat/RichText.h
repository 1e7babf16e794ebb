// The body of a text message as the chat shows it: words that wrap at the width they are laid out
// for (a word longer than a line by characters), web links and bracketed group names that react
// to a tap, smileys from the strip, forced line breaks, and "/me" as the first or second word
// turning the rest into an action between asterisks. A text whose first strongly directed
// character is right-to-left lines its words up from the right; a run of left-to-right words
// inside it keeps its own order within each line.
//
// Use: build it from the body, Layout at the content width (the height it needs), then Paint,
// HitTestLink and ClickAt with points relative to the content's top-left corner. Layout runs again
// whenever the width or the text changes.
#pragma once

#include "chat/RichTextElement.h"

#include <common/SharedHandle.h>

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Integer, default 1: 0 shows smileys as the text they were typed as.
inline constexpr const char* kSettingShowSmilies = "Display/ShowSmilies";

// Opens a web address with the shell, as a tap on a link does; anything else (a file, a program)
// is no link and is not opened: false.
bool OpenLink(const std::u16string& target);

// Puts the text on the clipboard as Unicode text; nothing happens when the clipboard is busy.
void CopyToClipboard(const std::u16string& text);

class RichText {
public:
    // `body`: UTF-8, `length` bytes (a zero byte ends it earlier). `linkTarget`: UTF-8 or null;
    // when it is a web address (an advertisement's) the whole text is one link to it.
    RichText(const char* body, size_t length, const char* linkTarget);
    RichText(const RichText&) = delete;
    RichText& operator=(const RichText&) = delete;

    // Replaces the text (a body that grew while it arrived); Layout must run again.
    void SetText(const char* body, size_t length, const char* linkTarget);
    // Lays the text out for a width in pixels and returns its height. A width below one
    // character still ends: every line then holds one character.
    int Layout(int width);
    // Paints at the rectangle's top-left corner; plain words in `textColour`, links and actions in
    // the theme's colours.
    void Paint(HDC dc, const RECT& origin, COLORREF textColour) const;
    // Whether the point (relative to the origin) is on something a tap opens.
    bool HitTestLink(POINT point) const;
    // Does what a tap at the point does; false when nothing is there to do.
    bool ClickAt(POINT point);

    bool IsRightToLeft() const { return m_isRightToLeft; }
    // The body as shown: UTF-16, carriage returns removed.
    const std::u16string& Text() const { return m_text; }
    const std::u16string& LinkTarget() const { return m_linkTarget; }
    const std::vector<SharedHandle<RichTextElement>>& Elements() const { return m_elements; }

    // Words, runs of separators (space, tab, line feed, zero-width space) and "\n" for each line
    // feed of a longer run, in order. A word starting with "[" runs to its "]", spaces and all.
    // The last of `mostItems` items holds the rest of the text.
    static std::vector<std::u16string> SplitWords(const std::u16string& text, size_t mostItems = SIZE_MAX);

private:
    void Parse();
    // Marks right-to-left words of a right-to-left text, so that each draws in its direction
    // whatever the punctuation at its ends.
    void MarkRightToLeft(std::vector<std::u16string>& items) const;
    // For each item of a right-to-left text, whether the bidirectional algorithm puts it in a
    // left-to-right run.
    std::vector<bool> LeftToRightItems(const std::vector<std::u16string>& items) const;
    // Bottoms of the pieces of one line meet; right-to-left lines move flush to the left.
    void AlignLines();
    // The pieces of one line's left-to-right run, in text order, trade places so that the run
    // reads from the left.
    void OrderLeftToRightRuns(const std::vector<RECT*>& run) const;
    // The first element with a piece under the point; null when there is none.
    RichTextElement* ElementAt(POINT point) const;

    bool m_isRightToLeft { false };
    std::u16string m_text;
    std::u16string m_linkTarget;
    std::vector<SharedHandle<RichTextElement>> m_elements;
    std::vector<bool> m_inLeftToRightRun; // per element
};
