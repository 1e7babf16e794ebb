#include "ModulesPage.h"

#include <language/Phrase.h>

#include <common/TextConversion.h>
#include <common/TimeOfDay.h>
#include <toolkit/TabbedForm.h>
#include <toolkit/TextItem.h>

#include <imagehlp.h>
#include <win/shellimages.h>

#include <cstdio>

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
    // The file header of the module's image header holds the time it was linked.
    LOADED_IMAGE image {};
    if (!MapAndLoad(WideToUtf8(path).c_str(), nullptr, &image, FALSE, TRUE))
        return 0;
    const uint32_t stamp = image.FileHeader->FileHeader.TimeDateStamp;
    UnMapAndLoad(&image);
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
