// The pieces a message's rich text is made of: runs of text (plain words, links, group names and
// the "/me" action form), smiley pictures and forced line breaks. Each element keeps the
// rectangles it was last laid out at, relative to the text's origin: one per line piece, none
// when it is not shown.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class RichTextElement {
public:
    virtual ~RichTextElement() = default;

    // Whether a tap on the element does something.
    virtual bool IsLink() const { return false; }
    // Does what a tap on the element does; false when there is nothing to do.
    virtual bool Click() { return false; }
    virtual void Paint(HDC dc, POINT origin, COLORREF textColour) const = 0;
    // Places the element from x on the line at y that is lineHeight high so far, within the
    // area's width, and moves the three on to where the next element starts. The DC holds the
    // small font.
    virtual void Layout(HDC dc, const RECT& area, int& x, int& lineHeight, int& y, bool rightToLeft) = 0;

    const std::vector<RECT>& Rects() const { return m_rects; }
    std::vector<RECT>& Rects() { return m_rects; }

protected:
    // A piece `width` wide whose line position is x; right-to-left text counts x from the right.
    void Place(const RECT& area, int x, int y, int width, int height, bool rightToLeft);

    std::vector<RECT> m_rects;
};

class TextElement : public RichTextElement {
public:
    TextElement(std::u16string text, bool isLink, bool isAction);

    bool IsLink() const override { return m_isLink; }
    // A group name in brackets joins the group, any other link opens in the browser.
    bool Click() override;
    void Paint(HDC dc, POINT origin, COLORREF textColour) const override;
    void Layout(HDC dc, const RECT& area, int& x, int& lineHeight, int& y, bool rightToLeft) override;

    const std::u16string& Text() const { return m_text; }
    bool IsAction() const { return m_isAction; }
    // Where each placed piece starts in the text; a piece runs to the next one's start.
    const std::vector<int32_t>& PieceStarts() const { return m_pieceStarts; }

private:
    void PlacePiece(const RECT& area, int32_t start, int x, int y, int width, bool rightToLeft);
    // For a word wider than a whole line: as many characters on each line as fit, and at least
    // one, so that a line narrower than one character still ends.
    void BreakByCharacters(HDC dc, const RECT& area, int& x, int& lineHeight, int& y, bool rightToLeft);

    std::vector<int32_t> m_pieceStarts;
    std::u16string m_text;
    bool m_isLink { false };
    bool m_isAction { false };
    int32_t m_lineHeight { 0 };
};

class SmileyElement : public RichTextElement {
public:
    // The cell at (x, y) of the strip, which the caller keeps alive. The strip is drawn for a
    // line of 16 pixels: the cell grows by whole times to the text's line height, as the icons
    // beside the text grow with it.
    SmileyElement(HBITMAP strip, int x, int y, int width, int height);

    void Paint(HDC dc, POINT origin, COLORREF textColour) const override;
    void Layout(HDC dc, const RECT& area, int& x, int& lineHeight, int& y, bool rightToLeft) override;

    RECT Cell() const { return { m_x, m_y, m_x + m_width, m_y + m_height }; }
    // The size it is laid out and drawn at.
    SIZE Shown() const { return { m_width * m_scale, m_height * m_scale }; }

private:
    HBITMAP m_strip { nullptr };
    int m_x { 0 };
    int m_y { 0 };
    int m_width { 0 };
    int m_height { 0 };
    int m_scale { 1 };
};

class LineBreakElement : public RichTextElement {
public:
    void Paint(HDC, POINT, COLORREF) const override { }
    void Layout(HDC dc, const RECT& area, int& x, int& lineHeight, int& y, bool rightToLeft) override;
};
