#include "ChatWindow.h"

#include "ChatHost.h"
#include "ChatModeBar.h"
#include "ChatModule.h"
#include "ChatTextInput.h"
#include "ChatWindowClass.h"
#include "MessageItem.h"
#include "MessageView.h"
#include "PhotoButton.h"
#include "PushToTalkButton.h"

#include <toolkit/DialogMenuBar.h>
#include <toolkit/FocusKeys.h>
#include <toolkit/FontCache.h>
#include <toolkit/LayoutManager.h>
#include <toolkit/StaticLabel.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <common/TextConversion.h>
#include <common/TimeOfDay.h>
#include <language/MenuTranslation.h>
#include <language/Phrase.h>

#include <aygshell.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr UINT kSetAutoCapitalise = 0x402;
constexpr int kInputModeLetters = 3;

bool IsOnline(ServiceHandle service)
{
    ServiceData data = ServiceDataOf(service);
    return data.state != kPresenceOffline && data.state != kPresenceUnknown && data.state != kServiceStateDropped;
}

void MarkRead(MessageHandle message)
{
    MessageData read {};
    read.size = sizeof read;
    read.mask = kMessageMaskRead;
    read.read = 1;
    QV_SetMessageData(message, &read);
}

bool IsOlder(int32_t seconds, int32_t microseconds, int32_t thanSeconds, int32_t thanMicroseconds)
{
    return seconds < thanSeconds || (seconds == thanSeconds && microseconds < thanMicroseconds);
}

}

ChatWindow::ChatWindow(HandleBlock* handle, bool isGroup, HWND parent)
    : Form(GetChatWindowClassName(), u"", parent ? parent : static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)),
           parent ? WS_CHILD | WS_CLIPCHILDREN : kPopupStyle, kWidth, kHeight)
    , m_parent(parent)
    , m_isGroup(isGroup)
{
    if (isGroup)
        m_group = OwnedGroup::Share(handle);
    else
        m_contact = OwnedContact::Share(handle);
    SetWindowTextW(hwnd(), Phrase("chat").c_str());

    m_view = std::make_unique<MessageView>(hwnd(), this);
    m_modeBar = std::make_unique<ChatModeBar>(hwnd());
    m_input = std::make_unique<ChatTextInput>(hwnd());
    m_pushToTalk = std::make_unique<PushToTalkButton>(hwnd());
    m_photo = std::make_unique<PhotoButton>(hwnd());
    m_readOnlyLabel = std::make_unique<StaticLabel>(hwnd(), Phrase("read only group").c_str());
    SendMessageW(m_input->hwnd(), EM_SETINPUTMODE, 0, kInputModeLetters);
    SendMessageW(m_input->hwnd(), kSetAutoCapitalise, 1, 0);
    LayoutControls();

    if (isGroup) {
        GroupData group = GroupDataOf(Handle());
        m_service = group.service;
    } else {
        ContactData contact = ContactDataOf(Handle());
        m_service = contact.service;
    }
    if (m_service) {
        ServiceData service = ServiceDataOf(m_service);
        m_view->AddHistoryItem(m_service);
        if (service.type) {
            ServiceTypeData type = ServiceTypeDataOf(service.type);
            m_photo->SetPhotoWindowMode((type.capabilities & kCapabilityCaptions) ? 1 : 0);
        }
    } else {
        PostMessageW(hwnd(), WM_CLOSE, 0, 0); // a conversation without a service cannot be shown
    }
    SetWindowTextW(hwnd(), GetTitle().c_str());
    UpdateIcon();
    UpdateInputMode();

    m_newMessages.Reset(QV_EventSubscribe(&ChatWindow::OnNewMessage, kEventMessagesNew, this, 0));
    m_contactChanged.Reset(QV_EventSubscribe(&ChatWindow::OnContactChanged, kEventContactChanged, this, 0));
    if (m_service)
        m_serviceChanged.Reset(QV_ServiceSubscribe(&ChatWindow::OnServiceChanged, m_service, this));
    if (isGroup)
        m_groupChanged.Reset(QV_GroupSubscribe(&ChatWindow::OnGroupChanged, Handle(), this));
    layout->Layout(true);
    if (!m_parent)
        FocusInput();
}

ChatWindow::~ChatWindow()
{
    // Deaf before the inputs go: a recording still held is sent as they do, raising a new message.
    m_newMessages.Reset();
    m_contactChanged.Reset();
    m_serviceChanged.Reset();
    m_groupChanged.Reset();
    KillTimer(hwnd(), kHistoryTimer);
    // Before the view goes: nothing may reach it from here on.
    m_historyRequest.Cancel();
    layout->Remove(m_view->hwnd());
    layout->Remove(m_input->hwnd());
    layout->Remove(m_photo->hwnd());
    layout->Remove(m_pushToTalk->hwnd());
    layout->Remove(m_readOnlyLabel->hwnd());
    layout->Remove(m_modeBar->hwnd());
    m_input.reset();
    m_pushToTalk.reset(); // a recording still held is completed and sent
    m_photo.reset();
    m_readOnlyLabel.reset();
    m_modeBar.reset();
    m_view.reset();
    if (ChatModule* module = Components().chatModule)
        module->CloseChat(Handle());
}

HICON ChatWindow::GetIcon(int size) const
{
    int32_t wanted = size;
    return m_isGroup ? QV_GetGroupIcon(Handle(), &wanted) : QV_GetContactIcon(Handle(), &wanted);
}

void ChatWindow::UpdateIcon()
{
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, 0);
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, 0);
    HICON small = GetIcon(GetSystemMetrics(SM_CXSMICON));
    HICON large = GetIcon(GetSystemMetrics(SM_CXICON));
    m_smallIcon.Adopt(small);
    m_largeIcon.Adopt(large);
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.Get()));
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_largeIcon.Get()));
}

void ChatWindow::LayoutControls()
{
    const int32_t tabSize = QV_GetSettingLong(kSettingTabSize, 1);
    const int32_t inputHeight = GetLineHeight() * (tabSize == 1 || tabSize == 2 ? 3 : 2);
    // One place at the bottom: only the control of the current mode shows there.
    layout->AddBottomRow(m_readOnlyLabel->hwnd(), inputHeight, true);
    layout->AddBottomRow(m_photo->hwnd(), inputHeight, true);
    layout->AddBottomRow(m_pushToTalk->hwnd(), inputHeight, true);
    layout->AddBottomRow(m_input->hwnd(), inputHeight);
    ThemeManager* themes = GetThemeManager();
    layout->AddBottomRow(m_modeBar->hwnd(), themes && themes->CurrentTheme() ? themes->CurrentTheme()->TabHeight() : 0);
    layout->Fill(m_view->hwnd());
}

void ChatWindow::OnInit()
{
    // A tab of the chat host has the host's soft keys.
    if (m_parent)
        return;
    menuBar = InitChatMenuBar(hwnd());
    layout->Layout(true);
}

HWND InitChatMenuBar(HWND form, UINT menuBarResource)
{
    return InitModuleDialogMenuBar(form, GetModuleHandleW(nullptr), menuBarResource, true);
}

void BringBack(HWND window)
{
    if (!window)
        return;
    if (!IsWindowVisible(window))
        ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
}

HWND ChatWindow::TextInput() const
{
    return m_input->hwnd();
}

HWND ChatWindow::InputOfMode(int mode) const
{
    switch (mode) {
    case kModeText:
        return m_input->hwnd();
    case kModeVoice:
        return m_pushToTalk->hwnd();
    case kModePhoto:
        return m_photo->hwnd();
    default:
        return nullptr;
    }
}

HWND ChatWindow::FirstTabStop() const
{
    const std::vector<HWND>& stops = layout->TabOrder();
    return stops.empty() ? nullptr : stops.front();
}

std::u16string ChatWindow::GetTitle() const
{
    if (m_isGroup) {
        GroupData group = GroupDataOf(Handle());
        return Utf8ToWide(group.name ? group.name : "");
    }
    return ContactName(Handle());
}

void ChatWindow::FocusInput()
{
    m_modeBar->SelectTab(kModeText);
    UpdateInputMode();
    HWND target = IsWindowEnabled(m_input->hwnd()) ? m_input->hwnd() : m_view->hwnd();
    PostMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), 1);
}

bool ChatWindow::IsReadOnly()
{
    if (!m_isGroup) {
        SetWindowTextW(m_readOnlyLabel->hwnd(), Phrase("read only contact").c_str());
        ContactData contact = ContactDataOf(Handle());
        return (contact.blocked & 1) != 0;
    }
    SetWindowTextW(m_readOnlyLabel->hwnd(), Phrase("read only group").c_str());
    const OwnedContact me = OwnContactOf(m_service);
    if (!me)
        return false;
    int32_t value = 0;
    if (!QV_GetGroupMember(Handle(), me.Get(), &value))
        return true;
    // Values that take the word away.
    return value == kMemberBanned || value == kMemberSilenced || value == kMemberKicked;
}

void ChatWindow::UpdateInputMode()
{
    const auto selected = static_cast<int>(SendMessageW(m_modeBar->hwnd(), TCM_GETCURSEL, 0, 0));
    m_inputMode = IsReadOnly() ? kModeReadOnly : selected;
    auto show = [](HWND control, bool shown) {
        ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
        EnableWindow(control, shown);
    };
    show(m_readOnlyLabel->hwnd(), m_inputMode == kModeReadOnly);
    show(m_input->hwnd(), m_inputMode == kModeText);
    show(m_pushToTalk->hwnd(), m_inputMode == kModeVoice);
    show(m_photo->hwnd(), m_inputMode == kModePhoto);
}

void ChatWindow::SwitchWithArrow(UINT key)
{
    ChatHost* host = m_parent ? Components().chatHost : nullptr;
    if (host && GetFocus() == m_view->hwnd() && host->ChatCount() > 1) {
        host->SelectNextChat(key == VK_LEFT);
        return;
    }
    SetFocus(m_modeBar->hwnd());
    SendMessageW(m_modeBar->hwnd(), WM_KEYDOWN, key, 0);
}

void ChatWindow::LowerOldest(int32_t seconds, int32_t microseconds)
{
    if (IsOlder(seconds, microseconds, m_oldestSeconds, m_oldestMicroseconds)) {
        m_oldestSeconds = seconds;
        m_oldestMicroseconds = microseconds;
    }
}

void ChatWindow::LoadUnreadMessages()
{
    int32_t count = QV_GetUnreadMessageCount(Handle(), m_isGroup ? 1 : 0);
    if (count <= 0)
        return;
    std::vector<MessageHandle> messages(static_cast<size_t>(count));
    auto written = static_cast<uint32_t>(count);
    QV_GetUnreadMessageHandles(Handle(), m_isGroup ? 1 : 0, messages.data(), &written, 1);
    written = std::min<uint32_t>(written, static_cast<uint32_t>(messages.size()));
    if (written > 0) {
        MessageData first = MessageRecord(messages[0]);
        LowerOldest(first.timeSeconds, first.timeMicroseconds);
    }
    for (uint32_t i = 0; i < written; ++i) {
        OwnedMessage message(messages[i]);
        m_view->AddMessage(message.Get());
    }
}

void ChatWindow::HandOff(MessageHandle message)
{
    MessageData conversation {};
    conversation.size = sizeof conversation;
    conversation.mask = kMessageMaskTarget | kMessageMaskIsGroup;
    conversation.target = Handle();
    conversation.isGroup = m_isGroup ? 1 : 0;
    QV_SetMessageData(message, &conversation);
    m_view->AddMessage(message);
    m_view->JumpTo(false);
    int32_t delta = 0;
    QV_CallFunction(kFunctionRequestServerTimeDelta, &delta);
    TimeOfDay now {};
    CurrentTime(now);
    LowerOldest(now.seconds + delta, now.microseconds);
    QV_SendMessageEx(message);
}

LRESULT ChatWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kMessageHandOff && lParam)
        HandOff(reinterpret_cast<MessageHandle>(lParam));
    // The host switches tabs.
    if (message == WM_KEYDOWN && wParam == VK_TAB && m_parent && IsKeyHeld(VK_CONTROL)) {
        SendMessageW(m_parent, message, wParam, lParam);
        return 1;
    }
    return Form::WindowProc(window, message, wParam, lParam);
}

LRESULT ChatWindow::OnActivate(HWND window, UINT state, HWND other, BOOL minimised)
{
    if (state != WA_INACTIVE)
        LoadUnreadMessages();
    return Form::OnActivate(window, state, other, minimised);
}

LRESULT ChatWindow::OnCommand(HWND window, WORD id, HWND control, WORD code)
{
    switch (id) {
    case IDOK:
        // The done button: the chat stays open.
        BringBack(m_parent);
        Hide();
        return 0;
    case kCommandClose:
        ConfirmClose();
        return 0;
    case kCommandChats:
        ShowChatSwitchMenu();
        return 0;
    default:
        return Form::OnCommand(window, id, control, code);
    }
}

void ChatWindow::ConfirmClose()
{
    if (QV_GetSettingLong("Core/ConfirmMessageWndClose", 0) == 0) {
        PostMessageW(hwnd(), WM_CLOSE, 0, 0);
        return;
    }
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    AppendMenuW(menu, MF_STRING, IDOK, Phrase("ok").c_str());
    RECT bar {};
    // A tab of the host asks over the host's soft keys.
    HWND keys = menuBar ? menuBar : m_parent ? SHFindMenuBar(m_parent) : nullptr;
    if (keys)
        GetWindowRect(keys, &bar);
    else
        GetWindowRect(hwnd(), &bar);
    const UINT choice = static_cast<UINT>(TrackPopupMenuEx(
        menu, TPM_BOTTOMALIGN | TPM_RIGHTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, bar.right, bar.top, hwnd(), nullptr));
    DestroyMenu(menu);
    if (choice == IDOK)
        PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

LRESULT ChatWindow::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    if (!down)
        return Form::OnKey(window, key, down, keyDataLow, keyDataHigh);
    const bool viewFocused = GetFocus() == m_view->hwnd();
    switch (key) {
    case VK_ESCAPE:
        PostMessageW(hwnd(), WM_CLOSE, 0, 0);
        return 0;
    case VK_LEFT:
    case VK_RIGHT:
        SwitchWithArrow(key);
        return 0;
    case VK_UP:
        if (viewFocused && !(keyDataHigh & KF_REPEAT) && m_view->HasHistoryRow() && m_view->Selection() == 0)
            RequestHistory(1);
        return Form::OnKey(window, key, down, keyDataLow, keyDataHigh);
    case VK_DOWN:
    case 0x84:
        return Form::OnKey(window, key, down, keyDataLow, keyDataHigh);
    default:
        // The input of the chosen mode takes the key: a letter starts a text, Enter holds the
        // push-to-talk button or presses the photo button.
        if (HWND input = InputOfMode(m_inputMode); input && IsWindowEnabled(input)) {
            SetFocus(input);
            PostMessageW(input, WM_KEYDOWN, key, MAKELONG(static_cast<WORD>(keyDataLow), keyDataHigh));
        }
        return 0;
    }
}

LRESULT ChatWindow::OnNotify(HWND window, int controlId, NMHDR* header)
{
    if (header && header->hwndFrom == m_modeBar->hwnd()) {
        if (header->code == TCN_SELCHANGE) {
            UpdateInputMode();
            return 0;
        }
        if (header->code == TCN_KEYDOWN) {
            const auto* key = reinterpret_cast<const NMTCKEYDOWN*>(header);
            SendMessageW(hwnd(), WM_KEYDOWN, key->wVKey, MAKELONG(0, static_cast<WORD>(key->flags)));
            return 0;
        }
    }
    return Form::OnNotify(window, controlId, header);
}

int ChatWindow::RequestHistory(int32_t count)
{
    if (count <= 0 || QV_GetVariantLong(kVariantConnectionState) != ConnectionState::Online)
        return 0;
    for (int32_t i = 0; i < count; ++i)
        m_view->AddHistoryPlaceholder();
    if (m_historyPending == m_historyRequested)
        SetTimer(hwnd(), kHistoryTimer, kHistoryDelay, nullptr);
    m_historyPending += count;
    return 1;
}

LRESULT ChatWindow::OnTimer(HWND window, UINT_PTR id)
{
    if (id != kHistoryTimer)
        return Form::OnTimer(window, id);
    if (m_historyState == kHistoryIdle && m_historyPending != 0 && GetModuleHandleW(u"connection"))
        SendHistoryRequest();
    return 0;
}

void ChatWindow::SendHistoryRequest()
{
    const int32_t count = std::min(m_historyPending, kHistoryBatch);
    HistoryQuery query {};
    query.count = -count;
    query.target = Handle();
    query.isGroup = m_isGroup ? 1 : 0;
    query.seconds = m_oldestSeconds;
    query.microseconds = m_oldestMicroseconds;
    query.reserved = 1;
    query.callback = &ChatWindow::OnHistoryAnswer;
    query.userData = m_historyRequest.Issue();
    m_historyState = kHistorySent;
    // Counted before the call: the answer may come before the call returns.
    m_historyRequested = count;
    if (QV_CallFunction(kFunctionRequestMessageHistory, &query)) {
        KillTimer(hwnd(), kHistoryTimer);
    } else if (m_historyState == kHistorySent) {
        // Nobody took the request: the timer tries again.
        m_historyState = kHistoryIdle;
        m_historyRequested = 0;
        m_historyRequest.Cancel();
    }
}

intptr_t ChatWindow::OnHistoryAnswer(void* context, RequestResult* result)
{
    ChatWindow* chat = RequestToken<ChatWindow>::Find(context);
    if (chat && result)
        chat->OnHistoryReply(result->code);
    return 0;
}

void ChatWindow::OnHistoryReply(int64_t code)
{
    if (code == 0) {
        m_historyState = kHistoryArriving;
        return;
    }
    if (code == kRequestNotConnected)
        KillTimer(hwnd(), kHistoryTimer);
    m_historyState = kHistoryIdle;
    m_historyRequest.Cancel();
    if (m_historyRequested == 0)
        return;
    if (m_view->HasHistoryRow())
        m_view->RemoveFirstRow();
    for (; m_historyPending > 0; --m_historyPending)
        m_view->RemoveFirstRow();
    if (m_view->HasHistoryRow()) {
        if (code == kResultHistoryEnd)
            m_view->ForgetHistoryRow();
        else
            m_view->AddHistoryItem(nullptr);
    }
    m_view->Refresh();
    m_historyRequested = 0;
}

bool ChatWindow::IsOfThisConversation(const MessageData& record) const
{
    if (m_isGroup)
        return record.isGroup && record.target == Handle();
    // A line of the user's own names the other party as its target.
    return !record.isGroup && (record.sender == Handle() || record.target == Handle());
}

void ChatWindow::AddHistoryMessage(MessageHandle message)
{
    // More lines than were asked for have no place to go.
    if (m_historyPending <= 0)
        return;
    --m_historyPending;
    if (m_historyRequested > 0)
        --m_historyRequested;
    if (m_historyRequested == 0 && m_historyPending > 0)
        SetTimer(hwnd(), kHistoryTimer, kHistoryDelay, nullptr);
    const size_t index = (m_view->HasHistoryRow() ? 1 : 0) + static_cast<size_t>(m_historyPending);
    m_view->PlaceHistoryMessage(message, index);
}

intptr_t ChatWindow::OnNewMessage(void* context, void* parameter)
{
    auto* chat = static_cast<ChatWindow*>(context);
    auto message = static_cast<MessageHandle>(parameter);
    MessageData record = MessageRecord(message);
    if (record.origin == kOriginHistory) {
        if (chat->m_historyState != kHistoryArriving || !chat->IsOfThisConversation(record))
            return 0;
        chat->AddHistoryMessage(message);
    } else {
        // A group's line belongs to its group whoever sent it, a member the list does not know too.
        HandleBlock* conversation = record.isGroup ? record.target : record.sender;
        if (!conversation || conversation != chat->Handle() || (record.isGroup != 0) != chat->m_isGroup)
            return 0;
        // Not the active chat: the message stays unread until the chat becomes active.
        if (chat->m_parent) {
            ChatHost* host = Components().chatHost;
            if (!host || GetForegroundWindow() != host->hwnd() || !host->IsChatSelected(chat)) {
                if (host)
                    host->UpdateChat(chat); // the tab shows that messages wait
                return 0;
            }
        } else if (GetForegroundWindow() != chat->hwnd()) {
            return 0;
        }
        chat->m_view->AddMessage(message);
    }
    if (record.contentType && std::strcmp(record.contentType, "morvanta/x-admin") == 0)
        chat->UpdateInputMode();
    chat->LowerOldest(record.timeSeconds, record.timeMicroseconds);
    MarkRead(message);
    return 0;
}

intptr_t ChatWindow::OnContactChanged(void* context, void* parameter)
{
    auto* chat = static_cast<ChatWindow*>(context);
    if (parameter != chat->Handle())
        return 0;
    SetWindowTextW(chat->hwnd(), chat->GetTitle().c_str());
    ChatHost* host = chat->m_parent ? Components().chatHost : nullptr;
    if (host)
        host->UpdateChat(chat);
    else
        chat->UpdateIcon();
    chat->UpdateInputMode();
    InvalidateRect(chat->m_view->hwnd(), nullptr, FALSE);
    return 0;
}

void ChatWindow::ShowServiceState(bool online)
{
    m_view->AddStatusLine(Phrase(online ? "logged in" : "disconnected (response)"));
    m_online = online;
}

intptr_t ChatWindow::OnGroupChanged(void* context, void*)
{
    auto* chat = static_cast<ChatWindow*>(context);
        GroupData group = GroupDataOf(chat->Handle());
    if (group.state == kGroupStateLeft || !group.service)
        PostMessageW(chat->hwnd(), WM_CLOSE, 0, 0);
    return 0;
}

intptr_t ChatWindow::OnServiceChanged(void* context, void*)
{
    auto* chat = static_cast<ChatWindow*>(context);
    const bool online = IsOnline(chat->m_service);
    if (online != chat->m_online)
        chat->ShowServiceState(online);
    return 0;
}
