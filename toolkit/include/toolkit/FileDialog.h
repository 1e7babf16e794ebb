// The program's own open and save dialogs over the platform's file record: a form with the file
// browser list (the save dialog adds a name field and a filter box) that runs its own message loop
// until the user accepts a file or the form goes away.
#pragma once

#include "toolkit/Form.h"

#include <commdlg.h>

#include <string>
#include <vector>

class ComboBox;
class EditControl;
class FileBrowserList;
class ScrollPanel;

class FileDialog : public Form {
public:
    // The events belong to the caller: the form sets `accepted` when the user accepts a file and
    // `closed` when it is destroyed.
    FileDialog(HWND owner, HANDLE accepted, HANDLE closed, bool saveMode);
    ~FileDialog() override;

    // Lists the first folder, then shows the form.
    void Show() override;
    void OnInit() override;

    // Save dialog: a description in the filter box and its pattern; the first one applies at once.
    void AddFilter(const std::u16string& description, const std::u16string& pattern);
    void ApplyFilter(int index);
    // Save dialog: the longest path, with its NUL, that the caller can take; 0 for any.
    void SetPathLimit(size_t limit) { m_pathLimit = limit; }

    FileBrowserList* Browser() const { return m_browser; }
    ComboBox* FilterBox() const { return m_filterBox; }
    EditControl* NameField() const { return m_nameField; }
    // The name field's text, at most `limit` characters.
    std::u16string Name(size_t limit) const;
    void SetName(const std::u16string& name);
    int FilterSelection() const;

protected:
    LRESULT OnActivate(HWND window, UINT state, HWND other, BOOL minimised) override;
    LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code) override;

private:
    void BuildOpen();
    void BuildSave();
    void AcceptSave();
    // A question or error over the form: losing the activation to it does not cancel the dialog.
    // 0 when the form was destroyed meanwhile; the caller then touches nothing of it.
    int Ask(const char* text, const char* caption, UINT type);

    ScrollPanel* m_panel { nullptr };
    FileBrowserList* m_browser { nullptr };
    ComboBox* m_filterBox { nullptr };
    EditControl* m_nameField { nullptr };
    std::vector<std::u16string> m_descriptions;
    std::vector<std::u16string> m_patterns;
    HANDLE m_acceptedEvent { nullptr };
    HANDLE m_closedEvent { nullptr };
    size_t m_pathLimit { 0 };
    bool m_saveMode { false };
    bool m_asking { false };
};

// Show the dialog over the record and write the chosen path into lpstrFile (the save dialog also
// the chosen filter into nFilterIndex). True only when the user accepted a file and its whole
// path, with its NUL, fits nMaxFile; otherwise the record is left as it was.
bool ShowOpenFileDialog(OPENFILENAMEW* record);
bool ShowSaveFileDialog(OPENFILENAMEW* record);
