// The look of every owner-drawn window: a flat set of colours and metrics that controls read
// directly, and the drawing operations they paint through. The base draws everything; a concrete
// theme only fills the fields (and may draw its own view background).
#pragma once

#include <windows.h>

#include <api/Contacts.h>

#include <cstddef>
#include <cstdint>

// One colour stored blue, green, red, as gradient fills take it.
struct ColourTriple {
    uint8_t blue { 0 };
    uint8_t green { 0 };
    uint8_t red { 0 };

    // From 0xRRGGBB as a designer writes it.
    static constexpr ColourTriple FromRgb(uint32_t rgb)
    {
        return { static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb >> 16) };
    }
    // Packed 0x00RRGGBB, the form FillGradientRgb takes.
    constexpr uint32_t Packed() const { return blue | (green << 8) | (red << 16); }
};

// Top (or start) colour, then bottom (or end) colour.
struct ColourPair {
    ColourTriple top;
    ColourTriple bottom;

    static constexpr ColourPair FromRgb(uint32_t top, uint32_t bottom)
    {
        return { ColourTriple::FromRgb(top), ColourTriple::FromRgb(bottom) };
    }
};

// A colour written 0xRRGGBB, as COLORREF.
constexpr COLORREF Rgb(uint32_t rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Every colour and flag of a theme. Without default values, so that a theme that leaves one out
// does not compile.
struct ThemeColours {
    bool HasCornerPicture;
    COLORREF WindowBackground;
    COLORREF IconBoxFill;
    COLORREF ActionText;
    COLORREF AdminLabel;
    COLORREF ModLabel;
    COLORREF PestLabel;
    COLORREF LinkText;
    COLORREF HeadingText;
    COLORREF Text;
    COLORREF DimText;
    COLORREF StatusLineText;
    COLORREF EventText;
    COLORREF ShadedRowUpper;
    COLORREF ShadedRowLower;
    COLORREF ShadedRowUpperSelected;
    COLORREF ShadedRowLowerSelected;
    COLORREF ButtonText;
    COLORREF ButtonDisabledText;
    ColourPair ButtonGradient;
    COLORREF ContactStatusText;
    COLORREF ContactDetailText;
    COLORREF ContactNameText;
    COLORREF ListHeaderText;
    COLORREF MessageHeaderAdvert;
    COLORREF MessageHeaderOwn;
    COLORREF MessageHeaderOther;
    COLORREF MessageTextAdvert;
    COLORREF MessageTextOwn;
    COLORREF MessageTextOther;
    COLORREF OtherBubbleFill;
    COLORREF OtherBubbleFillSelected;
    COLORREF OtherBubbleOutline;
    COLORREF OtherBubbleHighlight;
    COLORREF OwnBubbleFill;
    COLORREF OwnBubbleFillSelected;
    COLORREF OwnBubbleOutline;
    COLORREF OwnBubbleHighlight;
    COLORREF AdvertBubbleFill;
    COLORREF AdvertBubbleFillSelected;
    COLORREF AdvertBubbleOutline;
    COLORREF AdvertBubbleHighlight;
    COLORREF ScrollingLabelText;
    COLORREF ScrollingLabelFrame;
    COLORREF CheckOutline;
    COLORREF CheckOutlineDisabled;
    COLORREF CheckFill;
    COLORREF CheckMark;
    COLORREF CheckText;
    COLORREF CheckTextDisabled;
    COLORREF BarFill;
    COLORREF BarFillSelected;
    COLORREF SelectionFill;
    COLORREF RoundedItemFill;
    COLORREF RowTitleText;
    COLORREF RowText;
    COLORREF CaptionText;
    COLORREF RowDetailText;
    COLORREF CornerPictureBackground;
    COLORREF ListBackground;
    COLORREF TabOutline;
    COLORREF SelectedTabFill;
    COLORREF TabFill;
    ColourPair TabUpperGradient;
    ColourPair TabLowerGradient;
    ColourPair SelectedTabGradient;
    COLORREF SelectedTabText;
    COLORREF TabText;
    COLORREF BusyDotStart;
    COLORREF BusyDotEnd;
    COLORREF BusyDotFill;
    COLORREF BusyDotOutline;
    COLORREF PulseCoreOutline;
    COLORREF PulseCoreFill;
    ColourPair PulseBlend;
    COLORREF StatusBarFill;
    COLORREF StatusBarOutline;
    COLORREF StatusBarText;
    COLORREF StatusBarDetailText;
    COLORREF TriangleOutline;
    COLORREF TriangleFill;
    COLORREF ScrollArrowOutline;
    COLORREF ScrollArrowFill;
    ColourPair ScrollArrowGradient;
    COLORREF PanelFill;
    COLORREF PanelLine;
    ColourPair PanelGradient;
    COLORREF HeadingBottomLine;
    ColourTriple HeadingStartEven;
    ColourTriple HeadingStartOdd;
    ColourTriple HeadingEnd;
    COLORREF OverviewYellow[3];
    COLORREF OverviewRed[3];
    COLORREF OverviewGreen[3];
    COLORREF EdgeOuterLight;
    COLORREF EdgeInnerLight;
    COLORREF EdgeInnerShadow;
    COLORREF EdgeOuterShadow;
    COLORREF EditBorder;

};

class Theme : public ThemeColours {
public:
    // Bits of DrawEdge, as the platform's edge drawing takes them.
    enum EdgeBits : UINT { RaisedOuter = 1, SunkenOuter = 2, RaisedInner = 4, SunkenInner = 8 };
    enum EdgeSides : UINT { Left = 1, Top = 2, Right = 4, Bottom = 8, Adjust = 0x2000 };
    enum ArrowDirection : int { ArrowUp = 0, ArrowDown = 1, ArrowLeft = 2, ArrowRight = 3 };

    virtual ~Theme() = default;

    virtual void FillBackground(HDC dc, const RECT& rect);
    // The row shrunk by a quarter line on every side.
    virtual RECT* ItemContentRect(RECT* out, const RECT& row);
    virtual void DrawButtonFace(HDC dc, const RECT& rect);
    virtual void DrawPanel(HDC dc, const RECT& rect);
    // A circle that grows over eight phases of 150 ms, with a fixed centre dot.
    virtual void DrawBusyPulse(HDC dc, const RECT& rect);
    virtual void DrawTabStripBackground(HDC dc, const RECT& rect);
    virtual void DrawTab(HDC dc, const RECT& rect, bool selected, bool focused, int inset);
    virtual int TabHeight();
    virtual RECT* TabMargins(RECT* out);
    virtual void DrawViewBackground(HDC dc, const RECT& rect);
    // The bitmap is drawn in the bottom-right corner only by a theme with a corner picture.
    virtual void DrawListBackground(HDC dc, const RECT& rect, bool useWindowBackground, HBITMAP bitmap);
    virtual void DrawSelection(HDC dc, const RECT& rect, bool selected, bool focused, int extra);
    virtual void DrawRoundedItem(HDC dc, const RECT& rect, bool selected, bool focused);
    virtual void DrawItemText(HDC dc, const RECT& rect, LPCWSTR text);
    virtual void DrawItemBackground(HDC dc, const RECT& rect, bool selected, bool focused);
    virtual void DrawCenteredText(HDC dc, const RECT& rect, LPCWSTR text);
    // Returns true when the text is wider than the label and so scrolls by the offset.
    virtual bool DrawScrollingLabel(HDC dc, const RECT& rect, LPCWSTR text, int offset, bool withLine);
    virtual void DrawCheckBox(HDC dc, const RECT& rect, LPCWSTR text, bool enabled, bool checked, bool radio);
    virtual void DrawSeparatedItemBackground(HDC dc, const RECT& rect, bool selected, bool focused, int extra);
    virtual RECT* CaptionRect(RECT* out, const RECT& rect);
    virtual void FillGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom);
    // Colours packed 0x00RRGGBB (ColourTriple::Packed).
    virtual void FillGradientRgb(HDC dc, const RECT& rect, uint32_t top, uint32_t bottom);
    // With the Adjust side flag the rect inside the drawn edges is written back.
    virtual void DrawEdge(HDC dc, RECT* rect, UINT edge, UINT sides);
    virtual void DrawPanelBody(HDC dc, const RECT& rect);
    virtual void DrawHeading(HDC dc, const RECT& rect);
    virtual void DrawHeadingBody(HDC dc, const RECT& rect);
    virtual void DrawDropTriangle(HDC dc, const RECT& rect);
    // A 2-px chevron; any direction but up, left and right points down.
    virtual void DrawArrow(HDC dc, const RECT& rect, int direction, COLORREF colour);
    // The contact's role, privilege and block labels right-aligned from the rect's right edge;
    // returns the width drawn.
    virtual int DrawContactBadges(HDC dc, const RECT& rect, const ContactData* contact, const int32_t* role);
    // The 8-bit name, cut to the buffer; returns the buffer.
    virtual char* Name(char* buffer, size_t size) = 0;
    virtual char* Version(char* buffer, size_t size);

protected:
    explicit Theme(const ThemeColours& colours) : ThemeColours(colours) { }
    // Copies the text into the buffer, cut to its size; returns the buffer.
    static char* CopyName(const char* text, char* buffer, size_t size);
};
