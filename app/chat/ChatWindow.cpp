#include "ChatWindow.h"

#include "ChatModule.h"
#include "MessageRow.h"

#include <toolkit/EditControl.h>
#include <toolkit/LayoutManager.h>
#include <toolkit/ListControl.h>
#include <toolkit/TextItem.h>

#include <api/Api.h>
#include <common/MenuTranslation.h>
#include <common/TextConversion.h>
#include <common/TimeOfDay.h>

#include <aygshell.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr UINT kChatMenuBarResource = 113;
constexpr int32_t kServiceStateOffline = 0;
constexpr int32_t kServiceStateConnecting = 100;
constexpr int32_t kServiceStateSigningIn = 101;

// The procedure the toolkit's edit had before the chat window's own Enter handling went on top.
WNDPROC g_inputBaseProc = nullptr;

bool IsOnline(ServiceHandle service)
{
    ServiceData data {};
    data.size = sizeof data;
    QV_GetServiceData(service, &data);
    return data.state != kServiceStateOffline && data.state != kServiceStateConnecting
        && data.state != kServiceStateSigningIn;
}

}

ChatWindow::ChatWindow(HandleBlock* handle, bool isGroup)
    : Form(u"", static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)))
    , m_isGroup(isGroup)
{
    m_handle = isGroup ? QV_DuplicateGroupHandle(handle) : QV_DuplicateContactHandle(handle);
    SetWindowTextW(hwnd(), Utf8ToWide(QV_GetPhrase("chat")).c_str());

    m_view = new ListControl(hwnd());
    m_input = new EditControl(hwnd(), ES_AUTOHSCROLL, nullptr, false);
    g_inputBaseProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_input->hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChatWindow::InputProc)));
    layout->AddBottomRow(m_input->hwnd(), rowHeight);
    layout->Fill(m_view->hwnd());

    if (isGroup) {
        GroupData group {};
        group.size = sizeof group;
        QV_GetGroupData(m_handle, &group);
        m_service = group.service;
    } else {
        ContactData contact {};
        contact.size = sizeof contact;
        QV_GetContactData(m_handle, &contact);
        m_service = contact.service;
    }
    SetWindowTextW(hwnd(), GetTitle().c_str());

    m_newMessages = QV_EventSubscribe(&ChatWindow::OnNewMessage, kEventMessagesNew, this, 0);
    m_contactChanged = QV_EventSubscribe(&ChatWindow::OnContactChanged, kEventContactChanged, this, 0);
    if (m_service)
        m_serviceChanged = QV_ServiceSubscribe(&ChatWindow::OnServiceChanged, m_service, this);
    else
        PostMessageW(hwnd(), WM_CLOSE, 0, 0); // a conversation without a service cannot be shown
    layout->Layout(true);
    FocusInput();
}

ChatWindow::~ChatWindow()
{
    QV_EventUnsubscribe(m_newMessages);
    QV_EventUnsubscribe(m_contactChanged);
    QV_ServiceUnsubscribe(m_serviceChanged);
    layout->Remove(m_view->hwnd());
    layout->Remove(m_input->hwnd());
    delete m_input;
    delete m_view;
    if (ChatModule* module = Components().chatModule)
        module->CloseChat(m_handle);
    if (m_isGroup)
        QV_ReleaseGroup(m_handle);
    else
        QV_ReleaseContact(m_handle);
}

void ChatWindow::OnInit()
{
    SHINITDLGINFO init {};
    init.dwMask = SHIDIM_FLAGS;
    init.hDlg = hwnd();
    init.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLG | SHIDIF_SIPDOWN;
    WCHAR platform[32] {};
    SystemParametersInfoW(SPI_GETPLATFORMTYPE, 32, platform, 0);
    if (std::u16string_view(platform) == u"SmartPhone")
        init.dwFlags |= SHIDIF_SIZEDLGFULLSCREEN;
    SHInitDialog(&init);

    SHMENUBARINFO bar {};
    bar.cbSize = sizeof bar;
    bar.hwndParent = hwnd();
    bar.nToolBarId = kChatMenuBarResource;
    bar.hInstRes = GetModuleHandleW(nullptr);
    SHCreateMenuBar(&bar);
    menuBar = SHFindMenuBar(hwnd());
    if (menuBar) {
        TranslateMenuBar(menuBar);
        EndAboveMenuBar(hwnd(), menuBar);
        SendMessageW(menuBar, SHCMBM_OVERRIDEKEY, VK_TBACK,
                     MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    }
    layout->Layout(true);
}

std::u16string ChatWindow::GetTitle() const
{
    if (m_isGroup) {
        GroupData group {};
        group.size = sizeof group;
        QV_GetGroupData(m_handle, &group);
        return Utf8ToWide(group.name ? group.name : "");
    }
    return ContactName(m_handle);
}

void ChatWindow::FocusInput()
{
    HWND target = IsWindowEnabled(m_input->hwnd()) ? m_input->hwnd() : m_view->hwnd();
    PostMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), 1);
}

void ChatWindow::AddMessage(MessageHandle message)
{
    SharedHandle<ListItem> row;
    SharedHandle<ListItem>::Create(row, new MessageRow(message, m_view->hwnd()));
    m_view->GetRows().push_back(std::move(row));
    m_view->Refresh();
    m_view->EnsureVisible(static_cast<int>(m_view->GetRows().size()) - 1);
    InvalidateRect(m_view->hwnd(), nullptr, FALSE);
}

void ChatWindow::AddStatusLine(const char* phraseKey)
{
    std::u16string text = Utf8ToWide(QV_GetPhrase(phraseKey));
    SharedHandle<ListItem> row;
    SharedHandle<ListItem>::Create(row, new TextItem(nullptr, text.c_str(), u""));
    m_view->GetRows().push_back(std::move(row));
    m_view->Refresh();
    m_view->EnsureVisible(static_cast<int>(m_view->GetRows().size()) - 1);
}

void ChatWindow::LoadUnreadMessages()
{
    int32_t count = QV_GetUnreadMessageCount(m_handle, m_isGroup ? 1 : 0);
    if (count <= 0)
        return;
    std::vector<MessageHandle> messages(static_cast<size_t>(count));
    auto written = static_cast<uint32_t>(count);
    QV_GetUnreadMessageHandles(m_handle, m_isGroup ? 1 : 0, messages.data(), &written, 1);
    for (uint32_t i = 0; i < written && i < messages.size(); ++i) {
        AddMessage(messages[i]);
        QV_ReleaseMessage(messages[i]);
    }
}

void ChatWindow::SendTypedText()
{
    int length = GetWindowTextLengthW(m_input->hwnd());
    if (length <= 0)
        return;
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(m_input->hwnd(), text.data(), length + 1)));
    std::string body = WideToUtf8(text);
    MessageData record {};
    record.size = sizeof record;
    record.mask = kMessageMaskContentType | kMessageMaskBody | kMessageMaskComplete | kMessageMaskId;
    record.id = static_cast<int64_t>(static_cast<uint32_t>(QV_GetLUID()));
    record.contentType = "text/plain";
    record.body = body.data();
    record.bodyLength = static_cast<int32_t>(body.size());
    record.complete = 1;
    OwnedMessage message(QV_CreateMessage(&record));
    if (!message)
        return;
    SendMessageW(hwnd(), kMessageHandOff, reinterpret_cast<WPARAM>(m_input->hwnd()),
                 reinterpret_cast<LPARAM>(message.Get()));
    SetWindowTextW(m_input->hwnd(), u"");
}

LRESULT ChatWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kMessageHandOff && lParam) {
        auto handle = reinterpret_cast<MessageHandle>(lParam);
        MessageData conversation {};
        conversation.size = sizeof conversation;
        conversation.mask = kMessageMaskTarget | kMessageMaskIsGroup;
        conversation.target = m_handle;
        conversation.isGroup = m_isGroup ? 1 : 0;
        QV_SetMessageData(handle, &conversation);
        AddMessage(handle);
        QV_SendMessageEx(handle);
    }
    return Form::WindowProc(window, message, wParam, lParam);
}

LRESULT CALLBACK ChatWindow::InputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Enter sends what was typed; Shift+Enter and the rest stay the editor's.
    if (message == WM_KEYDOWN && wParam == VK_RETURN && !(GetKeyState(VK_SHIFT) & 0x8000)) {
        SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(IDOK, 0), reinterpret_cast<LPARAM>(window));
        return 0;
    }
    return CallWindowProcW(g_inputBaseProc, window, message, wParam, lParam);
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
        if (control == m_input->hwnd() || GetFocus() == m_input->hwnd())
            SendTypedText();
        else
            Hide(); // the done button: the chat stays open
        return 0;
    case kCommandClose:
        PostMessageW(hwnd(), WM_CLOSE, 0, 0);
        return 0;
    case kCommandChats:
        ShowChatSwitchMenu();
        return 0;
    default:
        return Form::OnCommand(window, id, control, code);
    }
}

LRESULT ChatWindow::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    if (down && key == VK_ESCAPE) {
        PostMessageW(hwnd(), WM_CLOSE, 0, 0);
        return 0;
    }
    return Form::OnKey(window, key, down, keyDataLow, keyDataHigh);
}

intptr_t ChatWindow::OnNewMessage(void* context, void* parameter)
{
    auto* chat = static_cast<ChatWindow*>(context);
    auto message = static_cast<MessageHandle>(parameter);
    MessageData record = MessageRecord(message);
    if (record.origin == 3)
        return 0; // older messages come with the history the window asks for
    HandleBlock* conversation = record.isGroup ? record.target : record.sender;
    if (conversation != chat->m_handle || !record.sender)
        return 0;
    // Not the active chat: the message stays unread until the chat becomes active.
    if (GetForegroundWindow() != chat->hwnd())
        return 0;
    chat->AddMessage(message);
    MessageData read {};
    read.size = sizeof read;
    read.mask = kMessageMaskRead;
    read.read = 1;
    QV_SetMessageData(message, &read);
    return 0;
}

intptr_t ChatWindow::OnContactChanged(void* context, void* parameter)
{
    auto* chat = static_cast<ChatWindow*>(context);
    if (parameter != chat->m_handle)
        return 0;
    SetWindowTextW(chat->hwnd(), chat->GetTitle().c_str());
    InvalidateRect(chat->m_view->hwnd(), nullptr, FALSE);
    return 0;
}

intptr_t ChatWindow::OnServiceChanged(void* context, void*)
{
    auto* chat = static_cast<ChatWindow*>(context);
    bool online = IsOnline(chat->m_service);
    if (online != chat->m_online) {
        chat->AddStatusLine(online ? "logged in" : "disconnected (response)");
        chat->m_online = online;
    }
    return 0;
}
