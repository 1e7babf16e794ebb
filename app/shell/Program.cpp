// The program's entry: the command line, one running instance, the long-lived components, the
// plug-ins of the program's folder, the message loop and the ordered shutdown.
#include "ComponentTable.h"
#include "chat/ChatModule.h"
#include "chat/NewMessageNotifier.h"
#include "contacts/ContactList.h"
#include "MainWindow.h"
#include "PluginHost.h"
#include "TimeZoneReporter.h"
#include "TrayIcon.h"
#include "Uninstall.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <aygshell.h>
#include <htmlctrl.h>
#include <objbase.h>

namespace {

bool HasOption(const WideString& commandLine, const char16_t* option)
{
    return commandLine.find(option) != WideString::npos;
}

void RunMessageLoop()
{
    MSG message {};
    while (GetMessageW(&message, nullptr, 0, 0)) {
        HWND foreground = GetForegroundWindow();
        if (foreground && GetWindowThreadProcessId(foreground, nullptr) == GetCurrentThreadId()
            && IsDialogMessageW(foreground, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLineText, int)
{
    CoInitializeEx(nullptr, 0);
    SHInitExtraControls();
    InitHTMLControl(instance);
    WideString commandLine = commandLineText ? commandLineText : u"";

    if (HasOption(commandLine, u"/uninstall")) {
        RunUninstall();
        QV_API_Cleanup();
        CoUninitialize();
        return 0;
    }

    // Stays open for the life of the process: it is what marks this instance as running.
    HANDLE running = CreateMutexW(nullptr, FALSE, u"Yarvo");
    if (!HasOption(commandLine, u"/newinstance") && running && GetLastError() == ERROR_ALREADY_EXISTS) {
        QV_API_Cleanup();
        CoUninitialize();
        PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(kActivateMessage), 0, 0);
        return 0;
    }

    GetMainWindow();
    GetTrayIcon();
    GetContactList();
    GetNewMessageNotifier();
    GetChatModule();
    GetTimeZoneReporter();

    AddPluginsOfProgramFolder();
    QV_PluginStartAll();

    RunMessageLoop();

    QV_PluginStopAll();
    QV_PruneMessages();
    DeleteComponentsAtShutdown();
    QV_API_Cleanup();
    CoUninitialize();
    return 0;
}
