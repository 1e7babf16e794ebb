// The one form that holds every open chat as a tab when chats are tabbed: a scrolling strip of
// the chats' titles on top, the selected chat's window below. It closes itself when its last tab
// goes.
#pragma once

#include "shell/ComponentTable.h"

#include <toolkit/Form.h>
#include <toolkit/ScrollingTabStrip.h>

#include <api/OwnedSubscription.h>
#include <api/Types.h>

#include <memory>
#include <vector>

class ChatHost;
class ChatWindow;

// A chat's tab: its title cut to fit, and its icon, or the unread icon while messages wait.
class ChatTab : public TextTab {
public:
    ChatTab(ChatHost& host, ChatWindow* chat);

    // Text and icon anew; loads the chat's unread messages when it is the one the user sees.
    void Update();
    // Escape closes the chat; a letter or a digit starts a message in it.
    void OnKey(HWND strip, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;

    ChatWindow* Chat() const { return m_chat; }
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }
    bool ShowsUnread() const { return m_showsUnread; }

    // A title longer than the tab has room for ends in "...".
    static std::u16string ShortTitle(const std::u16string& title);

private:
    ChatHost& m_host;
    ChatWindow* m_chat { nullptr }; // the chat module's
    bool m_selected { false };
    bool m_showsUnread { false };
};

class ChatHost : public Form, public SingleInstance<ChatHost> {
public:
    // The host, made on first use.
    static ChatHost* Instance();

    ChatHost();
    ~ChatHost() override;

    void OnInit() override;

    void AddChat(ChatWindow* chat);
    // Takes the chat's tab out and closes the chat; the host closes when no tab is left.
    void RemoveChat(ChatWindow* chat);
    void SelectChat(ChatWindow* chat);
    void UpdateChat(ChatWindow* chat);
    bool IsChatSelected(ChatWindow* chat) const;
    // Ctrl+Tab and Ctrl+Shift+Tab: the next or previous tab, wrapping around.
    void SelectNextChat(bool backwards);

    ScrollingTabStrip& Strip() const { return *m_strip; }
    size_t ChatCount() const { return m_strip->Tabs().size(); }
    ChatWindow* SelectedChat() const;
    ChatTab* TabOf(ChatWindow* chat) const;

protected:
    LRESULT OnActivate(HWND window, UINT state, HWND other, BOOL minimised) override;
    LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    LRESULT OnHotKey(HWND window, int id, UINT modifiers, UINT key) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnNextDlgCtl(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnNotify(HWND window, int controlId, NMHDR* header) override;
    LRESULT OnSize(HWND window, UINT type, int width, int height) override;

    // The strip again as the top row, at the theme's current tab height.
    virtual void Relayout();

private:
    void ShowSelectedChat();
    void UpdateAllTabs();
    int IndexOf(ChatWindow* chat) const;

    OwnedSubscription m_unreadSubscription;
    std::unique_ptr<ScrollingTabStrip> m_strip;
};
