#include "toolkit/FileDialog.h"

#include "toolkit/FileBrowserList.h"
#include "toolkit/FileItem.h"

#include <common/LanguageManager.h>
#include <common/TextConversion.h>

#include <aygshell.h>

#include <string>

namespace {

constexpr WORD kOk = 1;
constexpr WORD kCancel = 2;

bool IsEditField(HWND window)
{
    WCHAR name[16] = {};
    GetClassNameW(window, name, 16);
    return std::u16string(name) == u"EDIT" || std::u16string(name) == u"CAPEDIT";
}

// The file record's filter: pairs of NUL-terminated description and pattern, ended by an empty text.
std::vector<std::u16string> FilterTexts(LPCWSTR filter)
{
    std::vector<std::u16string> texts;
    for (const WCHAR* text = filter; text && *text; text += texts.back().size() + 1)
        texts.emplace_back(text);
    return texts;
}

// Runs the thread's messages until the user accepts or the form goes. Both events are looked at
// after every message, whichever call handled it: the soft keys post their commands to the form,
// which IsDialogMessageW handles, and a quiet program would otherwise leave the dialog up.
// False when the program is quitting; WM_QUIT is posted again for the program's own loop.
bool RunDialogLoop(HANDLE accepted, HANDLE closed)
{
    const HANDLE events[] = { accepted, closed };
    MSG msg {};
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (got < 0)
            return false;
        HWND foreground = GetForegroundWindow();
        const bool ours = foreground && GetWindowThreadProcessId(foreground, nullptr) == GetCurrentThreadId();
        if (!ours || !IsDialogMessageW(foreground, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (WaitForMultipleObjects(2, events, FALSE, 0) != WAIT_TIMEOUT)
            return true;
    }
}

bool IsSet(HANDLE event)
{
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

// The caller's two events, made and closed around one dialog.
struct DialogEvents {
    HANDLE accepted { CreateEventW(nullptr, TRUE, FALSE, nullptr) };
    HANDLE closed { CreateEventW(nullptr, TRUE, FALSE, nullptr) };
    ~DialogEvents()
    {
        if (accepted)
            CloseHandle(accepted);
        if (closed)
            CloseHandle(closed);
    }
    bool Made() const { return accepted && closed; }
};

}

FileDialog::FileDialog(HWND owner, HANDLE accepted, HANDLE closed)
    : Form(Utf8ToWide(TranslatePhrase("load")).c_str(), owner)
    , m_acceptedEvent(accepted)
    , m_closedEvent(closed)
{
    m_browser = new FileBrowserList(hwnd());
    m_browser->SetUseWindowBackground(true);
    layout->Fill(m_browser->hwnd());
    layout->Layout(true);
    PostMessageW(hwnd(), WM_NEXTDLGCTL, 0, 0);
}

FileDialog::~FileDialog()
{
    SetEvent(m_closedEvent);
    delete m_browser;
}

void FileDialog::Show()
{
    m_browser->Reload();
    Form::Show();
}

void FileDialog::OnInit()
{
    InitDialogMenuBar();
}

void FileDialog::Accept()
{
    SetEvent(m_acceptedEvent);
}

LRESULT FileDialog::OnCommand(HWND window, WORD id, HWND control, WORD code)
{
    if (control && control == m_browser->hwnd()) {
        // A file row was opened.
        if (code == 0)
            Accept();
        return 0;
    }
    if (id == kOk && !control) {
        // "ok" on a folder enters it: a folder is never handed back as the chosen file.
        const auto& rows = m_browser->GetRows();
        const int selected = m_browser->Selection();
        if (selected >= 0 && static_cast<size_t>(selected) < rows.size()) {
            if (static_cast<FileItem&>(*rows[static_cast<size_t>(selected)]).IsFolder())
                m_browser->OpenSelected();
            else
                Accept();
        }
        return 0;
    }
    if (id == kCancel && !control) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    return Form::OnCommand(window, id, control, code);
}

LRESULT FileDialog::OnActivate(HWND window, UINT state, HWND other, BOOL minimised)
{
    // A dialog that goes to the background is cancelled.
    if (state == WA_INACTIVE)
        PostMessageW(window, WM_CLOSE, 0, 0);
    return Form::OnActivate(window, state, other, minimised);
}

LRESULT FileDialog::OnHotKey(HWND window, int id, UINT modifiers, UINT key)
{
    // Back erases in a text field and otherwise leaves the dialog, as it leaves any screen.
    if (key == VK_TBACK && !IsEditField(GetFocus())) {
        if (!(modifiers & MOD_KEYUP))
            PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    return Form::OnHotKey(window, id, modifiers, key);
}

bool ShowOpenFileDialog(OPENFILENAMEW* record)
{
    if (!record)
        return false;
    DialogEvents events;
    if (!events.Made())
        return false;
    auto* dialog = new FileDialog(record->hwndOwner, events.accepted, events.closed);
    HWND form = dialog->hwnd();
    // Only the first pair's patterns apply: "*.jpg;*.png" gives two filters.
    std::vector<std::u16string> filter = FilterTexts(record->lpstrFilter);
    if (filter.size() >= 2) {
        const std::u16string& patterns = filter[1];
        for (size_t start = 0; start <= patterns.size();) {
            size_t end = patterns.find(u';', start);
            if (end == std::u16string::npos)
                end = patterns.size();
            if (end > start)
                dialog->Browser()->AddFilter(patterns.substr(start, end - start));
            start = end + 1;
        }
    }
    dialog->Show();
    RunDialogLoop(events.accepted, events.closed);

    bool chosen = false;
    if (!IsSet(events.closed)) {
        if (IsSet(events.accepted) && record->lpstrFile) {
            size_t size = record->nMaxFile;
            chosen = dialog->Browser()->GetSelectedPath(record->lpstrFile, size);
        }
        SendMessageW(form, WM_CLOSE, 0, 0);
    }
    return chosen;
}
