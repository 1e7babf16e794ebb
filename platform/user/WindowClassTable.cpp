#include "user/WindowClassTable.h"

#include <win/errors.h>

namespace platform::user {

namespace {

std::u16string_view view_of(LPCWSTR text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return std::u16string_view(text, n);
}

}

WindowClassTable& WindowClassTable::instance()
{
    static auto* table = new WindowClassTable;
    return *table;
}

std::u16string WindowClassTable::fold(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& c : folded)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return folded;
}

ATOM WindowClassTable::add(const WNDCLASSW& description)
{
    if (!description.lpszClassName || IS_INTRESOURCE(description.lpszClassName) || !description.lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(m_mutex);
    std::u16string key = fold(view_of(description.lpszClassName));
    if (m_by_name.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = std::u16string(view_of(description.lpszClassName));
    cls->atom = m_next_atom++;
    cls->style = description.style;
    cls->procedure = description.lpfnWndProc;
    cls->class_extra = description.cbClsExtra;
    cls->window_extra = description.cbWndExtra;
    cls->instance = description.hInstance;
    cls->icon = description.hIcon;
    cls->cursor = description.hCursor;
    cls->background = description.hbrBackground;
    m_by_name.emplace(std::move(key), cls);
    return cls->atom;
}

std::shared_ptr<const WindowClass> WindowClassTable::find(LPCWSTR name_or_atom) const
{
    if (!name_or_atom)
        return nullptr;
    std::lock_guard lock(m_mutex);
    if (IS_INTRESOURCE(name_or_atom)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name_or_atom));
        for (const auto& [key, cls] : m_by_name)
            if (cls->atom == atom)
                return cls;
        return nullptr;
    }
    auto it = m_by_name.find(fold(view_of(name_or_atom)));
    return it == m_by_name.end() ? nullptr : it->second;
}

bool WindowClassTable::remove(LPCWSTR name_or_atom)
{
    auto cls = find(name_or_atom);
    std::lock_guard lock(m_mutex);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return false;
    }
    m_by_name.erase(fold(cls->name));
    return true;
}

}
