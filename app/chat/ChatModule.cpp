#include "ChatModule.h"

#include "ChatHost.h"
#include "ChatWindow.h"
#include "MessageItem.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <aygshell.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr UINT kCommandContactList = 1;
constexpr UINT kFirstChatCommand = 100;
constexpr uint32_t kUnreadRoom = 127;
// The show command that brings the host back, whether it was hidden or behind another window.
constexpr int kShowHost = 13;

struct SwitchEntry {
    bool isGroup;
    HandleBlock* handle;
    bool current;
};

std::u16string EntryText(const SwitchEntry& entry)
{
    std::u16string text;
    if (entry.isGroup) {
        GroupData group = GroupDataOf(entry.handle);
        text = Utf8ToWide(group.name ? group.name : "");
    } else {
        text = ContactName(entry.handle);
    }
    if (int32_t unread = QV_GetUnreadMessageCount(entry.handle, entry.isGroup ? 1 : 0))
        text += u" (" + Utf8ToWide(std::to_string(unread).c_str()) + u")";
    return text;
}

}

ChatModule::ChatModule()
    : SingleInstance(Components().chatModule)
{
    QV_RegisterFunction(kContactChatFunction, &ChatModule::OnContactFunction, this);
    QV_RegisterFunction(kGroupChatFunction, &ChatModule::OnGroupFunction, this);
    m_userChanged.Reset(QV_EventSubscribe(&ChatModule::OnUserChanged, kEventUserChanged, this, 0));
}

ChatModule::~ChatModule()
{
    QV_UnregisterFunction(kContactChatFunction);
    QV_UnregisterFunction(kGroupChatFunction);
    m_userChanged.Reset(); // deaf before the chats close
    CloseAll();
    // At shutdown no message loop is left to take a posted close.
    if (ChatHost* host = Components().chatHost)
        SendMessageW(host->hwnd(), WM_CLOSE, 0, 0);
}

bool ChatModule::IsTabbed()
{
    return QV_GetSettingLong(kTabbedChatSetting, 0) == 1;
}

ChatWindow* ChatModule::FindChat(HandleBlock* handle) const
{
    auto found = m_chats.find(reinterpret_cast<uintptr_t>(handle));
    return found == m_chats.end() ? nullptr : found->second;
}

ChatWindow* ChatModule::OpenChat(HandleBlock* handle, bool isGroup)
{
    if (!IsTabbed()) {
        auto* window = new (std::nothrow) ChatWindow(handle, isGroup);
        if (window)
            m_chats[reinterpret_cast<uintptr_t>(handle)] = window;
        return window;
    }
    ChatHost* host = ChatHost::Instance();
    if (!host)
        return nullptr;
    auto* window = new (std::nothrow) ChatWindow(handle, isGroup, host->hwnd());
    if (!window)
        return nullptr;
    if (m_chats.empty())
        host->Show();
    m_chats[reinterpret_cast<uintptr_t>(handle)] = window;
    host->AddChat(window);
    return window;
}

void ChatModule::CloseChat(HandleBlock* handle)
{
    auto found = m_chats.find(reinterpret_cast<uintptr_t>(handle));
    if (found == m_chats.end())
        return;
    // The host may be going already, taking its chats with it.
    ChatHost* host = found->second->IsTabbed() ? Components().chatHost : nullptr;
    if (host)
        host->RemoveChat(found->second);
    m_chats.erase(found);
    if (host && m_chats.empty())
        PostMessageW(host->hwnd(), WM_CLOSE, 0, 0);
}

void ChatModule::SetTabbedChat(bool on)
{
    QV_SetSettingLong(kTabbedChatSetting, on ? 1 : 0);
    if (!on) {
        if (ChatHost* host = Components().chatHost)
            PostMessageW(host->hwnd(), WM_CLOSE, 0, 0);
        return;
    }
    for (const auto& [key, window] : m_chats) {
        if (!window->IsTabbed())
            PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);
    }
}

void ChatModule::OpenContactChat(ContactHandle contact)
{
    OpenAndShow(contact, false);
}

void ChatModule::OpenGroupChat(GroupHandle group)
{
    OpenAndShow(group, true);
}

void ChatModule::OpenAndShow(HandleBlock* handle, bool isGroup)
{
    if (!handle)
        return;
    ChatWindow* window = FindChat(handle);
    const bool isNew = !window;
    if (isNew)
        window = OpenChat(handle, isGroup);
    if (!window)
        return;
    ChatHost* host = window->IsTabbed() ? Components().chatHost : nullptr;
    if (host) {
        host->SelectChat(window);
        ShowWindow(host->hwnd(), kShowHost);
        SetForegroundWindow(host->hwnd());
        if (isNew)
            window->FocusInput();
        return;
    }
    window->Show();
    SetForegroundWindow(window->hwnd());
}

void ChatModule::CloseAll()
{
    // Each window's destruction takes its entry out of the map.
    while (!m_chats.empty()) {
        HWND window = m_chats.begin()->second->hwnd();
        size_t before = m_chats.size();
        SendMessageW(window, WM_CLOSE, 0, 0);
        if (m_chats.size() == before)
            m_chats.erase(m_chats.begin()); // a window that would not go must not hold the loop
    }
}

intptr_t ChatModule::OnContactFunction(void* context, void* parameter)
{
    static_cast<ChatModule*>(context)->OpenContactChat(static_cast<ContactHandle>(parameter));
    return 0;
}

intptr_t ChatModule::OnGroupFunction(void* context, void* parameter)
{
    static_cast<ChatModule*>(context)->OpenGroupChat(static_cast<GroupHandle>(parameter));
    return 0;
}

intptr_t ChatModule::OnUserChanged(void* context, void*)
{
    static_cast<ChatModule*>(context)->CloseAll();
    if (ChatHost* host = Components().chatHost)
        PostMessageW(host->hwnd(), WM_CLOSE, 0, 0);
    return 1;
}

ChatModule* GetChatModule()
{
    return MakeOnce(Components().chatModule);
}

void ShowChatSwitchMenu()
{
    ChatModule* module = GetChatModule();
    if (!module)
        return;
    std::vector<SwitchEntry> entries;
    auto add = [&entries](bool isGroup, HandleBlock* handle, bool current) {
        for (SwitchEntry& entry : entries) {
            if (entry.isGroup == isGroup && entry.handle == handle) {
                entry.current = entry.current || current;
                return;
            }
        }
        entries.push_back({ isGroup, handle, current });
    };
    HandleBlock* unread[kUnreadRoom] {};
    uint32_t count = kUnreadRoom;
    QV_GetUnreadContacts(unread, &count);
    for (uint32_t i = 0; i < count; ++i)
        add(false, unread[i], false);
    count = kUnreadRoom;
    QV_GetUnreadGroups(unread, &count);
    for (uint32_t i = 0; i < count; ++i)
        add(true, unread[i], false);
    HWND foreground = GetForegroundWindow();
    ChatHost* host = Components().chatHost;
    for (const auto& [key, window] : module->Chats()) {
        const bool current = window->IsTabbed()
            ? host && host->hwnd() == foreground && host->IsChatSelected(window)
            : window->hwnd() == foreground;
        add(window->IsGroup(), window->Handle(), current);
    }
    std::sort(entries.begin(), entries.end(), [](const SwitchEntry& a, const SwitchEntry& b) {
        if (a.isGroup != b.isGroup)
            return !a.isGroup;
        return reinterpret_cast<uintptr_t>(a.handle) < reinterpret_cast<uintptr_t>(b.handle);
    });

    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    bool anyCurrent = std::any_of(entries.begin(), entries.end(), [](const SwitchEntry& e) { return e.current; });
    std::u16string contactList = Phrase("contact list");
    AppendMenuW(menu, MF_STRING | (anyCurrent ? 0 : MF_CHECKED), kCommandContactList, contactList.c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    if (entries.empty()) {
        std::u16string none = u"- " + Phrase("none") + u" -";
        AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, none.c_str());
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        std::u16string text = EntryText(entries[i]);
        AppendMenuW(menu, MF_STRING | (entries[i].current ? MF_CHECKED : 0), kFirstChatCommand + i, text.c_str());
    }
    POINT at {};
    if (HWND bar = SHFindMenuBar(foreground)) {
        RECT rect {};
        GetWindowRect(bar, &rect);
        at = { rect.left, rect.top };
    }
    UINT choice = static_cast<UINT>(
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_BOTTOMALIGN | TPM_LEFTALIGN, at.x, at.y, foreground, nullptr));
    DestroyMenu(menu);
    if (choice == 0)
        return;
    // The chat switched to takes the screen: the others step back, still open.
    for (const auto& [key, window] : module->Chats()) {
        if (!window->IsTabbed() && IsWindowVisible(window->hwnd()))
            window->Hide();
    }
    if (host && IsWindowVisible(host->hwnd()))
        host->Hide();
    if (choice >= kFirstChatCommand && choice - kFirstChatCommand < entries.size()) {
        const SwitchEntry& entry = entries[choice - kFirstChatCommand];
        QV_CallFunction(entry.isGroup ? ChatModule::kGroupChatFunction : ChatModule::kContactChatFunction, entry.handle);
    } else if (choice == kCommandContactList) {
        HWND main = static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow));
        if (main && !IsWindowVisible(main) && GetActiveWindow() != main)
            ShowWindow(main, SW_SHOWNORMAL);
    }
}
