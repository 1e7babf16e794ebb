// The settings window opened from the main menu as the user opens it, its pages found by kind,
// message boxes answered as they come, and pictures of its tabs.
#pragma once

#include "ScreenSizes.h"

#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"
#include <language/Phrase.h>
#include "shell/SettingsWindow.h"

#include <api/Api.h>

#include <DeviceTest.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

class SettingsWindowTest : public testdevice::DeviceTest {
protected:
    SettingsWindowTest()
    {
        // An account is stored: no sign-up wizard comes up over the window.
        QV_SetSettingString("connection.user", "demo");
        mainWindow = GetMainWindow();
        s_boxes = &boxes;
    }
    ~SettingsWindowTest() override
    {
        testdevice::SaveScreenshotOnFailure("settings-");
        Close();
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
        s_boxes = nullptr;
        QV_API_Cleanup();
        platform_test::ResetShell();
    }

    SettingsWindow* Open()
    {
        SendMessageW(mainWindow->hwnd(), WM_COMMAND, MainWindow::kCommandSettings, 0);
        PlatformTest_RunUntilIdle();
        return Components().settingsWindow;
    }
    void Close()
    {
        if (SettingsWindow* window = Components().settingsWindow)
            DestroyWindow(window->hwnd());
        PlatformTest_RunUntilIdle();
    }

    template <class Page>
    static Page* FindPage(TabbedForm* window)
    {
        for (const SharedHandle<SettingsPage>& page : window->Pages()) {
            if (auto* found = dynamic_cast<Page*>(page.Get()))
                return found;
        }
        return nullptr;
    }
    // Shows the tab of the page, as a tap on its label does.
    template <class Page>
    static Page* ShowPage(TabbedForm* window)
    {
        const auto& pages = window->Pages();
        for (size_t i = 0; i < pages.size(); ++i) {
            if (auto* found = dynamic_cast<Page*>(pages[i].Get())) {
                window->Strip().SelectTab(static_cast<int>(i));
                PlatformTest_RunUntilIdle();
                return found;
            }
        }
        return nullptr;
    }
    static std::vector<std::u16string> TabTitles(TabbedForm* window)
    {
        std::vector<std::u16string> titles;
        for (const SharedHandle<SettingsPage>& page : window->Pages())
            titles.push_back(Phrase(page->GetTitleKey()));
        return titles;
    }

    // The "ok" soft key; every message box on the way is answered with OK and its text kept.
    void Confirm(TabbedForm* window)
    {
        SetTimer(window->hwnd(), kBoxTimer, 1, &SettingsWindowTest::AnswerBoxes);
        ASSERT_TRUE(platform_test::PressSoftKey(window->hwnd(), 0));
        PlatformTest_RunUntilIdle();
    }
    // Runs a command that may bring message boxes up, answering them as Confirm does.
    template <class Action>
    void AnsweringBoxes(HWND window, Action action)
    {
        SetTimer(window, kBoxTimer, 1, &SettingsWindowTest::AnswerBoxes);
        action();
        PlatformTest_RunUntilIdle();
        if (IsWindow(window))
            KillTimer(window, kBoxTimer);
    }

    // Scrolls the page's panel until the control is in sight, as the user does before a tap.
    static void Reveal(HWND control)
    {
        HWND panel = GetParent(control);
        RECT shown {}, area {};
        GetWindowRect(control, &shown);
        GetWindowRect(panel, &area);
        if (shown.top >= area.top && shown.bottom <= area.bottom)
            return;
        int position = std::max(0, GetScrollPos(panel, SB_VERT) + static_cast<int>(shown.top - area.top) - 4);
        SetScrollPos(panel, SB_VERT, position, TRUE);
        SendMessageW(panel, WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, position), 0);
        PlatformTest_RunUntilIdle();
    }
    static void Tap(HWND control)
    {
        Reveal(control);
        RECT rect {};
        GetWindowRect(control, &rect);
        PlatformTest_AdvanceInputClock(1000);
        PlatformTest_Tap((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        PlatformTest_RunUntilIdle();
    }

    static void Picture(const std::string& name)
    {
        PlatformTest_RunUntilIdle();
        std::filesystem::create_directories(YARVO_GALLERY_DIR);
        std::string file = std::string(YARVO_GALLERY_DIR) + "/" + name + ".png";
        EXPECT_TRUE(PlatformTest_SaveScreenshot(file.c_str())) << file;
    }

    MainWindow* mainWindow { nullptr };
    std::vector<std::u16string> boxes;

private:
    static constexpr UINT_PTR kBoxTimer = 0x5E7;
    static void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD)
    {
        if (!platform_test::MessageBoxWindow())
            return;
        if (s_boxes)
            s_boxes->push_back(platform_test::MessageBoxText());
        platform_test::AnswerMessageBox(IDOK);
    }
    static inline std::vector<std::u16string>* s_boxes { nullptr };
};
