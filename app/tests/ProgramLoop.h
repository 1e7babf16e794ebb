// The program's message loop as the tests run it, and what a user does to the program's forms:
// taps, typing and soft keys, each followed by the loop; and the pictures of the screen the tests
// keep for people to look at.
#pragma once

#include <toolkit/TabbedForm.h>

#include <windows.h>

#include <platform/DeviceSimulator.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The foreground form takes its dialog keys first, then every queued message is dispatched,
// until the queue is empty.
inline void PumpAsProgram()
{
    MSG message {};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        HWND foreground = GetForegroundWindow();
        if (foreground && IsDialogMessageW(foreground, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A tap `dy` pixels below the control's top, or at its middle.
inline void TapControl(HWND control, int dy = -1)
{
    ASSERT_NE(control, nullptr);
    RECT rect {};
    GetWindowRect(control, &rect);
    PlatformTest_AdvanceInputClock(1000);
    PlatformTest_Tap((rect.left + rect.right) / 2, dy < 0 ? (rect.top + rect.bottom) / 2 : rect.top + dy);
    PumpAsProgram();
}

inline void TypeIntoControl(HWND field, const char16_t* text)
{
    TapControl(field);
    PlatformTest_TypeText(text);
    PumpAsProgram();
}

// The form's soft keys: 0 "ok", 1 "cancel".
inline void PressFormSoftKey(HWND form, int key)
{
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(platform_test::PressSoftKey(form, key));
    PumpAsProgram();
}

// Selects the form's tab as a tap on its label does, and moves device time on until the strip has
// glided to it on its timer.
inline void SelectFormTab(TabbedForm& form, int index)
{
    form.Strip().SelectTab(index);
    PumpAsProgram();
    for (int step = 0; step < 500 && form.Strip().ScrollOffset() != form.Strip().TargetOffset(); ++step) {
        platform::simulator::AdvanceClock(10);
        PumpAsProgram();
    }
    EXPECT_EQ(form.Strip().ScrollOffset(), form.Strip().TargetOffset()) << "the strip glided to the tab";
}

inline void SaveGalleryPicture(const std::string& name)
{
    std::filesystem::create_directories(YARVO_GALLERY_DIR);
    const std::string file = std::string(YARVO_GALLERY_DIR) + "/" + name + ".png";
    EXPECT_TRUE(PlatformTest_SaveScreenshot(file.c_str())) << file;
}

// Answers the message boxes that come up while it lives, noting each one's text and caption.
class MessageBoxAnswerer {
public:
    struct Box {
        std::u16string text;
        std::u16string caption;
    };

    MessageBoxAnswerer()
    {
        s_current = this;
        m_timer = SetTimer(nullptr, 0, 10, &MessageBoxAnswerer::Answer);
    }
    ~MessageBoxAnswerer()
    {
        KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    std::vector<Box> boxes;
    // The button each box is answered with.
    int answer { IDOK };

private:
    static void CALLBACK Answer(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_current && platform_test::MessageBoxWindow()) {
            s_current->boxes.push_back({ platform_test::MessageBoxText(), platform_test::MessageBoxCaption() });
            platform_test::AnswerMessageBox(s_current->answer);
        }
    }

    static inline MessageBoxAnswerer* s_current = nullptr;
    UINT_PTR m_timer { 0 };
};
