// A view of the program's own on a popup that fills a 480x640 screen at 192 DPI, with the contacts
// a benchmark made for it; the screen goes back to its default size and the contacts are let go
// when it ends.
#pragma once

#include <toolkit/ControlWindowClass.h>
#include <toolkit/Window.h>

#include <api/Api.h>

#include <platform_test.h>

#include <memory>
#include <utility>
#include <vector>

template <class View>
class ViewScreen {
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 640;

    ViewScreen() { PlatformTest_ConfigureScreen(kWidth, kHeight, 192, u"PocketPC"); }
    ~ViewScreen()
    {
        view.reset();
        host.reset();
        for (ContactHandle contact : contacts)
            QV_ReleaseContact(contact);
        PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
    }
    ViewScreen(const ViewScreen&) = delete;
    ViewScreen& operator=(const ViewScreen&) = delete;

    // Makes the view on the host (its first argument) and lets it fill the screen.
    template <class... Arguments>
    void Place(Arguments&&... arguments)
    {
        host = std::make_unique<Window>(GetControlWindowClass().Name(), u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                        kHeight, nullptr, nullptr);
        view = std::make_unique<View>(host->hwnd(), std::forward<Arguments>(arguments)...);
        MoveWindow(view->hwnd(), 0, 0, kWidth, kHeight, TRUE);
    }

    std::vector<ContactHandle> contacts;
    std::unique_ptr<Window> host;
    std::unique_ptr<View> view;
};
