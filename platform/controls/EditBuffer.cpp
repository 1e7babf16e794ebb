#include "controls/EditBuffer.h"

#include <algorithm>

namespace platform::controls {

namespace {

bool IsWordChar(char16_t c)
{
    return !(c == u' ' || c == u'\t' || c == u'\r' || c == u'\n');
}

}

std::u16string EditBuffer::selected_text() const
{
    return m_text.substr(selection_start(), selection_end() - selection_start());
}

void EditBuffer::set_limit(int limit)
{
    m_limit = std::max(0, limit);
}

void EditBuffer::set_text(std::u16string_view text)
{
    m_text.assign(text);
    m_anchor = m_caret = 0;
    m_undo = { };
}

int EditBuffer::clamp(int position) const
{
    return std::clamp(position, 0, length());
}

void EditBuffer::set_selection(int start, int end)
{
    if (start == -1) {
        m_anchor = m_caret;
        return;
    }
    if (end == -1)
        end = length();
    m_anchor = clamp(start);
    m_caret = clamp(end);
}

void EditBuffer::move_caret(int position, bool extend)
{
    m_caret = clamp(position);
    if (!extend)
        m_anchor = m_caret;
}

bool EditBuffer::replace(int start, int end, std::u16string_view text, bool can_undo, bool typing)
{
    int room = m_limit - (length() - (end - start));
    if (room < 0)
        room = 0;
    if (static_cast<int>(text.size()) > room)
        text = text.substr(0, room);
    if (start == end && text.empty())
        return false;
    std::u16string removed = m_text.substr(start, end - start);
    m_text.replace(start, end - start, text);
    int after = start + static_cast<int>(text.size());
    if (can_undo) {
        bool extends = typing && m_undo.valid && m_undo.typing && removed.empty()
            && m_undo.position + static_cast<int>(m_undo.inserted.size()) == start;
        if (extends) {
            m_undo.inserted.append(text);
        } else {
            m_undo = { true, start, std::move(removed), std::u16string(text), typing };
        }
    } else {
        m_undo = { };
    }
    m_anchor = m_caret = after;
    return true;
}

bool EditBuffer::replace_selection(std::u16string_view text, bool can_undo)
{
    return replace(selection_start(), selection_end(), text, can_undo, false);
}

bool EditBuffer::type(std::u16string_view text)
{
    return replace(selection_start(), selection_end(), text, true, !has_selection());
}

bool EditBuffer::delete_backward()
{
    if (has_selection())
        return replace_selection(u"", true);
    if (m_caret == 0)
        return false;
    int start = m_caret - 1;
    // A line break is one step.
    if (start > 0 && m_text[start] == u'\n' && m_text[start - 1] == u'\r')
        --start;
    return replace(start, m_caret, u"", true, false);
}

bool EditBuffer::delete_forward()
{
    if (has_selection())
        return replace_selection(u"", true);
    if (m_caret >= length())
        return false;
    int end = m_caret + 1;
    if (m_text[m_caret] == u'\r' && end < length() && m_text[end] == u'\n')
        ++end;
    return replace(m_caret, end, u"", true, false);
}

bool EditBuffer::undo()
{
    if (!m_undo.valid)
        return false;
    UndoStep step = m_undo;
    int end = step.position + static_cast<int>(step.inserted.size());
    m_text.replace(step.position, end - step.position, step.removed);
    m_undo = { true, step.position, step.inserted, step.removed, false };
    m_anchor = step.position;
    m_caret = step.position + static_cast<int>(step.removed.size());
    return true;
}

int EditBuffer::word_start(int position) const
{
    int p = clamp(position);
    while (p > 0 && IsWordChar(m_text[p - 1]))
        --p;
    return p;
}

int EditBuffer::word_end(int position) const
{
    int p = clamp(position);
    while (p < length() && IsWordChar(m_text[p]))
        ++p;
    return p;
}

int EditBuffer::previous_word(int position) const
{
    int p = clamp(position);
    while (p > 0 && !IsWordChar(m_text[p - 1]))
        --p;
    return word_start(p);
}

int EditBuffer::next_word(int position) const
{
    int p = word_end(position);
    while (p < length() && !IsWordChar(m_text[p]))
        ++p;
    return p;
}

}
