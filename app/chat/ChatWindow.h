// One conversation with a contact or a group: its messages above, the input below. It sends what
// the inputs hand it, shows what arrives while it is the active chat and marks it read, loads what
// arrived while it was not when it becomes active, fetches older messages from the server into
// the top of the view, and notes the service's sign-in and sign-out between the messages.
#pragma once

#include <toolkit/Form.h>

#include <api/Connection.h>
#include <api/Messages.h>
#include <api/OwnedHandle.h>
#include <api/OwnedSubscription.h>
#include <api/RequestToken.h>
#include <api/Types.h>

#include <toolkit/IconHandle.h>

#include <cstdint>
#include <memory>
#include <string>

class ChatModeBar;
class ChatTextInput;
class MessageView;
class PhotoButton;
class PushToTalkButton;
class StaticLabel;

class ChatWindow : public Form {
public:
    // The input controls hand a new, unsent message over with SendMessage of this: wParam the
    // sender's window, lParam the MessageHandle; the sender keeps and releases its reference.
    static constexpr UINT kMessageHandOff = WM_APP;
    static constexpr WORD kCommandChats = 105;
    static constexpr WORD kCommandClose = 8;
    static constexpr UINT_PTR kHistoryTimer = 1;
    static constexpr UINT kHistoryDelay = 500;
    // The size it is made at, before the shell or the host sizes it.
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 400;
    // One request never asks for more; larger counts are fetched in batches.
    static constexpr int32_t kHistoryBatch = 20;
    // Input modes: the read-only label, the text input, the push-to-talk button, the photo button.
    enum InputMode : int { kModeReadOnly = -1, kModeText = 0, kModeVoice = 1, kModePhoto = 2 };
    enum HistoryState : int32_t { kHistoryIdle = 0, kHistorySent = 1, kHistoryArriving = 2 };

    // With a parent (the chat host's window) the chat is a page of the host, else a popup.
    ChatWindow(HandleBlock* handle, bool isGroup, HWND parent = nullptr);
    ~ChatWindow() override;

    void OnInit() override;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    HandleBlock* Handle() const { return m_isGroup ? m_group.Get() : m_contact.Get(); }
    bool IsGroup() const { return m_isGroup; }
    MessageView* View() const { return m_view.get(); }
    ChatModeBar* ModeBar() const { return m_modeBar.get(); }
    bool IsTabbed() const { return m_parent != nullptr; }
    HWND FirstTabStop() const;
    HWND TextInput() const;
    // The input control of a mode (text, voice, photo); null for the read-only mode.
    HWND InputOfMode(int mode) const;
    PhotoButton* Photo() const { return m_photo.get(); }
    PushToTalkButton* PushToTalk() const { return m_pushToTalk.get(); }
    std::u16string GetTitle() const;
    // A new icon of the conversation at that size, the caller's to destroy.
    HICON GetIcon(int size) const;
    void FocusInput();
    void LoadUnreadMessages();
    // Asks the server for `count` older messages when online: placeholders show at once, the
    // request follows from the timer. Returns 1 when asked, 0 when offline.
    int RequestHistory(int32_t count);
    void UpdateInputMode();
    bool IsReadOnly();
    int CurrentInputMode() const { return m_inputMode; }
    int32_t PendingHistory() const { return m_historyPending; }
    HistoryState GetHistoryState() const { return m_historyState; }

protected:
    LRESULT OnActivate(HWND window, UINT state, HWND other, BOOL minimised) override;
    LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnNotify(HWND window, int controlId, NMHDR* header) override;
    LRESULT OnTimer(HWND window, UINT_PTR id) override;

private:
    void HandOff(MessageHandle message);
    void AddHistoryMessage(MessageHandle message);
    bool IsOfThisConversation(const MessageData& record) const;
    void LowerOldest(int32_t seconds, int32_t microseconds);
    void SendHistoryRequest();
    void OnHistoryReply(int64_t code);
    void LayoutControls();
    void UpdateIcon();
    // Left and Right: the neighbour chat from the view of a tabbed chat, else the input mode.
    void SwitchWithArrow(UINT key);
    void ShowServiceState(bool online);
    static intptr_t OnHistoryAnswer(void* context, RequestResult* result);
    static intptr_t OnNewMessage(void* context, void* parameter);
    static intptr_t OnContactChanged(void* context, void* parameter);
    static intptr_t OnServiceChanged(void* context, void* parameter);
    static intptr_t OnGroupChanged(void* context, void* parameter);
    // "close": at once, or after an "ok" from a menu when the user wants to confirm.
    void ConfirmClose();

    // The conversation: a contact's or a group's, as m_isGroup says.
    OwnedContact m_contact;
    OwnedGroup m_group;
    HWND m_parent { nullptr };
    ServiceHandle m_service { nullptr };
    bool m_isGroup { false };
    bool m_online { true };
    std::unique_ptr<MessageView> m_view;
    std::unique_ptr<ChatModeBar> m_modeBar;
    std::unique_ptr<ChatTextInput> m_input;
    std::unique_ptr<PushToTalkButton> m_pushToTalk;
    std::unique_ptr<PhotoButton> m_photo;
    std::unique_ptr<StaticLabel> m_readOnlyLabel;
    int m_inputMode { kModeText };
    int32_t m_oldestSeconds { 0x7FFFFFFF };
    int32_t m_oldestMicroseconds { 0 };
    int32_t m_historyPending { 0 };
    int32_t m_historyRequested { 0 };
    HistoryState m_historyState { kHistoryIdle };
    // Names the request in flight to its answer, which may come after the window is gone.
    RequestToken<ChatWindow> m_historyRequest { *this };
    IconHandle m_smallIcon;
    IconHandle m_largeIcon;
    OwnedSubscription m_newMessages;
    OwnedSubscription m_contactChanged;
    OwnedSubscription m_serviceChanged;
    OwnedSubscription m_groupChanged;
};

// The chat's dialog look (the whole screen above the soft keys, the Back key to the form) and
// the soft keys of a menu-bar resource, by default the chat's "chats" and "close"; shared by the
// popup chat, the chat host and the photo window. Returns the menu bar.
HWND InitChatMenuBar(HWND form, UINT menuBarResource = 113);
// Where the chat forms' done button leads: the window comes to the front, shown again when hidden.
void BringBack(HWND window);
