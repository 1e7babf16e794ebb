// Text put into the HTML the program hands to the shell and to its HTML views, made safe there.
#pragma once

#include <common/TextConversion.h>

enum class HtmlEscaping {
    // The markup characters become references, so a quote or a bracket in a translation stays text
    // inside an element or a quoted attribute.
    kMarkup,
    // Every character becomes a numeric reference, so the text survives whatever code page the
    // view assumes.
    kEveryCharacter,
};

// The text escaped as asked; a pair of surrogates is one character, and one reference. A zero is
// dropped: it would end the shell's copy.
WideString EscapeHtml(const WideString& text, HtmlEscaping escaping);
