#include "ComponentTable.h"

#include "MainWindow.h"
#include "TimeZoneReporter.h"
#include "TrayIcon.h"
#include "accounts/AddServiceWizard.h"
#include "accounts/ServiceSettingsWindow.h"
#include "accounts/SignUpWizard.h"
#include "chat/ChatModule.h"
#include "chat/ChatWindowClass.h"
#include "chat/NewMessageNotifier.h"
#include "chat/VoicePlayer.h"
#include "contacts/ContactList.h"
#include "contacts/AddContactWizard.h"
#include "contacts/CreateGroupWizard.h"
#include "contacts/JoinGroupWizard.h"

#include <toolkit/ThemeManager.h>


ComponentTable& Components()
{
    static ComponentTable table;
    return table;
}

MainWindow* GetMainWindow()
{
    return MakeOnce(Components().mainWindow);
}

SignUpWizard* GetSignUpWizard()
{
    return MakeOnce(Components().signUpWizard);
}

CreateGroupWizard* GetCreateGroupWizard()
{
    return MakeOnce(Components().createGroupWizard);
}

JoinGroupWizard* GetJoinGroupWizard()
{
    return MakeOnce(Components().joinGroupWizard);
}

AddContactWizard* GetAddContactWizard()
{
    return MakeOnce(Components().addContactWizard);
}

AddServiceWizard* GetAddServiceWizard()
{
    return MakeOnce(Components().addServiceWizard);
}

ServiceSettingsWindow* GetServiceSettingsWindow()
{
    return MakeOnce(Components().serviceSettingsWindow);
}

void DeleteComponentsAtShutdown()
{
    ComponentTable& table = Components();
    DeleteComponent(table.timeZoneReporter);
    DeleteComponent(table.contactList);
    DeleteComponent(table.newMessageNotifier);
    DeleteComponent(table.trayIcon);
    DeleteComponent(table.voicePlayerWindow);
    // Takes the chat windows it owns with it; each leaves the chat module as it goes.
    DeleteComponent(table.mainWindow);
    DeleteComponent(table.chatModule);
    // No chat window is left to use the class.
    DeleteComponent(table.chatWindowClass);
    ReleaseThemeManager();
}
