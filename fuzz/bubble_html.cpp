// Arbitrary phrases (three UTF-16 texts) made into the new-message bubble's HTML and read back by
// the platform's HTML reader: the text comes back as written and there are exactly two buttons,
// "cmd:10" and "cmd:11", captioned with the other two phrases.
#include "shell/BubbleHtml.h"

#include "controls/HtmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Whitespace runs read as one space (a no-break space shows as a space); the reader keeps the words.
std::u16string Collapsed(const std::u16string& text)
{
    std::u16string out;
    bool space = false;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\u00a0') {
            space = true;
            continue;
        }
        if (space && !out.empty())
            out += u' ';
        space = false;
        out += c;
    }
    return out;
}

std::u16string Take(const uint8_t*& at, const uint8_t* end)
{
    size_t units = at < end ? *at++ % 64 : 0;
    std::u16string text;
    for (; units > 0 && at + 1 < end; --units, at += 2) {
        char16_t c = static_cast<char16_t>(at[0] | at[1] << 8);
        if (c != 0)
            text += c;
    }
    return text;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* at = data;
    const uint8_t* end = data + size;
    const std::u16string text = Take(at, end);
    const std::u16string open = Take(at, end);
    const std::u16string dismiss = Take(at, end);
    platform::controls::HtmlDocument document;
    document.append(NewMessageBubbleHtml(text, open, dismiss));
    std::u16string read;
    int buttons = 0;
    bool inText = true;
    for (const auto& item : document.items()) {
        using Kind = platform::controls::HtmlItem::Kind;
        if (item.kind != Kind::Text)
            inText = false;
        if (item.kind == Kind::Text && inText)
            read += item.text;
        if (item.kind == Kind::Button) {
            const std::u16string& caption = buttons == 0 ? open : dismiss;
            const char16_t* name = buttons == 0 ? u"cmd:10" : u"cmd:11";
            if (item.source != name || Collapsed(item.text) != Collapsed(caption))
                __builtin_trap();
            ++buttons;
        }
    }
    if (buttons != 2 || Collapsed(read) != Collapsed(text))
        __builtin_trap();
    return 0;
}
