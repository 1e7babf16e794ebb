// The one place that knows which conversations are open: a chat window per contact or group,
// opened from anywhere through "Messaging/Chat/Contact" and "Messaging/Chat/Group", and the
// menu that switches between the open and the unread conversations.
#pragma once

#include "shell/ComponentTable.h"

#include <api/HomeWindow.h>
#include <api/OwnedSubscription.h>
#include <api/Types.h>

#include <cstdint>
#include <map>

class ChatWindow;

class ChatModule : public SingleInstance<ChatModule> {
public:
    // Open a conversation from any module: a ContactHandle or a GroupHandle, the caller's to keep.
    static constexpr const char* kContactChatFunction = kFunctionChatContact;
    static constexpr const char* kGroupChatFunction = kFunctionChatGroup;
    // Integer, default 0: 1 shows the chats as tabs of one window, read at every decision.
    static constexpr const char* kTabbedChatSetting = "Display/TabbedChat";

    ChatModule();
    ~ChatModule();

    ChatWindow* FindChat(HandleBlock* handle) const;
    ChatWindow* OpenChat(HandleBlock* handle, bool isGroup);
    // Called by a chat window as it goes; an unknown handle changes nothing.
    void CloseChat(HandleBlock* handle);
    // Finds or opens the conversation's chat and brings it to the front.
    void OpenContactChat(ContactHandle contact);
    void OpenGroupChat(GroupHandle group);
    // Closes every open chat, each window taking its own entry out.
    void CloseAll();
    // The display settings' switch: the open chats close, later ones open the chosen way.
    void SetTabbedChat(bool on);
    static bool IsTabbed();

    const std::map<uintptr_t, ChatWindow*>& Chats() const { return m_chats; }

private:
    void OpenAndShow(HandleBlock* handle, bool isGroup);
    static intptr_t OnContactFunction(void* context, void* parameter);
    static intptr_t OnGroupFunction(void* context, void* parameter);
    static intptr_t OnUserChanged(void* context, void* parameter);

    std::map<uintptr_t, ChatWindow*> m_chats;
    OwnedSubscription m_userChanged;
};

// The slot's chat module, made on first call; null when it cannot be made.
ChatModule* GetChatModule();

// The "chats" soft key: the unread and the open conversations, and the contact list.
void ShowChatSwitchMenu();
