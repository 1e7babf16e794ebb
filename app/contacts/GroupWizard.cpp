#include "GroupWizard.h"

#include <api/Api.h>
#include <aygshell.h>
#include <commctrl.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <algorithm>
#include <cstdio>

GroupWizard::GroupWizard(const char* title, int32_t finishedStep)
    : WizardForm(u"", static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)))
    , m_finishedStep(finishedStep)
{
    SetWindowTextW(hwnd(), Phrase(title).c_str());
}

GroupWizard::~GroupWizard()
{
    m_request.Cancel();
    // The controls go before the page that holds their windows.
    m_controls.clear();
    RemovePage();
}

void GroupWizard::OnInit()
{
    InitDialogMenuBar();
}

void GroupWizard::Confirm()
{
    if (step == m_finishedStep)
        Finish();
    else if (step != kSentStep)
        Submit();
}

EditControl* GroupWizard::AddField(const char* caption, DWORD style, int limit, const std::u16string& text)
{
    HWND panel = page()->hwnd();
    auto label = std::make_unique<ScrollingLabel>(panel, Phrase(caption).c_str(), false);
    auto edit = std::make_unique<EditControl>(panel, style, nullptr, false);
    SendMessageW(edit->hwnd(), EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
    SetWindowTextW(edit->hwnd(), text.c_str());
    page()->AddRow(label->hwnd());
    page()->AddGap(2);
    page()->AddRow(edit->hwnd());
    EditControl* field = edit.get();
    m_controls.push_back(std::move(label));
    m_controls.push_back(std::move(edit));
    return field;
}

void GroupWizard::AddGap(int gaps)
{
    page()->AddGap(gaps);
}

HWND GroupWizard::PageWindow() const
{
    return page() ? page()->hwnd() : nullptr;
}

void GroupWizard::AddPageRow(std::unique_ptr<Window> control, int32_t rows, int32_t gapsAfter)
{
    page()->AddRow(control->hwnd(), rows);
    page()->AddGap(gapsAfter);
    m_controls.push_back(std::move(control));
}

void GroupWizard::Warn(const std::u16string& text, const char* caption, HWND field)
{
    MessageBoxW(hwnd(), text.c_str(), Phrase(caption).c_str(), MB_OK | MB_ICONEXCLAMATION);
    FocusWithTextChosen(field);
}

bool GroupWizard::CheckSignedIn()
{
    OwnedService primary(QV_GetPrimaryService());
    ServiceData data {};
    data.size = sizeof data;
    if (primary)
        QV_GetServiceData(primary.Get(), &data);
    if (data.state != kPresenceOffline)
        return true;
    Warn(Phrase("not connected to service"), "not connected");
    return false;
}

void GroupWizard::SendRequest(const char* pattern, const std::string& first, const std::string& second)
{
    OwnedService primary(QV_GetPrimaryService());
    SendRequest(primary.Get(), pattern, first, second);
}

void GroupWizard::SendRequest(ServiceHandle service, const char* pattern, const std::string& first,
                              const std::string& second)
{
    step = kSentStep;
    void* context = m_request.Issue();
    SetHeading(Phrase("please wait"));
    RemovePage();
    ShowBusy(true, nullptr);
    TextRequestRecord record {};
    record.size = 20;
    record.first = first.c_str();
    record.second = second.c_str();
    record.callback = &GroupWizard::OnAnswer;
    record.userData = context;
    // Without the plug-in nothing will answer: the wizard hears "not connected" at once.
    if (!QV_CallFunction(ServiceFunctionName(pattern, service).c_str(), &record)) {
        RequestResult none { kRequestNotConnected, nullptr };
        OnAnswer(context, &none);
    }
}

intptr_t GroupWizard::OnAnswer(void* context, RequestResult* result)
{
    GroupWizard* wizard = RequestToken<GroupWizard>::Find(context);
    if (!wizard || !result)
        return 0;
    wizard->m_request.Cancel();
    if (!IsWindow(wizard->hwnd()))
        return 0;
    if (wizard->busyIndicator())
        wizard->ShowBusy(false, nullptr);
    wizard->OnResult(result->code);
    return 0;
}

const char* GroupWizard::HeadingFor(int64_t code, std::span<const ResultHeading> headings)
{
    // Only a code whose high half is clear is one of the server's: codes compare whole.
    auto found = std::ranges::find(headings, code, &ResultHeading::code);
    return found == headings.end() ? nullptr : found->heading;
}

void GroupWizard::ShowFailure(const char* heading, int64_t code)
{
    if (heading) {
        SetHeading(Phrase(heading));
        return;
    }
    char text[96] {};
    std::snprintf(text, sizeof text, "%s %d", QV_GetPhrase("error"), static_cast<int>(static_cast<uint32_t>(code)));
    SetHeading(Utf8ToWide(text));
}

void GroupWizard::Finish()
{
    ShowStatusText(nullptr, false);
    PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

void GroupWizard::ShowDone(const char* heading, const char* status)
{
    step = m_finishedStep;
    const std::u16string finish = Phrase("finish");
    if (confirmControl && cancelControl) {
        SetWindowTextW(confirmControl->hwnd(), finish.c_str());
        ShowWindow(cancelControl->hwnd(), SW_HIDE);
    } else if (menuBar) {
        // The soft keys are the wizard's buttons here: nothing is left to cancel.
        TBBUTTONINFOW button {};
        button.cbSize = sizeof button;
        button.dwMask = TBIF_TEXT;
        button.pszText = const_cast<WCHAR*>(finish.c_str());
        SendMessageW(menuBar, TB_SETBUTTONINFOW, IDOK, reinterpret_cast<LPARAM>(&button));
        SendMessageW(menuBar, TB_HIDEBUTTON, IDCANCEL, MAKELONG(TRUE, 0));
    }
    SetHeading(Phrase(heading));
    ShowStatusText(Phrase(status).c_str(), true);
}
