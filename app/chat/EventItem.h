// The plain notices between the bubbles of a chat: a member joined or left a group, an
// administrator acted on a member, the server's own event lines, and the chat's status lines.
// No bubble, no header: one wrapped text in one colour, indented like the bubbles.
#pragma once

#include <toolkit/ListItem.h>

#include <api/Messages.h>
#include <api/OwnedHandle.h>

#include <string>

class MessageView;

class EventItem : public ListItem {
public:
    EventItem(MessageView* view, std::u16string text, COLORREF colour);

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    int Height() override;

    const std::u16string& Text() const { return m_text; }
    // The next Height measures again (the fonts changed).
    void Remeasure() { m_heightWidth = -1; }

protected:
    // The text's rectangle in a row drawn at `row`.
    RECT TextRect(const RECT& row) const;
    MessageView* View() const { return m_view; }

    std::u16string m_text;

private:
    MessageView* m_view { nullptr };
    COLORREF m_colour { 0 };
    int m_heightWidth { -1 }; // the width the cached height was measured at
    int m_height { 0 };
};

// An administrator's action or a member's coming and going in a group: the row also offers the
// acting member's contact menu.
class GroupNoticeItem : public EventItem {
public:
    void ContextMenu(POINT screen) override;

    ContactHandle Sender() const { return m_sender.Get(); }
    GroupHandle Group() const { return m_group.Get(); }

protected:
    // The row keeps the sender and the group of the message's record, not the message.
    GroupNoticeItem(MessageView* view, const MessageData& record, bool chatAllowed);

private:
    bool m_chatAllowed { true }; // whether the contact menu offers a chat with the member
    OwnedContact m_sender;
    OwnedGroup m_group;
};

// "morvanta/x-admin": an int32 action, the int64 id of the member acted on, then that member's
// name in UTF-8.
class AdminEventItem : public GroupNoticeItem {
public:
    AdminEventItem(MessageView* view, const MessageData& record);

    // The sentence for an action by `source` on `target`, from the translated template.
    static std::u16string Describe(int action, const std::u16string& source, const std::u16string& target);
};

// "morvanta/x-group": an int32, 0 the sender joined, 1 the sender left.
class GroupEventItem : public GroupNoticeItem {
public:
    GroupEventItem(MessageView* view, const MessageData& record);

    static std::u16string Describe(int change, const std::u16string& person);
};
