// A message as a row of the chat: who wrote it and when (or that it is still on its way, or
// failed) above its text. The row keeps the message and repaints its list when the message changes.
#pragma once

#include <toolkit/ListItem.h>

#include <api/Messages.h>
#include <api/OwnedHandle.h>

#include <string>

// The message's record; the body is followed by a zero byte.
MessageData MessageRecord(MessageHandle message);
// What the chat calls a contact: the user's name for it, its nickname, else its user name.
std::u16string ContactName(ContactHandle contact);

class MessageRow : public ListItem {
public:
    // Takes a reference of its own; `list` is repainted whenever the message changes.
    MessageRow(MessageHandle message, HWND list);
    ~MessageRow() override;

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    int Height() override;
    const WCHAR* GetText() override;

    MessageHandle Message() const { return m_message.Get(); }
    // "sending", "failed" or the time the message was written, as shown.
    std::u16string StatusText() const;
    std::u16string SenderText() const;

private:
    static intptr_t OnChanged(void* context, void* parameter);

    OwnedMessage m_message;
    HWND m_list { nullptr };
    Subscription* m_subscription { nullptr };
    std::u16string m_body;
};
