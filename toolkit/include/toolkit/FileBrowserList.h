// A list of one folder of the phone: ".." to go up, the sub-folders, then the files, each group in
// name order, the files optionally narrowed to names holding one of the filter texts. Activating a
// folder enters it; activating a file tells the parent with WM_COMMAND (the list's id, code 0).
#pragma once

#include "toolkit/ListControl.h"

#include <string>
#include <vector>

class FileBrowserList : public ListControl {
public:
    // Starts at the documents folder; nothing is listed until Reload.
    explicit FileBrowserList(HWND parent);
    ~FileBrowserList() override;

    // Keeps the pattern lower-cased without its stars: "*.JPG" matches any name holding ".jpg".
    void AddFilter(const std::u16string& pattern);
    void ClearFilters() { m_filters.clear(); }
    void Reload();
    // Tells the parent of a selected file, or enters the selected folder.
    void OpenSelected();
    // Copies folder, backslash and the selected row's name with its NUL when it fits `size`;
    // otherwise (or with no buffer) stores the size needed in `size`. False when nothing was copied.
    bool GetSelectedPath(WCHAR* buffer, size_t& size) const;

    const std::u16string& Folder() const { return m_folder; }
    void SetFolder(std::u16string folder) { m_folder = std::move(folder); }
    const std::vector<std::u16string>& Filters() const { return m_filters; }

protected:
    LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code) override;

private:
    std::u16string m_folder;
    std::vector<std::u16string> m_filters;
};
