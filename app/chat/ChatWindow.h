// One conversation with a contact or a group: its messages above, the text input below. It
// sends what the input hands it, shows what arrives while it is the active chat and marks it
// read, and loads what arrived while it was not when it becomes active.
#pragma once

#include <toolkit/Form.h>

#include <api/Types.h>

#include <string>

class EditControl;
class ListControl;

class ChatWindow : public Form {
public:
    // The input controls hand a new, unsent message over with SendMessage of this: wParam the
    // sender's window, lParam the MessageHandle; the sender keeps and releases its reference.
    static constexpr UINT kMessageHandOff = WM_APP;
    static constexpr WORD kCommandChats = 105;
    static constexpr WORD kCommandClose = 8;

    ChatWindow(HandleBlock* handle, bool isGroup);
    ~ChatWindow() override;

    void OnInit() override;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    HandleBlock* Handle() const { return m_handle; }
    bool IsGroup() const { return m_isGroup; }
    ListControl* View() const { return m_view; }
    EditControl* TextInput() const { return m_input; }
    std::u16string GetTitle() const;
    void FocusInput();
    void LoadUnreadMessages();

protected:
    LRESULT OnActivate(HWND window, UINT state, HWND other, BOOL minimised) override;
    LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;

private:
    void AddMessage(MessageHandle message);
    void SendTypedText();
    void AddStatusLine(const char* phraseKey);
    static intptr_t OnNewMessage(void* context, void* parameter);
    static intptr_t OnContactChanged(void* context, void* parameter);
    static intptr_t OnServiceChanged(void* context, void* parameter);
    static LRESULT CALLBACK InputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HandleBlock* m_handle { nullptr }; // a duplicate owned by the window
    ServiceHandle m_service { nullptr };
    bool m_isGroup { false };
    bool m_online { true };
    ListControl* m_view { nullptr };
    EditControl* m_input { nullptr };
    Subscription* m_newMessages { nullptr };
    Subscription* m_contactChanged { nullptr };
    Subscription* m_serviceChanged { nullptr };
};
