// A row of the contact list view for one contact: its picture (or the unread-message icon while
// messages wait), its name with role badges, grey while the contact is offline or has not accepted
// the user's request, a status line, and on larger rows where the contact is and what it runs. A
// row can be expanded to show all its lines. It keeps its own reference to the contact and has
// its list repopulated when the contact changes.
#pragma once

#include <toolkit/IconHandle.h>
#include <toolkit/KeptPicture.h>
#include <toolkit/ListItem.h>

#include <api/Contacts.h>
#include <api/OwnedHandle.h>
#include <api/OwnedSubscription.h>
#include <api/Types.h>
#include <common/TextConversion.h>

#include <string>

class ContactListView;

class ContactItem : public ListItem {
public:
    ContactItem(ContactListView* owner, ContactHandle contact, int32_t memberValue, int lineCount);

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    void DrawBackground(HDC dc, const RECT& row, int index, bool listFocused, bool selected) override;
    int Height() override;
    // Opens the chat with the contact.
    void Activate() override;
    // A double tap opens the chat; a tap in the expand square at the right toggles the row.
    void OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys) override;
    void ContextMenu(POINT screen) override;
    void ForgetPicture() override { m_iconBox.Release(); }

    // Type-ahead: the display name against keypad digits or letters.
    bool MatchesFilter(const WCHAR* filter);

    ContactHandle Contact() const { return m_contact.Get(); }
    const ContactData& Data() const { return m_data; }
    int32_t MemberValue() const { return m_memberValue; }
    void SetMemberValue(int32_t value);
    // Where the row sorts in its section (CollationKey of its member value and name), worked out
    // again only after the contact or its member value changed.
    const std::string& SortKey();
    bool Expanded() const { return m_expanded; }
    void ToggleExpanded();
    int IconSize() const { return m_iconSize; }
    bool ShowingUnread() const { return m_showingUnread; }

    // The custom nickname when set, else the nickname.
    WideString DisplayName() const;
    // Offline, or the contact has not accepted the user's request yet.
    bool IsGreyed() const;
    // The texts of the lines below the name. The location line is empty when the contact has no
    // named location; the client line names what the contact signs in with.
    WideString StatusText() const;
    WideString LocationText() const;
    WideString ClientText() const;

    // The square in the row's rectangle whose tap expands or collapses the row.
    static RECT ExpandSquare(const RECT& row);

private:
    static intptr_t OnContactChanged(void* context, void* parameter);
    void LoadIcon(int side, int unread);
    void DrawIcon(HDC dc, const RECT& box);
    void DrawRow(HDC dc, const RECT& row, bool expanded);
    void DrawNameLine(HDC dc, const RECT& line);
    void DrawStatusLine(HDC dc, const RECT& line);
    // False when there is no location line to draw.
    bool DrawLocationLine(HDC dc, const RECT& line);
    void DrawClientLine(HDC dc, const RECT& line);
    void DrawFlag(HDC dc, const RECT& box);
    bool ReadLocation(struct LocationData& out) const;
    void DestroyRowIcon();

    ContactListView* m_owner { nullptr };
    OwnedContact m_contact;
    ContactData m_data {};
    int32_t m_memberValue { 0 };
    std::string m_sortKey; // empty until asked for: a key is never empty

    bool m_iconForExpanded { false };
    bool m_expanded { false };
    int m_lineCount { 1 };
    bool m_showingUnread { false };
    int m_iconSize { 16 };
    IconHandle m_icon;
    // Whether m_icon is the one for the row as it stands; a contact without one is asked again
    // only once it changes.
    bool m_iconLoaded { false };
    // The box with the icon in it, as last drawn, and the theme's colours it was drawn in.
    KeptPicture m_iconBox;
    COLORREF m_iconBoxFill { 0 };
    COLORREF m_iconBoxFrame { 0 };
    OwnedSubscription m_subscription;
};

// Lines of a contact row for the setting "Display/CList/Size": small 1, medium 2, large 3.
int ContactRowLines(int32_t sizeSetting);
