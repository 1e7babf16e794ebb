#include "toolkit/TerminalTheme.h"

#include "toolkit/FontCache.h"

#include <common/GdiObject.h>
#include <common/SelectedObject.h>

#include <algorithm>

namespace {

constexpr ThemeColours kTerminalColours {
    .HasCornerPicture = false,
    .WindowBackground = Rgb(0x000000),
    .IconBoxFill = Rgb(0x000000),
    .ActionText = Rgb(0xFF2B2B),
    .AdminLabel = Rgb(0xFF2B3A),
    .ModLabel = Rgb(0x2BFF2B),
    .PestLabel = Rgb(0xFF2BFF),
    .LinkText = Rgb(0x2BFFFF),
    .HeadingText = Rgb(0xFFFFFF),
    .Text = Rgb(0xFFFFFF),
    .DimText = Rgb(0x808080),
    .StatusLineText = Rgb(0x808080),
    .EventText = Rgb(0xFFFF40),
    .ShadedRowUpper = Rgb(0x0D3A0D),
    .ShadedRowLower = Rgb(0x0A2A0A),
    .ShadedRowUpperSelected = Rgb(0x14491B),
    .ShadedRowLowerSelected = Rgb(0x166A22),
    .ButtonText = Rgb(0xFFFFFF),
    .ButtonDisabledText = Rgb(0x808080),
    .ButtonGradient = ColourPair::FromRgb(0x14491B, 0x166A22),
    .ContactStatusText = Rgb(0x808080),
    .ContactDetailText = Rgb(0x72BA85),
    .ContactNameText = Rgb(0xFFFFFF),
    .ListHeaderText = Rgb(0xFFFFFF),
    .MessageHeaderAdvert = Rgb(0x3CFF3C),
    .MessageHeaderOwn = Rgb(0x3CFF3C),
    .MessageHeaderOther = Rgb(0x3CFF3C),
    .MessageTextAdvert = Rgb(0xFFFFFF),
    .MessageTextOwn = Rgb(0xFFFFFF),
    .MessageTextOther = Rgb(0xFFFFFF),
    .OtherBubbleFill = Rgb(0x000000),
    .OtherBubbleFillSelected = Rgb(0x14491B),
    .OtherBubbleOutline = Rgb(0x0E6117),
    .OtherBubbleHighlight = Rgb(0x0D3A0D),
    .OwnBubbleFill = Rgb(0x000000),
    .OwnBubbleFillSelected = Rgb(0x14491B),
    .OwnBubbleOutline = Rgb(0x007C10),
    .OwnBubbleHighlight = Rgb(0x0D3A0D),
    .AdvertBubbleFill = Rgb(0x000000),
    .AdvertBubbleFillSelected = Rgb(0x4A1E0D),
    .AdvertBubbleOutline = Rgb(0xDA4C1C),
    .AdvertBubbleHighlight = Rgb(0x3A1A0D),
    .ScrollingLabelText = Rgb(0x3CFF3C),
    .ScrollingLabelFrame = Rgb(0x3FA54E),
    .CheckOutline = Rgb(0x72BA85),
    .CheckOutlineDisabled = Rgb(0x505050),
    .CheckFill = Rgb(0x000000),
    .CheckMark = Rgb(0x3CFF3C),
    .CheckText = Rgb(0xFFFFFF),
    .CheckTextDisabled = Rgb(0x808080),
    .BarFill = Rgb(0x000000),
    .BarFillSelected = Rgb(0x14491B),
    .SelectionFill = Rgb(0x14491B),
    .RoundedItemFill = Rgb(0x14491B),
    .RowTitleText = Rgb(0xFFFFFF),
    .RowText = Rgb(0x3CFF3C),
    .CaptionText = Rgb(0x3CFF3C),
    .RowDetailText = Rgb(0x838383),
    .CornerPictureBackground = Rgb(0x000000),
    .ListBackground = Rgb(0x000000),
    .TabOutline = Rgb(0x72BA85),
    .SelectedTabFill = Rgb(0x0D3A0D),
    .TabFill = Rgb(0x0E6117),
    .TabUpperGradient = ColourPair::FromRgb(0x0D3A0D, 0x0F4513),
    .TabLowerGradient = ColourPair::FromRgb(0x0F4513, 0x125019),
    .SelectedTabGradient = ColourPair::FromRgb(0x14491B, 0x000000),
    .SelectedTabText = Rgb(0xFFFFFF),
    .TabText = Rgb(0xF0F0F0),
    .BusyDotStart = Rgb(0x1E6E10),
    .BusyDotEnd = Rgb(0x3CFF3C),
    .BusyDotFill = Rgb(0x3CFF3C),
    .BusyDotOutline = Rgb(0x14491B),
    .PulseCoreOutline = Rgb(0x3CFF3C),
    .PulseCoreFill = Rgb(0x000000),
    .PulseBlend = ColourPair::FromRgb(0x1E6E10, 0x48A53F),
    .StatusBarFill = Rgb(0x60C668),
    .StatusBarOutline = Rgb(0x3FA54E),
    .StatusBarText = Rgb(0x000000),
    .StatusBarDetailText = Rgb(0x14491B),
    .TriangleOutline = Rgb(0x3CFF3C),
    .TriangleFill = Rgb(0x14491B),
    .ScrollArrowOutline = Rgb(0x72BA85),
    .ScrollArrowFill = Rgb(0x3CFF3C),
    .ScrollArrowGradient = ColourPair::FromRgb(0x14491B, 0x166A22),
    .PanelFill = Rgb(0x48A53F),
    .PanelLine = Rgb(0x74DA7F),
    .PanelGradient = ColourPair::FromRgb(0x1E6E10, 0x48A53F),
    .HeadingBottomLine = Rgb(0x3FA54E),
    .HeadingStartEven = ColourTriple::FromRgb(0x48A53F),
    .HeadingStartOdd = ColourTriple::FromRgb(0x74DA7F),
    .HeadingEnd = ColourTriple::FromRgb(0x1E6E10),
    .OverviewYellow = { Rgb(0xE1E670), Rgb(0xD1D823), Rgb(0x878D16) },
    .OverviewRed = { Rgb(0xD68B95), Rgb(0xA40017), Rgb(0x820013) },
    .OverviewGreen = { Rgb(0x66E46D), Rgb(0x23D82C), Rgb(0x15801B) },
    .EdgeOuterLight = Rgb(0x37954F),
    .EdgeInnerLight = Rgb(0x166A22),
    .EdgeInnerShadow = Rgb(0x0D3A0D),
    .EdgeOuterShadow = Rgb(0x0C180D),
    .EditBorder = Rgb(0x14491B),
};

}

TerminalTheme::TerminalTheme()
    : Theme(kTerminalColours)
{
}

char* TerminalTheme::Name(char* buffer, size_t size)
{
    return CopyName("terminal", buffer, size);
}

void TerminalTheme::DrawViewBackground(HDC dc, const RECT& rect)
{
    GdiObject background(CreateSolidBrush(GridBackground));
    FillRect(dc, &rect, static_cast<HBRUSH>(background.Get()));
    // A tenth of an inch between grid lines at any density.
    int step = std::max(1, GetLogPixelsY() / 10);
    if (rect.left + step >= rect.right)
        return;
    GdiObject pen;
    pen.CreatePen(GridLine, 1);
    SelectedObject selected(dc, pen.Get());
    for (int x = rect.left + step; x < rect.right; x += step) {
        MoveToEx(dc, x, rect.top, nullptr);
        LineTo(dc, x, rect.bottom);
    }
    for (int y = rect.top + step; y < rect.bottom; y += step) {
        MoveToEx(dc, rect.left, y, nullptr);
        LineTo(dc, rect.right, y);
    }
}
