#include "controls/ComboItems.h"

#include "controls/TextCase.h"

#include <algorithm>

namespace platform::controls {

int ComboItems::insert(int index, std::u16string_view text)
{
    if (index < 0)
        index = count();
    if (index > count())
        return -1;
    m_items.insert(m_items.begin() + index, Item { std::u16string(text), 0 });
    if (m_selection >= index)
        ++m_selection;
    return index;
}

int ComboItems::add(std::u16string_view text, bool sorted)
{
    if (!sorted)
        return insert(-1, text);
    int index = 0;
    while (index < count()) {
        const std::u16string& other = m_items[index].text;
        size_t n = std::min(other.size(), text.size());
        int order = 0;
        for (size_t i = 0; i < n && order == 0; ++i)
            order = int(ToLower(text[i])) - int(ToLower(other[i]));
        if (order == 0)
            order = int(text.size()) - int(other.size());
        if (order < 0)
            break;
        ++index;
    }
    return insert(index, text);
}

int ComboItems::erase(int index)
{
    if (index < 0 || index >= count())
        return -1;
    m_items.erase(m_items.begin() + index);
    if (m_selection == index)
        m_selection = -1;
    else if (m_selection > index)
        --m_selection;
    return count();
}

void ComboItems::clear()
{
    m_items.clear();
    m_selection = -1;
}

const std::u16string* ComboItems::text(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return &m_items[index].text;
}

bool ComboItems::set_data(int index, LPARAM data)
{
    if (index < 0 || index >= count())
        return false;
    m_items[index].data = data;
    return true;
}

LPARAM ComboItems::data(int index) const
{
    if (index < 0 || index >= count())
        return -1;
    return m_items[index].data;
}

bool ComboItems::select(int index)
{
    if (index < 0 || index >= count()) {
        m_selection = -1;
        return index == -1;
    }
    m_selection = index;
    return true;
}

template<typename Match>
int ComboItems::find(int start, Match match) const
{
    int n = count();
    if (n == 0)
        return -1;
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        if (match(m_items[i].text))
            return i;
    }
    return -1;
}

int ComboItems::find_prefix(int start, std::u16string_view prefix) const
{
    return find(start, [&](const std::u16string& t) { return StartsWithIgnoringCase(t, prefix); });
}

int ComboItems::find_exact(int start, std::u16string_view text) const
{
    return find(start, [&](const std::u16string& t) { return EqualsIgnoringCase(t, text); });
}

}
