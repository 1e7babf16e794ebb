// A row of the contact list view for one contact: its name, grey while the contact is offline or
// has not accepted the user's request, and a status line. The row keeps its own reference to the
// contact and has its list repopulated when the contact changes.
#pragma once

#include <toolkit/ListItem.h>

#include <api/Contacts.h>
#include <api/Types.h>
#include <common/TextConversion.h>

class ListControl;

class ContactItem : public ListItem {
public:
    // In a group chat's view the row also shows the contact's role in the group.
    ContactItem(ListControl* owner, ContactHandle contact, int32_t memberValue, int lineCount, bool groupChat);
    ~ContactItem() override;

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    void DrawBackground(HDC dc, const RECT& row, int index, bool listFocused, bool selected) override;
    int Height() override;
    // Opens the chat with the contact.
    void Activate() override;
    void OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys) override;

    // Type-ahead: the display name against keypad digits or letters.
    bool MatchesFilter(const WCHAR* filter);

    ContactHandle Contact() const { return m_contact; }
    const ContactData& Data() const { return m_data; }
    int32_t MemberValue() const { return m_memberValue; }
    void SetMemberValue(int32_t value) { m_memberValue = value; }
    // The custom nickname when set, else the nickname.
    WideString DisplayName() const;
    // Offline, or the contact has not accepted the user's request yet.
    bool IsGreyed() const;

private:
    static intptr_t OnContactChanged(void* context, void* parameter);
    WideString StatusText() const;

    ListControl* m_owner { nullptr };
    ContactHandle m_contact { nullptr };
    ContactData m_data {};
    int32_t m_memberValue { 0 };
    int m_lineCount { 1 };
    bool m_groupChat { false };
    Subscription* m_subscription { nullptr };
};

// Lines of a contact row for the setting "Display/CList/Size": small 1, medium 2, large 3.
int ContactRowLines(int32_t sizeSetting);

// A phrase that holds one number ("%d"): the number is put in its place. A translation is never
// used as a format, so one with another conversion shows as written.
WideString PhraseWithCount(const char* key, int count);
