#include "MainWindow.h"

#include "AboutWindow.h"
#include "SettingsWindow.h"
#include "StatusBar.h"

#include "chat/ChatModule.h"
#include "chat/RichText.h"
#include "contacts/ContactList.h"
#include "contacts/CreateGroupWizard.h"
#include "contacts/GroupPropertiesDialog.h"
#include "contacts/AddContactWizard.h"
#include "contacts/JoinGroupWizard.h"
#include "accounts/AddServiceWizard.h"
#include "accounts/ServiceMenu.h"
#include "accounts/SignUpWizard.h"

#include <api/Api.h>
#include <api/HomeWindow.h>
#include <api/OwnedHandle.h>
#include <common/PlatformFamily.h>
#include <common/TextConversion.h>
#include <language/MenuTranslation.h>
#include <language/Phrase.h>
#include <toolkit/ControlWindowClass.h>
#include <toolkit/FontCache.h>

#include <aygshell.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

constexpr UINT kMenuBarResource = 102;
constexpr WORD kIconResource = 100;

// A window of the component table, made on first use; nothing when it could not be made.
template <class Form>
void ShowIfMade(Form* form)
{
    if (form)
        form->Show();
}

HICON LoadProgramIcon(int size)
{
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, size, size, 0));
}

// Room for the account in a submenu's label; a longer one is cut.
constexpr size_t kAccountRoom = 16;
constexpr size_t kAccountCut = 13;
// The account submenus' items, above the main menu's own commands: 256 menus of 12 fit.
constexpr WORD kFirstAccountCommand = 50000;

// The label of a service's submenu: the network, or the program for the user's own service,
// then the account in brackets: an address cut at its "@", else its start and "...".
WideString AccountMenuLabel(ServiceHandle service)
{
    ServiceData record = ServiceDataOf(service);
    WideString label = Phrase("application name");
    if (record.type) {
        ServiceTypeData type = ServiceTypeDataOf(record.type);
        label = Utf8ToWide(type.code ? type.code : "");
    }
    const char* account = record.userName && record.userName[0] ? record.userName : record.nickname;
    WideString name = Utf8ToWide(account ? account : "");
    if (name.size() > kAccountRoom) {
        const size_t at = name.find(u'@');
        if (at != WideString::npos)
            name.resize(at);
    }
    name = ShortenText(name, kAccountRoom, kAccountCut);
    if (!name.empty())
        label += u" (" + name + u")";
    return label;
}

// Gives every command item of the menu and its submenus an id of the main window's, from
// `next` on, noting which of the menu's ids each stands for.
void TakeCommands(HMENU menu, WORD& next, std::map<WORD, UINT>& commands)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW item {};
        item.cbSize = sizeof item;
        item.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item))
            continue;
        if (item.hSubMenu) {
            TakeCommands(item.hSubMenu, next, commands);
            continue;
        }
        if (item.fType & MFT_SEPARATOR)
            continue;
        commands[next] = item.wID;
        item.fMask = MIIM_ID;
        item.wID = next++;
        SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item);
    }
}

}

MainWindow::MainWindow()
    : Window(GetControlWindowClass().Name(), u"", WS_CAPTION | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, GetModuleHandleW(nullptr))
    , SingleInstance(Components().mainWindow)
{
    m_activateMessage = RegisterWindowMessageW(kActivateMessage);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    m_layout = std::make_unique<LayoutManager>(*this);
    m_statusBar = std::make_unique<StatusBar>(hwnd());
    PlaceStatusBar();
    SetWindowTextW(hwnd(), Phrase("application name").c_str());
    KeepExecutablePath();
    ShellActivateInfo() = SHACTIVATEINFO {};
    ShellActivateInfo().cbSize = 12;
    QV_SetVariantPtr(kVariantMainWindow, hwnd());
    QV_SetVariantPtr(kVariantMainLayout, m_layout.get());

    m_smallIcon.Adopt(LoadProgramIcon(GetSystemMetrics(SM_CXSMICON)));
    m_largeIcon.Adopt(LoadProgramIcon(GetSystemMetrics(SM_CXICON)));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.Get()));
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_largeIcon.Get()));

    if (WideString(GetCommandLineW()).find(u"/hidden") != WideString::npos) {
        Hide();
    } else {
        Show();
        CheckFirstRun();
    }
    m_guiRefreshSubscription.Reset(QV_EventSubscribe(&MainWindow::OnGuiRefresh, kEventGuiRefresh, this, 0));
    QV_RegisterFunction(kJoinGroupFunction, &MainWindow::JoinGroupByName, this);
}

MainWindow::~MainWindow()
{
    QV_UnregisterFunction(kJoinGroupFunction);
    m_guiRefreshSubscription.Reset(); // no refresh reaches the parts taken down below
    // Modules read the handle until the window goes; none may find a dead one afterwards.
    if (QV_GetVariantPtr(kVariantMainWindow) == hwnd()) {
        QV_SetVariantPtr(kVariantMainWindow, nullptr);
        QV_SetVariantPtr(kVariantMainLayout, nullptr);
    }
    m_serviceMenus.clear();
    m_layout.reset();
    m_statusBar.reset();
}

// Other modules find the program's folder (language files, the home-screen item) through it. The
// running program's own path is stored every time: the setting's first reader (the language files)
// caches the module path as its default, so a read cannot tell whether anything is stored yet.
void MainWindow::KeepExecutablePath()
{
    WCHAR own[MAX_PATH] {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    QV_SetSettingString(kSettingExecutablePath, WideToUtf8(own).c_str());
}

void MainWindow::Show()
{
    Window::Show();
    if (m_menuBar)
        ShowWindow(m_menuBar, SW_SHOW);
}

void MainWindow::Hide()
{
    if (m_menuBar)
        ShowWindow(m_menuBar, SW_HIDE);
    ShowWindow(hwnd(), SW_HIDE);
}

void MainWindow::OnInit()
{
    SHINITDLGINFO init {};
    init.dwMask = SHIDIM_FLAGS;
    init.hDlg = hwnd();
    init.dwFlags = SHIDIF_SIZEDLG | SHIDIF_SIPDOWN | (IsSmartPhone() ? 0 : SHIDIF_SIZEDLGFULLSCREEN);
    SHInitDialog(&init);

    SHMENUBARINFO bar {};
    bar.cbSize = 36;
    bar.hwndParent = hwnd();
    bar.nToolBarId = kMenuBarResource;
    bar.hInstRes = GetModuleHandleW(nullptr);
    SHCreateMenuBar(&bar);
    m_menuBar = SHFindMenuBar(hwnd());
    if (m_menuBar) {
        TranslateMenuBarMenu(m_menuBar, kCommandMenu);
        TranslateMenuBar(m_menuBar);
    }
    FitAboveMenuBar();
}

void MainWindow::FitAboveMenuBar()
{
    if (!m_menuBar)
        return;
    RECT barRect {}, own {};
    GetWindowRect(m_menuBar, &barRect);
    GetWindowRect(hwnd(), &own);
    if (barRect.top < own.bottom)
        MoveWindow(hwnd(), own.left, own.top, own.right - own.left, barRect.top - own.top, FALSE);
}

LRESULT MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE)
        QV_EventRaise(kEventSystemActivated, nullptr);
    else if (message == WM_INITMENUPOPUP && lParam == kCommandMenu)
        RebuildAccountMenus(reinterpret_cast<HMENU>(wParam));
    else if (message == WM_HIBERNATE)
        QV_EventRaise(kEventLowMemory, nullptr);
    else if (message == m_activateMessage && m_activateMessage) {
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1));
        return 0;
    }
    return Window::WindowProc(window, message, wParam, lParam);
}

MainWindow::AccountMenu::AccountMenu(OwnedService held)
    : service(std::move(held))
    , menu(std::make_unique<ServiceMenu>(service.Get(), false))
{
}

MainWindow::AccountMenu::~AccountMenu() = default;

void MainWindow::RebuildAccountMenus(HMENU popup)
{
    // The submenus of the last opening go with their popups.
    for (size_t i = 0; i < m_serviceMenus.size(); ++i)
        DeleteMenu(popup, 0, MF_BYPOSITION);
    m_serviceMenus.clear();
    WORD next = kFirstAccountCommand;
    for (OwnedService& service : OwnedServices()) {
        SharedHandle<AccountMenu> account = SharedHandle<AccountMenu>::Make(std::move(service));
        HMENU submenu = account->menu->Build();
        if (!submenu)
            continue; // the service's reference goes with the account
        TakeCommands(submenu, next, account->commands);
        const WideString label = AccountMenuLabel(account->service.Get());
        if (!InsertMenuW(popup, static_cast<UINT>(m_serviceMenus.size()), MF_BYPOSITION | MF_POPUP | MF_STRING,
                         reinterpret_cast<UINT_PTR>(submenu), label.c_str())) {
            DestroyMenu(submenu);
            continue;
        }
        m_serviceMenus.push_back(std::move(account));
    }
}

LRESULT MainWindow::OnActivate(HWND window, UINT state, HWND, BOOL)
{
    if (state == WA_INACTIVE) {
        if (m_menuBar)
            ShowWindow(m_menuBar, SW_HIDE);
        m_savedFocus = GetFocus();
        return 0;
    }
    using SetNavBarTextProc = BOOL (*)(HWND, LPCWSTR);
    if (HMODULE shell = GetModuleHandleW(u"aygshell.dll")) {
        if (auto setText = reinterpret_cast<SetNavBarTextProc>(GetProcAddress(shell, "SHSetNavBarText"))) {
            WCHAR title[128] {};
            GetWindowTextW(window, title, 128);
            setText(window, title);
        }
    }
    if (m_menuBar) {
        ShowWindow(m_menuBar, SW_SHOW);
        UpdateWindow(m_menuBar);
    }
    FitAboveMenuBar();
    if (!IsWindowVisible(window))
        Show();
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1));
    if (!m_firstRunChecked)
        CheckFirstRun();
    if (m_savedFocus && IsWindow(m_savedFocus)) {
        HWND target = m_savedFocus;
        if (target == window)
            target = m_layout->TabOrder().empty() ? nullptr : m_layout->TabOrder().front();
        if (target)
            SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), 1);
    }
    return 0;
}

// WM_CLOSE reaches the main window when a module asks the program to end (QV_Exit, e.g. after
// the updater started the installer): it ends by the ordered shutdown, without the exit question.
LRESULT MainWindow::OnClose(HWND window)
{
    DestroyWindow(window);
    return 0;
}

LRESULT MainWindow::OnCommand(HWND, WORD id, HWND, WORD)
{
    // A service's own commands; the menu that chose it acts on its own service.
    for (size_t i = 0; i < m_serviceMenus.size(); ++i) {
        const SharedHandle<AccountMenu> account = m_serviceMenus[i];
        const auto command = account->commands.find(id);
        if (command != account->commands.end()) {
            account->menu->Execute(command->second);
            return 0;
        }
    }
    switch (id) {
    case kCommandChats:
        ShowChatSwitchMenu();
        break;
    case kCommandExit:
        RunExitSequence();
        break;
    case kCommandGroupProperties: {
        // The properties of the user's own contacts: the root group.
        auto* dialog = new GroupPropertiesDialog(static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)));
        OwnedGroup root(QV_GetGroup(0, 1));
        dialog->SetGroup(root.Get());
        dialog->Show();
        break;
    }
    case kCommandAddContact:
        ShowIfMade(GetAddContactWizard());
        break;
    case kCommandJoinGroup:
        ShowIfMade(GetJoinGroupWizard());
        break;
    case kCommandCreateGroup:
        ShowIfMade(GetCreateGroupWizard());
        break;
    case kCommandAddService:
        ShowIfMade(GetAddServiceWizard());
        break;
    case kCommandGroupsGallery:
        OpenWebPage(u"/mob/groups/");
        break;
    case kCommandFaq:
        OpenWebPage(u"/mob/faq/");
        break;
    case kCommandSupport:
        OpenWebPage(u"/mob/forum/");
        break;
    case kCommandSettings:
        ShowIfMade(GetSettingsWindow());
        break;
    case kCommandAbout:
        ShowIfMade(GetAboutWindow());
        break;
    default:
        break;
    }
    return 0;
}

void MainWindow::RunExitSequence()
{
    ServiceData service {};
    service.size = sizeof service;
    service.mask = kServiceMaskState;
    if (OwnedService primary { QV_GetPrimaryService() })
        QV_GetServiceData(primary.Get(), &service);
    if (QV_GetSettingLong("Core/ConfirmExit", 1) != 0 && service.state != kPresenceOffline) {
        int answer = MessageBoxW(hwnd(), Phrase("confirm exit (prompt)").c_str(), Phrase("confirm exit (title)").c_str(),
                                 MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES)
            return;
    }
    DestroyWindow(hwnd());
}

void MainWindow::CheckFirstRun()
{
    m_firstRunChecked = true;
    char user[128] {};
    QV_GetSettingString(kSettingUserName, "", user, sizeof user);
    if (user[0])
        return;
    ShowIfMade(GetSignUpWizard());
}

LRESULT MainWindow::OnDestroy(HWND)
{
    PostQuitMessage(0);
    return 0;
}

LRESULT MainWindow::OnEndSession(HWND, WPARAM ending)
{
    if (ending) {
        // The cleanup frees every subscription; ours must not be released a second time later.
        m_guiRefreshSubscription.Reset();
        QV_PluginStopAll();
        QV_API_Cleanup();
    }
    return 0;
}

LRESULT MainWindow::OnHotKey(HWND, int id, UINT modifiers, UINT key)
{
    SHSendBackToFocusWindow(WM_HOTKEY, static_cast<WPARAM>(id), MAKELPARAM(modifiers, key));
    return 0;
}

LRESULT MainWindow::OnNextDlgCtl(HWND window, WPARAM wParam, LPARAM lParam)
{
    HWND control = reinterpret_cast<HWND>(wParam);
    if (!lParam)
        control = m_layout->NextTabStop(GetFocus(), wParam != 0);
    if (!control)
        return 0;
    if (GetActiveWindow() == window)
        SetFocus(control);
    else
        m_savedFocus = control;
    return 0;
}

LRESULT MainWindow::OnSize(HWND, UINT, int, int)
{
    m_layout->Layout(true);
    Invalidate(false);
    return 0;
}

void MainWindow::PlaceStatusBar()
{
    if (QV_GetSettingLong("Display/HideStatusBar", 0) != 0) {
        ShowWindow(m_statusBar->hwnd(), SW_HIDE);
        return;
    }
    m_layout->AddBottomRow(m_statusBar->hwnd(), GetSmallLineHeight() * 5 / 2);
    ShowWindow(m_statusBar->hwnd(), SW_SHOW);
}

intptr_t MainWindow::OnGuiRefresh(void* context, void*)
{
    auto* self = static_cast<MainWindow*>(context);
    self->m_layout->Remove(self->m_statusBar->hwnd());
    self->PlaceStatusBar();
    self->m_layout->Layout(true);
    self->m_statusBar->Invalidate(false);
    if (ContactList* contacts = Components().contactList)
        contacts->RefreshViews();
    self->Invalidate(false);
    return 0;
}

intptr_t MainWindow::JoinGroupByName(void*, void* parameter)
{
    const auto* wanted = static_cast<const char16_t*>(parameter);
    if (!wanted)
        return 0;
    int64_t id = 0;
    bool more = QV_EnumGroupsBegin(&id) != 0;
    while (more) {
        OwnedGroup group(QV_GetGroup(id, 1));
        GroupData data = GroupDataOf(group.Get());
        if (data.name && Utf8ToWide(data.name) == wanted) {
            QV_CallFunction(kFunctionChatGroup, group.Get());
            return 0;
        }
        // Ids come in ascending order and 0 ends them.
        int64_t next = QV_EnumGroupsNext(id);
        more = next != 0 && next > id;
        id = next;
    }
    // No group of that name: the wizard offers to join it.
    if (JoinGroupWizard* wizard = GetJoinGroupWizard()) {
        wizard->SetGroupName(wanted);
        wizard->Show();
    }
    return 0;
}

// A page of the product's web site in the phone's browser.
void OpenWebPage(const char16_t* path)
{
    OpenLink(WideString(MainWindow::kWebSite) + path);
}
