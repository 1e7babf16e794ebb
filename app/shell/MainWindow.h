// The program's top-level window: the frame of the contact list, the menu bar with the main menu,
// the owner of every form and the one the running program is brought to the front through.
#pragma once

#include "ComponentTable.h"

#include <toolkit/IconHandle.h>
#include <toolkit/LayoutManager.h>
#include <toolkit/Window.h>

#include <api/OwnedHandle.h>
#include <api/OwnedSubscription.h>
#include <api/Types.h>
#include <common/SharedHandle.h>

#include <map>
#include <memory>
#include <vector>

class ServiceMenu;
class StatusBar;


class MainWindow : public Window, public SingleInstance<MainWindow> {
public:
    MainWindow();
    ~MainWindow() override;

    void Show() override;
    void OnInit() override;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void Hide();

    LayoutManager& layout() { return *m_layout; }
    HWND menuBar() const { return m_menuBar; }

    // The main menu's commands.
    static constexpr WORD kCommandChats = 105;
    static constexpr WORD kCommandMenu = 103;
    static constexpr WORD kCommandExit = 40005;
    static constexpr WORD kCommandGroupProperties = 40040;
    static constexpr WORD kCommandAddContact = 40032;
    static constexpr WORD kCommandJoinGroup = 40033;
    static constexpr WORD kCommandCreateGroup = 40034;
    static constexpr WORD kCommandAddService = 40023;
    static constexpr WORD kCommandGroupsGallery = 40042;
    static constexpr WORD kCommandFaq = 40044;
    static constexpr WORD kCommandSupport = 40043;
    static constexpr WORD kCommandSettings = 40028;
    static constexpr WORD kCommandAbout = 40004;
    // Joins or opens a group by its name (a UTF-16 string).
    static constexpr const char* kJoinGroupFunction = "Windows/Group/Join";
    // The product's web site, where the menu's help pages and the account's upgrade live.
    static constexpr const char16_t* kWebSite = u"http://www.yarvo.com";

protected:
    LRESULT OnActivate(HWND window, UINT state, HWND other, BOOL minimised) override;
    LRESULT OnClose(HWND window) override;
    LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    LRESULT OnDestroy(HWND window) override;
    LRESULT OnEndSession(HWND window, WPARAM ending) override;
    LRESULT OnHotKey(HWND window, int id, UINT modifiers, UINT key) override;
    LRESULT OnNextDlgCtl(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSize(HWND window, UINT type, int width, int height) override;

private:
    // One service's submenu at the top of the main menu. The service is held while its menu
    // lives: the menu borrows it. The menu's own ids are 32-bit and would not survive the 16
    // bits of WM_COMMAND, nor stay clear of the main menu's: its items carry ids of the main
    // window's, each standing for one of the menu's.
    struct AccountMenu {
        explicit AccountMenu(OwnedService held);
        ~AccountMenu();
        OwnedService service;
        std::unique_ptr<ServiceMenu> menu;
        std::map<WORD, UINT> commands;
    };

    // The main menu opens: its account submenus are made anew, one per service that has one.
    void RebuildAccountMenus(HMENU popup);
    void KeepExecutablePath();
    void FitAboveMenuBar();
    void RunExitSequence();
    // Shows the sign-up wizard once when no account is stored yet.
    void CheckFirstRun();
    void FocusControl(HWND control);
    // The status bar as a bottom row, or hidden when the user chose so.
    void PlaceStatusBar();
    static intptr_t OnGuiRefresh(void* context, void* parameter);
    // A group-name link in a message: the group's chat when the user is in it, else the offer to
    // join it.
    static intptr_t JoinGroupByName(void* context, void* parameter);

    std::unique_ptr<LayoutManager> m_layout;
    // Shared: a command carried out keeps its menu while its message box runs, even if the menu
    // is made anew meanwhile.
    std::vector<SharedHandle<AccountMenu>> m_serviceMenus;
    std::unique_ptr<StatusBar> m_statusBar;
    OwnedSubscription m_guiRefreshSubscription;
    HWND m_menuBar { nullptr };
    HWND m_savedFocus { nullptr };
    UINT m_activateMessage { 0 };
    bool m_firstRunChecked { false };
    IconHandle m_smallIcon;
    IconHandle m_largeIcon;
};

// A page of the product's web site (a path such as "/mob/faq/") in the phone's browser.
void OpenWebPage(const char16_t* path);
