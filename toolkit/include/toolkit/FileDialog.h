// The program's own open dialog over the platform's file record: a form with the file browser
// list that runs its own message loop until the user accepts a file or the form goes away.
#pragma once

#include "toolkit/Form.h"

#include <commdlg.h>

class FileBrowserList;

class FileDialog : public Form {
public:
    // The events belong to the caller: the form sets `accepted` when the user accepts a file and
    // `closed` when it is destroyed.
    FileDialog(HWND owner, HANDLE accepted, HANDLE closed);
    ~FileDialog() override;

    // Lists the first folder, then shows the form.
    void Show() override;
    void OnInit() override;

    FileBrowserList* Browser() const { return m_browser; }

protected:
    LRESULT OnActivate(HWND window, UINT state, HWND other, BOOL minimised) override;
    LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    LRESULT OnHotKey(HWND window, int id, UINT modifiers, UINT key) override;

private:
    void Accept();

    FileBrowserList* m_browser { nullptr };
    HANDLE m_acceptedEvent { nullptr };
    HANDLE m_closedEvent { nullptr };
};

// Shows the dialog over the record and writes the chosen path into lpstrFile. True only when the
// user accepted a file and its whole path, with its NUL, fits nMaxFile; otherwise lpstrFile is
// left as it was.
bool ShowOpenFileDialog(OPENFILENAMEW* record);
