// Acts on the sign-up wizard as its user does: taps, typing and the soft keys, each followed by
// the test's own message pump.
#pragma once

#include "accounts/SignUpWizard.h"
#include "shell/ComponentTable.h"

#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

class SignUpUser {
public:
    explicit SignUpUser(std::function<void()> pump)
        : m_pump(std::move(pump))
    {
    }

    static SignUpWizard* Wizard() { return Components().signUpWizard; }

    SignUpWizard* Open()
    {
        SignUpWizard* wizard = GetSignUpWizard();
        wizard->Show();
        m_pump();
        return wizard;
    }
    void Tap(HWND control)
    {
        ASSERT_NE(control, nullptr);
        RECT rect {};
        GetWindowRect(control, &rect);
        PlatformTest_AdvanceInputClock(1000);
        PlatformTest_Tap((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        m_pump();
    }
    void Type(HWND field, const char16_t* text)
    {
        Tap(field);
        PlatformTest_TypeText(text);
        m_pump();
    }
    // The soft keys: 0 "ok", 1 "cancel".
    void SoftKey(int key)
    {
        ASSERT_NE(Wizard(), nullptr);
        ASSERT_TRUE(platform_test::PressSoftKey(Wizard()->hwnd(), key));
        m_pump();
    }
    void Next() { SoftKey(0); }
    // From the welcome page to the first request of a new account.
    void EnterNewAccount(const char16_t* email, const char16_t* password)
    {
        Open();
        Type(Wizard()->EmailEdit(), email);
        Next();
        ASSERT_EQ(Wizard()->Step(), SignUpWizard::CreateAccount);
        Type(Wizard()->PasswordEdit(), password);
        Type(Wizard()->ConfirmEdit(), password);
        Next();
    }
    static std::u16string StatusText()
    {
        WCHAR text[256] {};
        if (Wizard() && Wizard()->statusLabel())
            GetWindowTextW(Wizard()->statusLabel()->hwnd(), text, 256);
        return text;
    }
    static std::u16string TextOf(HWND window)
    {
        WCHAR text[256] {};
        GetWindowTextW(window, text, 256);
        return text;
    }

private:
    std::function<void()> m_pump;
};
