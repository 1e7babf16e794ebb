// A read-only line of a profile: one field of a contact's profile, or a tag or web site the user
// lists in their own. Its menu opens the text when it is a web or ftp address, copies it, and,
// where the owner allows it, removes the row from the list.
#pragma once

#include <toolkit/ListItem.h>

#include <string>

class ListControl;

class ProfileLineItem : public ListItem {
public:
    // `owner` holds the row and outlives it.
    ProfileLineItem(ListControl* owner, std::u16string text, bool deletable);

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    void DrawBackground(HDC dc, const RECT& row, int index, bool listFocused, bool selected) override;
    int Height() override;
    void ContextMenu(POINT screen) override;
    // Not searched by name: the lists it sits in are short.
    const WCHAR* GetText() override { return nullptr; }

    const std::u16string& Text() const { return m_text; }

    // The address the text opens, completed with its scheme; empty when it is no link.
    static std::u16string LinkOf(const std::u16string& text);

private:
    ListControl* m_owner;
    bool m_deletable;
    std::u16string m_text;
};
