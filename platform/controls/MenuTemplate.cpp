#include "controls/MenuTemplate.h"

#include "controls/MenuTable.h"

#include <windows.h>

#include <cstring>

namespace platform::controls {

namespace {

class Reader {
public:
    Reader(const BYTE* data, size_t size) : m_data(data), m_size(size) { }

    bool word(WORD& out)
    {
        if (m_offset + 2 > m_size)
            return false;
        std::memcpy(&out, m_data + m_offset, 2);
        m_offset += 2;
        return true;
    }

    bool text(std::u16string& out)
    {
        out.clear();
        for (;;) {
            WORD unit = 0;
            if (!word(unit))
                return false;
            if (unit == 0)
                return true;
            out.push_back(static_cast<char16_t>(unit));
        }
    }

private:
    const BYTE* m_data { nullptr };
    size_t m_size { 0 };
    size_t m_offset { 0 };
};

bool ReadLevel(Reader& reader, HMENU menu, int depth)
{
    if (depth > 16)
        return false;
    for (;;) {
        WORD flags = 0;
        WORD id = 0;
        std::u16string text;
        if (!reader.word(flags))
            return false;
        if (!(flags & MF_POPUP) && !reader.word(id))
            return false;
        if (!reader.text(text))
            return false;
        UINT item_flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK | MF_MENUBARBREAK);
        if (flags & MF_POPUP) {
            HMENU submenu = MenuTable::instance().create(true);
            if (!ReadLevel(reader, submenu, depth + 1)) {
                DestroyMenu(submenu);
                return false;
            }
            AppendMenuW(menu, item_flags | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), text.c_str());
        } else if (id == 0 && text.empty() && !(flags & ~MF_END)) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(menu, item_flags | MF_STRING, id, text.c_str());
        }
        if (flags & MF_END)
            return true;
    }
}

}

HMENU MenuTemplate::Load(const BYTE* data, size_t size)
{
    Reader reader(data, size);
    WORD version = 0;
    WORD header_size = 0;
    if (!data || !reader.word(version) || !reader.word(header_size) || version != 0)
        return nullptr;
    for (WORD i = 0; i < header_size; i += 2) {
        WORD skipped = 0;
        if (!reader.word(skipped))
            return nullptr;
    }
    HMENU menu = CreateMenu();
    if (!ReadLevel(reader, menu, 0)) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name)
{
    HRSRC resource = FindResourceW(instance, name, RT_MENU);
    if (!resource)
        return nullptr;
    HGLOBAL data = LoadResource(instance, resource);
    const auto* bytes = static_cast<const BYTE*>(LockResource(data));
    HMENU menu = platform::controls::MenuTemplate::Load(bytes, SizeofResource(instance, resource));
    if (!menu)
        SetLastError(ERROR_INVALID_DATA);
    return menu;
}
