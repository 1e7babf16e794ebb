#include "toolkit/FileBrowserList.h"

#include "toolkit/FileItem.h"

#include <aygshell.h>

#include <algorithm>
#include <map>

namespace {

// Where the list starts when the phone has no documents folder.
constexpr const char16_t* kNoDocumentsFolder = u"\\\\";

std::u16string Lower(std::u16string text)
{
    for (char16_t& unit : text)
        unit = towlower(unit);
    return text;
}

}

FileBrowserList::FileBrowserList(HWND parent)
    : ListControl(parent)
{
    WCHAR documents[MAX_PATH] = {};
    if (SHGetSpecialFolderPath(nullptr, documents, CSIDL_PERSONAL, FALSE)) {
        m_folder = documents;
        while (m_folder.size() > 1 && m_folder.back() == u'\\')
            m_folder.pop_back();
    } else {
        m_folder = kNoDocumentsFolder;
    }
}

FileBrowserList::~FileBrowserList() = default;

void FileBrowserList::AddFilter(const std::u16string& pattern)
{
    std::u16string filter = Lower(pattern);
    filter.erase(std::remove(filter.begin(), filter.end(), u'*'), filter.end());
    m_filters.push_back(std::move(filter));
}

void FileBrowserList::Reload()
{
    m_selection = 0;
    m_rows.clear();
    m_extents.clear();

    // Ordinal, case-sensitive order of the UTF-16 names; ".." comes before letters.
    std::map<std::u16string, WIN32_FIND_DATAW> folders;
    std::map<std::u16string, WIN32_FIND_DATAW> files;
    if (m_folder.find(u'\\') != std::u16string::npos) {
        WIN32_FIND_DATAW up {};
        up.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
        up.cFileName[0] = u'.';
        up.cFileName[1] = u'.';
        folders.emplace(u"..", up);
    }
    WIN32_FIND_DATAW entry {};
    HANDLE search = FindFirstFileW((m_folder + u"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::u16string name = entry.cFileName;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) || name.empty() || name[0] == u'.')
                continue;
            const bool folder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            if (!folder && !m_filters.empty()) {
                const std::u16string lower = Lower(name);
                if (std::none_of(m_filters.begin(), m_filters.end(),
                                 [&](const std::u16string& filter) { return lower.find(filter) != std::u16string::npos; }))
                    continue;
            }
            (folder ? folders : files).emplace(name, entry);
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    for (auto* group : { &folders, &files }) {
        for (const auto& [name, found] : *group) {
            SharedHandle<ListItem> row;
            SharedHandle<ListItem>::Create(row, new FileItem(this, found));
            m_rows.push_back(row);
        }
    }
    SetSelection(0);
    Refresh();
}

void FileBrowserList::OpenSelected()
{
    if (m_selection < 0 || static_cast<size_t>(m_selection) >= m_rows.size())
        return;
    auto& row = static_cast<FileItem&>(*m_rows[static_cast<size_t>(m_selection)]);
    if (!row.IsFolder()) {
        PostMessageW(GetParent(hwnd()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd()), 0), reinterpret_cast<LPARAM>(hwnd()));
        return;
    }
    if (row.Name() == u"..") {
        const size_t slash = m_folder.rfind(u'\\');
        if (slash != std::u16string::npos)
            m_folder.resize(slash);
    } else {
        m_folder += u"\\" + row.Name();
    }
    Reload();
}

bool FileBrowserList::GetSelectedPath(WCHAR* buffer, size_t& size) const
{
    if (m_selection < 0 || static_cast<size_t>(m_selection) >= m_rows.size()) {
        size = 0;
        return false;
    }
    const auto& row = static_cast<const FileItem&>(*m_rows[static_cast<size_t>(m_selection)]);
    const std::u16string path = m_folder + u"\\" + row.Name();
    if (!buffer || path.size() >= size) {
        size = path.size() + 1;
        return false;
    }
    std::copy(path.c_str(), path.c_str() + path.size() + 1, buffer);
    return true;
}

LRESULT FileBrowserList::OnCommand(HWND window, WORD id, HWND control, WORD code)
{
    if (code == 0 && control == window)
        OpenSelected();
    return ListControl::OnCommand(window, id, control, code);
}
