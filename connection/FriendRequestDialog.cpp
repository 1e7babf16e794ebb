#include "FriendRequestDialog.h"

#include "FriendRequest.h"
#include "FriendRequestItem.h"
#include "ModuleInstance.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>
#include <toolkit/DialogMenuBar.h>

#include <aygshell.h>

#include <utility>

namespace {

// The plug-in's own menu bar: "ok" (string 113) sends IDOK, "cancel" (string 114) IDCANCEL.
constexpr UINT kMenuBarResource = 101;
constexpr int kShortTextLimit = 50;
constexpr int kMessageLimit = 128;
constexpr int kTypedNameLimit = 160;
// The server's answer to adding a contact that is on the list already.
constexpr int64_t kAlreadyOnList = 12;
constexpr DWORD kOneLineStyle = ES_AUTOHSCROLL | ES_READONLY;
constexpr DWORD kMessageStyle = ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_WANTRETURN;
constexpr int32_t kMessageRows = 3;

FriendRequestDialog* g_instance = nullptr;

uintptr_t NextSerial()
{
    static uintptr_t last = 0;
    return ++last;
}

// What the request's service is called: the program for the user's own service, else the network
// and the account on it.
WideString ServiceText(ServiceHandle service)
{
    ServiceData record = ServiceDataOf(service);
    if (!record.type)
        return Phrase("application name");
    ServiceTypeData type = ServiceTypeDataOf(record.type);
    std::string text = type.description ? type.description : "";
    text += " (";
    text += record.userName ? record.userName : "";
    text += ")";
    return Utf8StringToWide(text);
}

}

FriendRequestDialog* FriendRequestDialog::Instance()
{
    if (!g_instance)
        g_instance = new FriendRequestDialog();
    return g_instance;
}

void FriendRequestDialog::Open(FriendRequestItem& item)
{
    Close(true);
    FriendRequestDialog* dialog = Instance();
    dialog->m_requestItem = &item;
    dialog->ShowResponsePage(true);
    dialog->Show();
}

void FriendRequestDialog::Dismiss()
{
    Close(false);
}

void FriendRequestDialog::CloseForStop()
{
    Close(true);
}

void FriendRequestDialog::Close(bool evenWithOutcome)
{
    FriendRequestDialog* dialog = g_instance;
    if (!dialog)
        return;
    dialog->m_requestItem = nullptr;
    // Past its response page the request has been answered: the dialog stays to show how adding
    // the requester back ends, which it learns without the request.
    if (!evenWithOutcome && dialog->step != ResponsePage)
        return;
    g_instance = nullptr;
    if (dialog->m_handlerDepth > 0) {
        dialog->m_closeRequested = true;
        ShowWindow(dialog->hwnd(), SW_HIDE);
        return;
    }
    DestroyWindow(dialog->hwnd());
}

FriendRequestDialog::FriendRequestDialog()
    : WizardForm(u"", static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)))
    , m_serial(NextSerial())
{
    const WideString title = Phrase("friend request");
    SetWindowTextW(hwnd(), title.c_str());
    SetHeading(title);
}

FriendRequestDialog::~FriendRequestDialog()
{
    *m_alive = false;
    ShowResponsePage(false);
    if (g_instance == this)
        g_instance = nullptr;
}

void FriendRequestDialog::OnInit()
{
    menuBar = InitModuleDialogMenuBar(hwnd(), ConnectionModule(), kMenuBarResource, true);
}

LRESULT FriendRequestDialog::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const std::shared_ptr<bool> alive = m_alive;
    ++m_handlerDepth;
    const LRESULT result = WizardForm::WindowProc(window, message, wParam, lParam);
    if (!*alive)
        return result;
    if (--m_handlerDepth == 0 && m_closeRequested) {
        m_closeRequested = false;
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    return result;
}

void FriendRequestDialog::ShowResponsePage(bool show)
{
    if (!show) {
        if (m_panel)
            layout->Remove(m_panel->hwnd());
        m_headingLabel.reset();
        m_acceptChoice.reset();
        m_declineChoice.reset();
        m_addBackChoice.reset();
        m_serviceLabel.reset();
        m_serviceEdit.reset();
        m_userNameLabel.reset();
        m_userNameEdit.reset();
        m_messageLabel.reset();
        m_messageEdit.reset();
        m_panel.reset();
        return;
    }
    if (m_panel || !m_requestItem)
        return;
    FriendRequest& request = m_requestItem->Request();
    m_panel = std::make_unique<ScrollPanel>(hwnd(), nullptr);
    layout->Place(m_panel->hwnd(), contentSpec);
    layout->Layout(true);

    HWND panel = m_panel->hwnd();
    m_headingLabel = std::make_unique<ScrollingLabel>(panel, Phrase("choose response").c_str(), false);
    m_acceptChoice = std::make_unique<RadioButton>(panel, Phrase("accept").c_str(), nullptr);
    m_acceptChoice->SetChecked(true);
    m_declineChoice = std::make_unique<RadioButton>(panel, Phrase("decline").c_str(), m_acceptChoice.get());
    m_addBackChoice = std::make_unique<CheckBox>(panel, Phrase("also add to my contacts").c_str());
    m_addBackChoice->SetChecked(true);
    m_serviceLabel = std::make_unique<ScrollingLabel>(panel, Phrase("contact service").c_str(), false);
    m_serviceEdit = std::make_unique<EditControl>(panel, kOneLineStyle, nullptr, false);
    SendMessageW(m_serviceEdit->hwnd(), EM_LIMITTEXT, kShortTextLimit, 0);
    m_userNameLabel = std::make_unique<ScrollingLabel>(panel, Phrase("contact username").c_str(), false);
    m_userNameEdit = std::make_unique<EditControl>(panel, kOneLineStyle, nullptr, false);
    SendMessageW(m_userNameEdit->hwnd(), EM_LIMITTEXT, kShortTextLimit, 0);
    m_messageLabel = std::make_unique<ScrollingLabel>(panel, Phrase("message").c_str(), false);
    m_messageEdit = std::make_unique<EditControl>(panel, kMessageStyle, nullptr, false);
    SendMessageW(m_messageEdit->hwnd(), EM_LIMITTEXT, kMessageLimit, 0);

    SetWindowTextW(m_serviceEdit->hwnd(), ServiceText(request.Service()).c_str());
    ContactData contact = ContactDataOf(request.Contact());
    SetWindowTextW(m_userNameEdit->hwnd(), Utf8ToWide(contact.userName ? contact.userName : "").c_str());
    SetWindowTextW(m_messageEdit->hwnd(), Utf8StringToWide(request.Message()).c_str());

    m_panel->AddRow(m_serviceLabel->hwnd());
    m_panel->AddGap(1);
    m_panel->AddRow(m_serviceEdit->hwnd());
    m_panel->AddGap(3);
    m_panel->AddRow(m_userNameLabel->hwnd());
    m_panel->AddGap(1);
    m_panel->AddRow(m_userNameEdit->hwnd());
    m_panel->AddGap(3);
    m_panel->AddRow(m_messageLabel->hwnd());
    m_panel->AddGap(1);
    m_panel->AddRow(m_messageEdit->hwnd(), kMessageRows);
    m_panel->AddGap(3);
    m_panel->AddRow(m_headingLabel->hwnd());
    m_panel->AddGap(1);
    m_panel->AddRow(m_acceptChoice->hwnd());
    m_panel->AddRow(m_declineChoice->hwnd());
    m_panel->AddGap(1);
    m_panel->AddRow(m_addBackChoice->hwnd());
    m_panel->EnableSip();
    m_panel->Show();
    PostMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_serviceEdit->hwnd()), 1);
}

LRESULT FriendRequestDialog::OnCommand(HWND window, WORD id, HWND control, WORD code)
{
    if (code == BN_CLICKED && control && m_addBackChoice) {
        if (m_acceptChoice && control == m_acceptChoice->hwnd()) {
            m_addBackChoice->SetEnabled(true);
            m_addBackChoice->SetChecked(true);
        } else if (m_declineChoice && control == m_declineChoice->hwnd()) {
            m_addBackChoice->SetEnabled(false);
            m_addBackChoice->SetChecked(false);
        }
    }
    return WizardForm::OnCommand(window, id, control, code);
}

void FriendRequestDialog::Accept()
{
    // Answered once: after a failed add-back the user may confirm again without it.
    if (m_requestItem && m_requestItem->Request().CurrentState() != FriendRequest::Accepting)
        m_requestItem->Request().Answer(true);
}

void FriendRequestDialog::Decline()
{
    if (m_requestItem)
        m_requestItem->Request().Answer(false);
}

void FriendRequestDialog::ShowFinishButton()
{
    if (!confirmControl || !cancelControl)
        return;
    SetWindowTextW(confirmControl->hwnd(), Phrase("finish").c_str());
    ShowWindow(cancelControl->hwnd(), SW_HIDE);
}

void FriendRequestDialog::ShowOutcome(const char* heading, const std::u16string& status)
{
    step = Done;
    SetHeading(Phrase(heading));
    // Replaces a text shown before: a call while one is shown only removes it.
    if (statusLabel())
        ShowStatusText(nullptr, false);
    ShowStatusText(status.c_str(), true);
}

void FriendRequestDialog::Warn(const char* caption, const char* text)
{
    const WideString title = Phrase(caption);
    const WideString body = Phrase(text);
    MessageBoxW(hwnd(), body.c_str(), title.c_str(), MB_ICONEXCLAMATION);
}

void FriendRequestDialog::Confirm()
{
    switch (step) {
    case ResponsePage:
        if (!m_acceptChoice) {
            Warn("error", "failed");
            return;
        }
        if (!m_acceptChoice->IsChecked()) {
            Decline();
            ShowResponsePage(false);
            ShowFinishButton();
            ShowOutcome("declining contact", Phrase("declining contact"));
            return;
        }
        Accept();
        // Answering may have ended the session and the request with it: the dialog is closing.
        if (!m_requestItem)
            return;
        if (!m_requestItem->Request().RequesterListed() && m_addBackChoice && m_addBackChoice->IsChecked()) {
            AddBack();
            return;
        }
        ShowOutcome("accepting contact", Phrase("accepting contact"));
        return;
    case AddingContact:
        return;
    case Done:
    default:
        if (statusLabel())
            ShowStatusText(nullptr, false);
        PostMessageW(hwnd(), WM_CLOSE, 0, 0);
        return;
    }
}

void FriendRequestDialog::AddBack()
{
    ServiceHandle service = m_requestItem->Request().Service();
    const std::string function = ServiceFunctionName(kServiceAddContact, service);
    if (!QV_GetFunctionProcAddress(function.c_str(), nullptr, nullptr)) {
        Warn("unsupported", "unsupported by service");
        return;
    }
    ServiceData record = ServiceDataOf(service);
    if (record.state == 0) {
        Warn("not connected", "not connected to service");
        return;
    }
    WCHAR typed[kTypedNameLimit + 1] = {};
    if (m_userNameEdit)
        GetWindowTextW(m_userNameEdit->hwnd(), typed, kTypedNameLimit + 1);
    m_typedUserName = typed;
    const std::string userName = WideToUtf8(m_typedUserName);
    const std::string message = QV_GetPhrase("default counteradd message");
    // Waiting before asking: a request that cannot be sent answers before the call returns.
    ShowResponsePage(false);
    SetHeading(Phrase("please wait"));
    ShowBusy(true, nullptr);
    step = AddingContact;
    TextRequestRecord add { sizeof(TextRequestRecord), userName.c_str(), message.c_str(),
                            &FriendRequestDialog::OnAddContactResult, reinterpret_cast<void*>(m_serial) };
    QV_CallFunction(function.c_str(), &add);
}

intptr_t FriendRequestDialog::OnAddContactResult(void* context, RequestResult* result)
{
    FriendRequestDialog* dialog = g_instance;
    if (!result || !dialog || reinterpret_cast<uintptr_t>(context) != dialog->m_serial || !IsWindow(dialog->hwnd()))
        return 0;
    dialog->HandleAddContactResult(result->code);
    return 0;
}

void FriendRequestDialog::HandleAddContactResult(int64_t code)
{
    if (busyIndicator())
        ShowBusy(false, nullptr);
    // Accepting made the requester a contact already on the server's side: the user has what
    // was asked for.
    if (code == 0 || code == kAlreadyOnList) {
        ShowFinishButton();
        ShowOutcome("contact added", Phrase("contact added (footer)"));
        return;
    }
    std::u16string status;
    switch (code) {
    case 2:
        status = Phrase("contact not found");
        break;
    case kRequestNotConnected:
        status = Phrase("disconnected (response)");
        break;
    default: {
        WCHAR text[160] = {};
        wsprintfW(text, u"%s %d", Phrase("error").c_str(), static_cast<int>(code));
        status = text;
        break;
    }
    }
    ShowOutcome("error", status);
}
