#include "toolkit/FileDialog.h"

#include "toolkit/ComboBox.h"
#include "toolkit/EditControl.h"
#include "toolkit/FileBrowserList.h"
#include "toolkit/FileItem.h"
#include "toolkit/ScrollPanel.h"

#include <common/TextConversion.h>
#include <language/LanguageManager.h>

#include <aygshell.h>

#include <cstdio>
#include <string>

namespace {

constexpr WORD kOk = 1;
constexpr WORD kCancel = 2;
constexpr int kNameLimit = 32;
constexpr size_t kNameChars = 260;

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

FileDialog::FileDialog(HWND owner, HANDLE accepted, HANDLE closed, bool saveMode)
    : Form(Utf8ToWide(TranslatePhrase(saveMode ? "save as" : "load")).c_str(), owner)
    , m_acceptedEvent(accepted)
    , m_closedEvent(closed)
    , m_saveMode(saveMode)
{
    if (saveMode)
        BuildSave();
    else
        BuildOpen();
    m_browser->SetUseWindowBackground(true);
}

void FileDialog::BuildOpen()
{
    m_browser = new FileBrowserList(hwnd());
    layout->Fill(m_browser->hwnd());
    layout->Layout(true);
    PostMessageW(hwnd(), WM_NEXTDLGCTL, 0, 0);
}

void FileDialog::BuildSave()
{
    m_panel = new ScrollPanel(hwnd(), nullptr);
    layout->Fill(m_panel->hwnd());
    m_browser = new FileBrowserList(m_panel->hwnd());
    m_filterBox = new ComboBox(m_panel->hwnd());
    m_nameField = new EditControl(m_panel->hwnd(), ES_AUTOHSCROLL, "", false);
    SendMessageW(m_nameField->hwnd(), EM_LIMITTEXT, kNameLimit, 0);

    m_panel->AddRow(m_nameField->hwnd());
    LayoutSpec filter = m_panel->RowCursor();
    filter.top += 2 * m_panel->RowGap();
    filter.bottom = filter.top + m_panel->RowHeight();
    m_panel->Layout().Place(m_filterBox->hwnd(), filter);
    LayoutSpec list {};
    list.top = filter.bottom;
    list.right = 100;
    list.rightPercent = true;
    list.bottom = 100;
    list.bottomPercent = true;
    m_panel->Layout().Place(m_browser->hwnd(), list);

    m_panel->EnableSip();
    m_panel->Show();
    layout->Layout(true);
    PostMessageW(hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_nameField->hwnd()), 1);
}

FileDialog::~FileDialog()
{
    SetEvent(m_closedEvent);
    delete m_filterBox;
    delete m_nameField;
    delete m_browser;
    delete m_panel;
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

void FileDialog::AddFilter(const std::u16string& description, const std::u16string& pattern)
{
    if (!m_filterBox)
        return;
    SendMessageW(m_filterBox->hwnd(), CB_INSERTSTRING, m_descriptions.size(),
                 reinterpret_cast<LPARAM>(description.c_str()));
    m_descriptions.push_back(description);
    m_patterns.push_back(pattern);
    if (m_descriptions.size() == 1) {
        SendMessageW(m_filterBox->hwnd(), CB_SETCURSEL, 0, 0);
        ApplyFilter(0);
    }
}

void FileDialog::ApplyFilter(int index)
{
    m_browser->ClearFilters();
    if (index >= 0 && static_cast<size_t>(index) < m_patterns.size())
        m_browser->AddFilter(m_patterns[static_cast<size_t>(index)]);
    m_browser->Reload();
}

std::u16string FileDialog::Name(size_t limit) const
{
    return WindowText(m_nameField, limit);
}

void FileDialog::SetName(const std::u16string& name)
{
    if (m_nameField)
        SetWindowTextW(m_nameField->hwnd(), name.c_str());
}

int FileDialog::FilterSelection() const
{
    return m_filterBox ? m_filterBox->GetSelection() : -1;
}

int FileDialog::Ask(const char* text, const char* caption, UINT type)
{
    m_asking = true;
    const HWND window = hwnd();
    const int answer = MessageBoxW(window, Utf8ToWide(TranslatePhrase(text)).c_str(),
                                   Utf8ToWide(TranslatePhrase(caption)).c_str(), type);
    // The form may have been destroyed behind its box (the program quit): then it is gone.
    if (!IsWindow(window))
        return 0;
    m_asking = false;
    return answer;
}

void FileDialog::AcceptSave()
{
    const std::u16string name = Name(kNameChars);
    if (name.empty())
        return;
    const std::u16string path = m_browser->Folder() + u"\\" + name;
    // A path the caller cannot take is not chosen, and nothing is written for it.
    if (m_pathLimit && path.size() >= m_pathLimit) {
        PostMessageW(hwnd(), WM_CLOSE, 0, 0);
        return;
    }
    const std::string file = WideToUtf8(path);
    if (FILE* existing = std::fopen(file.c_str(), "rb")) {
        std::fclose(existing);
        if (Ask("replace existing file?", "confirm action", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    // Creates the file, or empties the one the user agreed to replace: the folder takes it.
    FILE* created = std::fopen(file.c_str(), "wb");
    if (!created) {
        Ask("cannot save file here", "error", MB_ICONEXCLAMATION);
        return;
    }
    std::fclose(created);
    SetEvent(m_acceptedEvent);
}

LRESULT FileDialog::OnCommand(HWND window, WORD id, HWND control, WORD code)
{
    if (m_filterBox && control == m_filterBox->hwnd()) {
        if (code == CBN_SELCHANGE) {
            ApplyFilter(FilterSelection());
            // The extension belonged to the last filter.
            std::u16string name = Name(kNameChars);
            const size_t dot = name.find(u'.');
            if (dot != std::u16string::npos)
                SetName(name.substr(0, dot));
        }
        return 0;
    }
    if (control && control == m_browser->hwnd()) {
        // A file row was opened.
        if (code == 0) {
            if (!m_saveMode) {
                SetEvent(m_acceptedEvent);
            } else {
                const auto& rows = m_browser->GetRows();
                const int selected = m_browser->Selection();
                if (selected >= 0 && static_cast<size_t>(selected) < rows.size()) {
                    const std::u16string& name = static_cast<FileItem&>(*rows[static_cast<size_t>(selected)]).Name();
                    if (name.size() < kNameChars)
                        SetName(name);
                }
            }
        }
        return 0;
    }
    if (id == kOk && !control) {
        // A folder row is chosen as any row is: the caller gets the folder's path.
        if (m_saveMode)
            AcceptSave();
        else
            SetEvent(m_acceptedEvent);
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
    // A dialog that goes to the background is cancelled; its own questions are the exception.
    if (state == WA_INACTIVE && !m_asking)
        PostMessageW(window, WM_CLOSE, 0, 0);
    return Form::OnActivate(window, state, other, minimised);
}

bool ShowOpenFileDialog(OPENFILENAMEW* record)
{
    if (!record)
        return false;
    DialogEvents events;
    if (!events.Made())
        return false;
    auto* dialog = new FileDialog(record->hwndOwner, events.accepted, events.closed, false);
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

bool ShowSaveFileDialog(OPENFILENAMEW* record)
{
    if (!record)
        return false;
    DialogEvents events;
    if (!events.Made())
        return false;
    auto* dialog = new FileDialog(record->hwndOwner, events.accepted, events.closed, true);
    HWND form = dialog->hwnd();
    dialog->SetPathLimit(record->nMaxFile);
    // Pairs of description and pattern; a last description without its pattern is left out.
    std::vector<std::u16string> filter = FilterTexts(record->lpstrFilter);
    for (size_t i = 0; i + 1 < filter.size(); i += 2)
        dialog->AddFilter(filter[i], filter[i + 1]);
    if (record->lpstrFile)
        dialog->SetName(record->lpstrFile);
    dialog->Show();
    RunDialogLoop(events.accepted, events.closed);

    bool chosen = false;
    if (!IsSet(events.closed)) {
        if (IsSet(events.accepted) && record->lpstrFile) {
            const std::u16string path = dialog->Browser()->Folder() + u"\\" + dialog->Name(record->nMaxFile);
            if (path.size() < record->nMaxFile) {
                std::copy(path.c_str(), path.c_str() + path.size() + 1, record->lpstrFile);
                record->nFilterIndex = static_cast<DWORD>(dialog->FilterSelection() + 1);
                chosen = true;
            }
        }
        SendMessageW(form, WM_CLOSE, 0, 0);
    }
    return chosen;
}
