// Character classification by type: the bidirectional layout types that right-to-left text
// detection reads, from FriBidi's Unicode tables whatever the host's locale.
#include <windows.h>

#include <fribidi.h>

namespace {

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
    if (type != CT_CTYPE2) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    if (count == -1)
        count = lstrlenW(text) + 1;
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
    // The layout types are the same in every locale.
    return GetStringTypeW(type, text, count, types);
}
