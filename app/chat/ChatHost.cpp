#include "ChatHost.h"

#include "ChatModule.h"
#include "ChatWindow.h"

#include <toolkit/FocusKeys.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <algorithm>

namespace {

constexpr size_t kLongestTabTitle = 16;
constexpr size_t kCutTabTitle = 13;
constexpr size_t kLongestChatTitle = 100;

int ThemeTabHeight()
{
    ThemeManager* manager = GetThemeManager();
    return manager && manager->CurrentTheme() ? manager->CurrentTheme()->TabHeight() : 0;
}

}

ChatTab::ChatTab(ChatHost& host, ChatWindow* chat)
    : TextTab(u"")
    , m_host(host)
    , m_chat(chat)
{
}

std::u16string ChatTab::ShortTitle(const std::u16string& title)
{
    return ShortenText(title, kLongestTabTitle, kCutTabTitle);
}

void ChatTab::Update()
{
    if (m_selected && GetForegroundWindow() == m_host.hwnd())
        m_chat->LoadUnreadMessages();
    Label().SetText(ShortTitle(m_chat->GetTitle()));
    const int size = Icon().IconSize();
    HICON icon = nullptr;
    m_showsUnread = QV_GetUnreadMessageCount(m_chat->Handle(), m_chat->IsGroup() ? 1 : 0) != 0;
    if (m_showsUnread)
        icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), u"MESSAGE_UNREAD", IMAGE_ICON, size, size, 0));
    else
        icon = m_chat->GetIcon(size);
    Icon().SetIcons(icon, nullptr);
}

void ChatTab::OnKey(HWND, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    if (!down)
        return;
    if (key == VK_ESCAPE) {
        m_host.RemoveChat(m_chat);
    } else if (key >= 0x30 && key <= 0x5A) {
        m_chat->FocusInput();
        SendMessageW(m_chat->hwnd(), WM_KEYDOWN, key, MAKELONG(static_cast<WORD>(keyDataLow), keyDataHigh));
    }
}

ChatHost* ChatHost::Instance()
{
    return MakeOnce(Components().chatHost);
}

ChatHost::ChatHost()
    : Form(Phrase("chats").c_str(), static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)))
    , SingleInstance(Components().chatHost)
{
    m_strip = std::make_unique<ScrollingTabStrip>(hwnd());
    layout->AddTopRow(m_strip->hwnd(), ThemeTabHeight());
    layout->Layout(true);
    m_unreadSubscription.Reset(QV_VariantSubscribe(&CallSubscriber<ChatHost, &ChatHost::UpdateAllTabs>,
                                                   kVariantUnreadCount, this));
    PostMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_strip->hwnd()), 1);
}

ChatHost::~ChatHost()
{
    m_strip.reset();
}

void ChatHost::OnInit()
{
    menuBar = InitChatMenuBar(hwnd());
    layout->Layout(true);
}

int ChatHost::IndexOf(ChatWindow* chat) const
{
    std::vector<SharedHandle<Tab>>& tabs = m_strip->Tabs();
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (static_cast<ChatTab*>(tabs[i].Get())->Chat() == chat)
            return static_cast<int>(i);
    }
    return -1;
}

ChatTab* ChatHost::TabOf(ChatWindow* chat) const
{
    const int index = IndexOf(chat);
    return index < 0 ? nullptr : static_cast<ChatTab*>(m_strip->Tabs()[static_cast<size_t>(index)].Get());
}

ChatWindow* ChatHost::SelectedChat() const
{
    const int selection = m_strip->Selection();
    std::vector<SharedHandle<Tab>>& tabs = m_strip->Tabs();
    if (selection < 0 || selection >= static_cast<int>(tabs.size()))
        return nullptr;
    return static_cast<ChatTab*>(tabs[static_cast<size_t>(selection)].Get())->Chat();
}

void ChatHost::AddChat(ChatWindow* chat)
{
    SharedHandle<Tab> tab = SharedHandle<Tab>::Make<ChatTab>(*this, chat);
    static_cast<ChatTab*>(tab.Get())->Update();
    m_strip->Tabs().push_back(std::move(tab));
    // The chat the user looks at stays in front.
    if (ChatCount() > 1)
        chat->Hide();
    layout->Fill(chat->hwnd());
    layout->Layout(true);
    m_strip->Refresh();
    if (ChatCount() == 1) {
        m_strip->SelectTab(0);
        m_strip->NotifySelectionChanged(0);
    }
}

void ChatHost::RemoveChat(ChatWindow* chat)
{
    const int index = IndexOf(chat);
    if (index >= 0) {
        chat->Hide();
        layout->Remove(chat->hwnd());
        layout->Layout(true);
        m_strip->Tabs().erase(m_strip->Tabs().begin() + index);
        m_strip->Refresh();
        // The neighbour comes to the front; the scrolling strip keeps a selection past its end.
        const int last = static_cast<int>(ChatCount()) - 1;
        if (last >= 0 && m_strip->Selection() > last)
            m_strip->SelectTab(last);
        else if (last >= 0)
            m_strip->NotifySelectionChanged(m_strip->Selection());
        PostMessageW(chat->hwnd(), WM_CLOSE, 0, 0);
    }
    if (ChatCount() == 0)
        PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

void ChatHost::SelectChat(ChatWindow* chat)
{
    const int index = IndexOf(chat);
    if (index >= 0)
        m_strip->SelectTab(index);
}

void ChatHost::UpdateChat(ChatWindow* chat)
{
    if (ChatTab* tab = TabOf(chat)) {
        tab->Update();
        m_strip->Refresh();
    }
}

bool ChatHost::IsChatSelected(ChatWindow* chat) const
{
    ChatTab* tab = TabOf(chat);
    return tab && tab->IsSelected();
}

void ChatHost::SelectNextChat(bool backwards)
{
    if (backwards)
        m_strip->SelectPrevious();
    else
        m_strip->SelectNext();
}

void ChatHost::ShowSelectedChat()
{
    const int selection = m_strip->Selection();
    std::vector<SharedHandle<Tab>> tabs = m_strip->Tabs();
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (static_cast<int>(i) == selection)
            continue;
        auto* tab = static_cast<ChatTab*>(tabs[i].Get());
        tab->SetSelected(false);
        tab->Update();
        tab->Chat()->Hide();
    }
    if (selection < 0 || selection >= static_cast<int>(tabs.size()))
        return;
    auto* tab = static_cast<ChatTab*>(tabs[static_cast<size_t>(selection)].Get());
    SetFocus(m_strip->hwnd());
    tab->SetSelected(true);
    tab->Update();
    tab->Chat()->Show();
    m_strip->Refresh();
    WCHAR text[kLongestChatTitle + 1] {};
    GetWindowTextW(tab->Chat()->hwnd(), text, static_cast<int>(kLongestChatTitle + 1));
    const std::u16string title = Phrase("chats") + u" - " + text;
    SetWindowTextW(hwnd(), title.c_str());
    if (GetForegroundWindow() == hwnd())
        ShowTitleOnNavigationBar();
}

void ChatHost::UpdateAllTabs()
{
    std::vector<SharedHandle<Tab>> tabs = m_strip->Tabs();
    for (SharedHandle<Tab>& tab : tabs)
        static_cast<ChatTab*>(tab.Get())->Update();
    m_strip->Refresh();
}

LRESULT ChatHost::OnActivate(HWND window, UINT state, HWND other, BOOL minimised)
{
    const LRESULT result = Form::OnActivate(window, state, other, minimised);
    // Coming to the front shows what waited in the selected chat.
    if (state != WA_INACTIVE)
        UpdateAllTabs();
    return result;
}

LRESULT ChatHost::OnCommand(HWND window, WORD id, HWND control, WORD code)
{
    switch (id) {
    case IDOK:
        BringBack(static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)));
        Hide();
        return 0;
    case IDCANCEL:
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    case ChatWindow::kCommandClose:
    case ChatWindow::kCommandChats:
        if (ChatWindow* chat = SelectedChat())
            SendMessageW(chat->hwnd(), WM_COMMAND, id, 0);
        return 0;
    default:
        return Form::OnCommand(window, id, control, code);
    }
}

LRESULT ChatHost::OnHotKey(HWND window, int id, UINT modifiers, UINT key)
{
    // The Back key, taken over by the soft keys, is Escape on the tab in focus.
    if (key == VK_TBACK && GetFocus() == m_strip->hwnd()) {
        if (!(modifiers & MOD_KEYUP)) {
            if (ChatWindow* chat = SelectedChat())
                RemoveChat(chat);
        }
        return 0;
    }
    return Form::OnHotKey(window, id, modifiers, key);
}

LRESULT ChatHost::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    if (down && key == VK_TAB && IsKeyHeld(VK_CONTROL)) {
        SelectNextChat(IsKeyHeld(VK_SHIFT));
        return 0;
    }
    return Form::OnKey(window, key, down, keyDataLow, keyDataHigh);
}

LRESULT ChatHost::OnNextDlgCtl(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (lParam)
        return Form::OnNextDlgCtl(window, wParam, lParam);
    HWND focus = GetFocus();
    HWND next = layout->NextTabStop(focus, wParam != 0);
    if (next && next != focus) {
        SetFocus(next);
        return 0;
    }
    // The strip is the host's only stop: the focus goes on into the chat.
    if (ChatWindow* chat = SelectedChat()) {
        if (HWND first = chat->FirstTabStop())
            SendMessageW(chat->hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), 1);
    }
    return 0;
}

LRESULT ChatHost::OnNotify(HWND window, int controlId, NMHDR* header)
{
    if (header && header->hwndFrom == m_strip->hwnd() && header->code == TCN_SELCHANGE) {
        ShowSelectedChat();
        return 0;
    }
    return Form::OnNotify(window, controlId, header);
}

LRESULT ChatHost::OnSize(HWND, UINT, int, int)
{
    layout->Layout(true);
    UpdateAllTabs();
    Relayout();
    return 0;
}

void ChatHost::Relayout()
{
    layout->Remove(m_strip->hwnd());
    layout->AddTopRow(m_strip->hwnd(), ThemeTabHeight());
    layout->Layout(true);
    m_strip->Refresh();
    Redraw(false);
}
