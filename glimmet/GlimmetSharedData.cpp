#include "GlimmetSharedData.h"

#include <windows.h>

#include <cstring>

namespace {

// The block is named per device root, so the shell's process finds the program's.
constexpr const WCHAR* kSectionName = u"Yarvo/GlimmetSharedData";

}

GlimmetSharedData* GetGlimmetSharedData()
{
    static GlimmetSharedData* data = [] {
        HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(GlimmetSharedData), kSectionName);
        return mapping ? static_cast<GlimmetSharedData*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    }();
    return data;
}

void CopySharedText(char (&field)[256], const char* text)
{
    size_t length = text ? strlen(text) : 0;
    if (length > sizeof field - 1) {
        length = sizeof field - 1;
        // A UTF-8 character cut in two would not convert for drawing.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    if (length)
        memcpy(field, text, length);
    field[length] = '\0';
}
