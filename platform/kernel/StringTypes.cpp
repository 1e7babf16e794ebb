// Character classification by type: the classes of CT_CTYPE1 from the C library's Unicode
// locale, and the bidirectional layout types that right-to-left text detection reads, from
// FriBidi's Unicode tables; neither depends on the host's locale.
#include "kernel/UnicodeLocale.h"

#include <windows.h>
#include <winnls.h>

#include <fribidi.h>

#include <wctype.h>

namespace {

WORD character_type(WCHAR unit)
{
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return 0;
    const wint_t c = unit;
    const locale_t l = platform::UnicodeLocale();
    WORD type = 0;
    if (iswupper_l(c, l))
        type |= C1_UPPER;
    if (iswlower_l(c, l))
        type |= C1_LOWER;
    if (iswdigit_l(c, l))
        type |= C1_DIGIT;
    if (iswspace_l(c, l))
        type |= C1_SPACE;
    // Punctuation is every visible character that is neither a letter nor a digit.
    if (iswpunct_l(c, l) && !iswalnum_l(c, l))
        type |= C1_PUNCT;
    if (iswcntrl_l(c, l))
        type |= C1_CNTRL;
    if (iswblank_l(c, l))
        type |= C1_BLANK;
    if (iswxdigit_l(c, l))
        type |= C1_XDIGIT;
    if (iswalpha_l(c, l))
        type |= C1_ALPHA;
    if (type || iswprint_l(c, l))
        type |= C1_DEFINED;
    return type;
}

WORD layout_type(FriBidiChar c)
{
    switch (fribidi_get_bidi_type(c)) {
    case FRIBIDI_TYPE_LTR: return C2_LEFTTORIGHT;
    case FRIBIDI_TYPE_RTL:
    case FRIBIDI_TYPE_AL: return C2_RIGHTTOLEFT;
    case FRIBIDI_TYPE_EN: return C2_EUROPENUMBER;
    case FRIBIDI_TYPE_ES: return C2_EUROPESEPARATOR;
    case FRIBIDI_TYPE_ET: return C2_EUROPETERMINATOR;
    case FRIBIDI_TYPE_AN: return C2_ARABICNUMBER;
    case FRIBIDI_TYPE_CS: return C2_COMMONSEPARATOR;
    case FRIBIDI_TYPE_BS: return C2_BLOCKSEPARATOR;
    case FRIBIDI_TYPE_SS: return C2_SEGMENTSEPARATOR;
    case FRIBIDI_TYPE_WS: return C2_WHITESPACE;
    case FRIBIDI_TYPE_ON: return C2_OTHERNEUTRAL;
    default: return C2_NOTAPPLICABLE; // marks, embeddings and controls
    }
}

}

BOOL GetStringTypeW(DWORD type, LPCWSTR text, int count, LPWORD types)
{
    if (!text || !types || count == 0 || count < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (type != CT_CTYPE1 && type != CT_CTYPE2) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    if (count == -1)
        count = lstrlenW(text) + 1;
    if (type == CT_CTYPE1) {
        for (int i = 0; i < count; ++i)
            types[i] = character_type(text[i]);
        return TRUE;
    }
    for (int i = 0; i < count; ++i) {
        FriBidiChar c = text[i];
        // A surrogate pair is one character: both units get its type.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<FriBidiChar>(text[i + 1]) - 0xDC00);
            types[i] = types[i + 1] = layout_type(c);
            ++i;
            continue;
        }
        types[i] = layout_type(c);
    }
    return TRUE;
}

BOOL GetStringTypeExW(LCID, DWORD type, LPCWSTR text, int count, LPWORD types)
{
    // The types are the same in every locale.
    return GetStringTypeW(type, text, count, types);
}
