#include "ModulesPage.h"

#include <common/Phrase.h>

#include <common/TimeOfDay.h>
#include <toolkit/TabbedForm.h>
#include <toolkit/TextItem.h>

#include <win/shellimages.h>

#include <cstdio>
#include <cstring>

namespace {

// What the row shows: the file's name, its link time and the shell's icon for its kind.
class ModuleItem : public TextItem {
public:
    ModuleItem(const WideString& name, const WideString& stamp, HICON icon)
        : TextItem(nullptr, name.c_str(), stamp.c_str())
    {
        m_icon.Adopt(icon);
        m_iconSize = GetSystemMetrics(SM_CXSMICON);
    }
};

bool ReadAt(HANDLE file, LONG offset, void* buffer, DWORD size)
{
    if (SetFilePointer(file, offset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    DWORD read = 0;
    return ReadFile(file, buffer, size, &read, nullptr) && read == size;
}

}

ModulesPage::ModulesPage(TabbedForm* host)
    : SettingsPage(host)
    , m_list(std::make_unique<ListControl>(host->hwnd()))
{
    m_list->SetUseWindowBackground(true);
    host->PageLayout().Place(m_list->hwnd(), host->PageArea());
    host->PageLayout().Layout(true);

    WCHAR own[MAX_PATH] {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    WideString path = own;
    size_t slash = path.rfind(u'\\');
    WideString folder = slash == WideString::npos ? WideString() : path.substr(0, slash + 1);
    AddRow(folder, slash == WideString::npos ? path : path.substr(slash + 1));
    WIN32_FIND_DATAW found {};
    HANDLE search = FindFirstFileW((folder + u"*.dll").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do
            AddRow(folder, found.cFileName);
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    m_list->Refresh();
    ShowWindow(m_list->hwnd(), SW_HIDE);
}

ModulesPage::~ModulesPage()
{
    if (host)
        host->PageLayout().Remove(m_list->hwnd());
}

void ModulesPage::AddRow(const WideString& folder, const WideString& name)
{
    WideString path = folder + name;
    SHFILEINFOW info {};
    SHGetFileInfoW(path.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                   SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
    SharedHandle<ListItem> row = SharedHandle<ListItem>::Make<ModuleItem>(
        name, StampText(LinkTimeStamp(path)), info.hIcon);
    m_list->GetRows().push_back(row);
}

uint32_t ModulesPage::LinkTimeStamp(const WideString& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    uint32_t stamp = 0;
    unsigned char header[64] {};
    unsigned char fileHeader[20] {};
    if (ReadAt(file, 0, header, sizeof header) && header[0] == 'M' && header[1] == 'Z') {
        // The new header's offset is the old header's last field; the stamp follows its signature.
        uint32_t newHeader = 0;
        std::memcpy(&newHeader, header + 60, 4);
        if (newHeader < 0x7FFFFFF0u && ReadAt(file, static_cast<LONG>(newHeader + 4), fileHeader, sizeof fileHeader))
            std::memcpy(&stamp, fileHeader + 4, 4);
    }
    CloseHandle(file);
    return stamp;
}

WideString ModulesPage::StampText(uint32_t stamp)
{
    if (stamp == 0)
        return Phrase("unknown");
    SYSTEMTIME time {};
    UnixTimeToSystemTime(time, stamp, 0, false);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond);
    return Utf8ToWide(text);
}

void ModulesPage::Show()
{
    ShowWindow(m_list->hwnd(), SW_SHOW);
    SettingsPage::Show();
    host->PageLayout().UpdateScrollRange();
}

void ModulesPage::Hide()
{
    ShowWindow(m_list->hwnd(), SW_HIDE);
}
