#include "BubbleHtml.h"

namespace {

// Text safe inside an element or a single-quoted attribute; a zero would end the shell's copy.
std::u16string Escaped(const std::u16string& text)
{
    std::u16string out;
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'\'': out += u"&#39;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\0': break;
        default: out += c; break;
        }
    }
    return out;
}

}

std::u16string NewMessageBubbleHtml(const std::u16string& text, const std::u16string& open, const std::u16string& dismiss)
{
    return Escaped(text)
        + u"<br /><br /><table width='100%'><tr><td width='50%'><input type='button' name='cmd:10' value='"
        + Escaped(open) + u"' style='width: 100%'></td><td width='50%'><input type='button' name='cmd:11' value='"
        + Escaped(dismiss) + u"' style='width: 100%'></td></tr></table>";
}
