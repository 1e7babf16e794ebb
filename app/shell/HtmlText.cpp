#include "HtmlText.h"

#include <string>

namespace {

// 2 where a pair of surrogates starts at `at`, else 1: a lone surrogate stands for itself.
size_t CharacterUnits(const WideString& text, size_t at)
{
    const bool pair = text[at] >= 0xD800 && text[at] < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00
        && text[at + 1] < 0xE000;
    return pair ? 2 : 1;
}

char32_t CodePointAt(const WideString& text, size_t at)
{
    if (CharacterUnits(text, at) == 1)
        return text[at];
    return 0x10000 + ((char32_t(text[at]) - 0xD800) << 10) + (text[at + 1] - 0xDC00);
}

const char16_t* MarkupReference(char32_t code)
{
    switch (code) {
    case u'&': return u"&amp;";
    case u'<': return u"&lt;";
    case u'>': return u"&gt;";
    case u'\'': return u"&#39;";
    case u'"': return u"&quot;";
    default: return nullptr;
    }
}

}

WideString EscapeHtml(const WideString& text, HtmlEscaping escaping)
{
    WideString out;
    for (size_t i = 0; i < text.size(); i += CharacterUnits(text, i)) {
        const char32_t code = CodePointAt(text, i);
        if (code == 0)
            continue;
        if (escaping == HtmlEscaping::kEveryCharacter) {
            const std::string number = std::to_string(static_cast<uint32_t>(code));
            out += u"&#" + WideString(number.begin(), number.end()) + u";";
        } else if (const char16_t* reference = MarkupReference(code)) {
            out += reference;
        } else {
            out.append(text, i, CharacterUnits(text, i));
        }
    }
    return out;
}
