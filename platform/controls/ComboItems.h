// The item list of a combo box: texts with their item data, the current selection and the
// searches CB_FINDSTRING, CB_FINDSTRINGEXACT and CB_SELECTSTRING make.
#pragma once

#include <win/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::controls {

class ComboItems {
public:
    int count() const { return static_cast<int>(m_items.size()); }
    // -1 appends; returns the new index, or -1 for an index past the end.
    int insert(int index, std::u16string_view text);
    // Appends, or inserts in order when `sorted`.
    int add(std::u16string_view text, bool sorted);
    // Returns the remaining count, or -1 for a bad index.
    int erase(int index);
    void clear();

    const std::u16string* text(int index) const;
    bool set_data(int index, LPARAM data);
    LPARAM data(int index) const;

    int selection() const { return m_selection; }
    // -1 clears the selection; returns false for an index out of range (selection cleared).
    bool select(int index);

    // First item after `start` (-1: from the top), wrapping around, that begins with `prefix`
    // (or equals `text` for the exact search), ignoring case. -1 when none.
    int find_prefix(int start, std::u16string_view prefix) const;
    int find_exact(int start, std::u16string_view text) const;

private:
    struct Item {
        std::u16string text;
        LPARAM data { 0 };
    };
    template<typename Match>
    int find(int start, Match match) const;

    std::vector<Item> m_items;
    int m_selection { -1 };
};

}
