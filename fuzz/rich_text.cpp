// Any sender's message body as the chat's rich text, laid out at any width (zero, negative, one
// pixel, beyond any screen) and painted: layout ends, every piece of a broken word holds at least
// one character and the pieces cover the word, nothing lies left of the text or below its height.
#include "chat/RichText.h"

#include <api/Api.h>
#include <common/BitmapDC.h>
#include <common/DibSurface.h>
#include <common/ScreenDC.h>
#include <toolkit/ThemeManager.h>

#include "FuzzDeviceRoot.h"
#include "FuzzInput.h"
#include "FuzzLibrary.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckLayout(const RichText& text, int height)
{
    for (const auto& element : text.Elements()) {
        for (const RECT& rect : element->Rects()) {
            Check(rect.left >= 0 && rect.right >= rect.left);
            Check(rect.top >= 0 && rect.bottom > rect.top && rect.bottom <= height);
        }
        auto* run = dynamic_cast<TextElement*>(element.Get());
        if (!run)
            continue;
        const auto& starts = run->PieceStarts();
        Check(starts.size() == run->Rects().size());
        if (starts.empty())
            continue;
        Check(starts.front() == 0);
        for (size_t k = 1; k < starts.size(); ++k)
            Check(starts[k - 1] < starts[k]);
        Check(static_cast<size_t>(starts.back()) < run->Text().size() || run->Text().empty());
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        if (FuzzDeviceRoot("rich-text").empty())
            return false;
        KeepProfileMapsInSight();
        // The library, its settings and the smiley strip live for the whole run, as in the
        // program: loading them for each input cost far more than laying out its text. The
        // theme manager holds a subscription of the library's.
        std::atexit([] {
            ReleaseThemeManager();
            QV_API_Cleanup();
        });
        return true;
    }();
    if (!ready || size > (1 << 16))
        return 0;

    // Two widths (little-endian int32, any value), a byte of switches, then the body.
    FuzzInput input(data, size);
    int32_t widths[2] {};
    for (int32_t& width : widths)
        for (int shift = 0; shift < 32; shift += 8)
            width = static_cast<int32_t>(static_cast<uint32_t>(width) | (uint32_t(input.Byte()) << shift));
    const uint8_t switches = input.Byte();
    const std::string body = input.Bytes(size);
    // Saved only when it changes: each save writes the registry to disk.
    if (QV_GetSettingLong(kSettingShowSmilies, 1) != (switches & 1))
        QV_SetSettingLong(kSettingShowSmilies, switches & 1);
    // Small widths are the interesting ones: most inputs get a width below a line of text.
    if (switches & 2)
        widths[0] = static_cast<int8_t>(widths[0]);

    {
        RichText text(body.data(), body.size(), switches & 4 ? "http://ads.example/" : nullptr);
        for (int32_t width : widths) {
            int height = text.Layout(width);
            Check(height >= 0);
            CheckLayout(text, height);
            // A coarse grid over the first lines: each probe walks every element, so a fine one
            // spent more on probing than on the layout it probes.
            for (int y = 0; y < 64; y += 13)
                for (int x = -3; x < 64; x += 17)
                    text.HitTestLink({ x, y });
        }

        // Painted into a small bitmap, at an origin that puts part of it above the top.
        DibSurface surface(48, 48);
        ScreenDC screen;
        BitmapDC dc(screen.Handle(), surface.Bitmap());
        text.Paint(dc.Handle(), { 2, -20, 46, 48 }, RGB(0, 0, 0));
    }
    return 0;
}
