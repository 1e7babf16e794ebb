#include "BubbleHtml.h"

#include "HtmlText.h"

namespace {

std::u16string Escaped(const std::u16string& text)
{
    return EscapeHtml(text, HtmlEscaping::kMarkup);
}

}

std::u16string NewMessageBubbleHtml(const std::u16string& text, const std::u16string& open, const std::u16string& dismiss)
{
    return Escaped(text)
        + u"<br /><br /><table width='100%'><tr><td width='50%'><input type='button' name='cmd:10' value='"
        + Escaped(open) + u"' style='width: 100%'></td><td width='50%'><input type='button' name='cmd:11' value='"
        + Escaped(dismiss) + u"' style='width: 100%'></td></tr></table>";
}
