// The scrolling list of a chat: one bubble row per message, oldest at the top, status lines
// between them, and the history row above them all while older messages can be fetched.
#pragma once

#include <toolkit/ListControl.h>

#include <api/OwnedSubscription.h>
#include <api/Types.h>

#include <string>

class ChatWindow;
class MessageItem;

class MessageView : public ListControl {
public:
    MessageView(HWND parent, ChatWindow* chat);

    // The row class that shows the message's content type.
    static SharedHandle<ListItem> CreateRow(MessageView* view, MessageHandle message);

    // Appends the message's row; a row of the same sender as the last joins its bubble, an event
    // row ends it. Returns the bubble row, null for an event row.
    MessageItem* AddMessage(MessageHandle message);
    // A line of the chat's own between the messages; it ends the current bubble.
    void AddStatusLine(const std::u16string& text);
    // A "retrieving history" row at the top, below the history row.
    void AddHistoryPlaceholder();
    // The history row at the top, for a service whose history can be fetched.
    void AddHistoryItem(ServiceHandle service);
    // Puts an older message in place of the row at `index` (a placeholder): it joins the bubble
    // of the topmost message when they share a sender. Null when there is no such row or the
    // message is an event.
    MessageItem* PlaceHistoryMessage(MessageHandle message, size_t index);
    void AppendItem(SharedHandle<ListItem> row);
    void PrependItem(SharedHandle<ListItem> row);
    // Takes the first row out (the history row or a placeholder).
    void RemoveFirstRow();
    // The history row is gone for good.
    void ForgetHistoryRow() { m_hasHistoryRow = false; }
    // Selects the first or the last row and shows it.
    void JumpTo(bool top);
    void DrawBackground(HDC dc, int left, int top, int right, int bottom) override;

    bool HasHistoryRow() const { return m_hasHistoryRow; }
    int AvatarColumn() const { return m_avatarColumn; }
    int AvatarSize() const { return m_avatarSize; }
    ChatWindow* Chat() const { return m_chat; }
    MessageItem* FirstMessageItem() const { return m_firstMessageItem; }

protected:
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnSize(HWND window, UINT type, int width, int height) override;

private:
    // Fonts or theme changed: every row measures itself again.
    static intptr_t OnGuiRefresh(void* context, void* parameter);

    MessageItem* m_firstMessageItem { nullptr }; // rows are the list's
    MessageItem* m_lastMessageItem { nullptr };  // null after a status line: the next message starts a bubble
    int m_avatarColumn { 0 };
    int m_avatarSize { 0 };
    bool m_hasHistoryRow { false };
    ChatWindow* m_chat { nullptr };
    OwnedSubscription m_guiRefresh;
};
