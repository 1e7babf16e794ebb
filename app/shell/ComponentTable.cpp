#include "ComponentTable.h"

#include "MainWindow.h"
#include "accounts/AddServiceWizard.h"
#include "accounts/ServiceSettingsWindow.h"
#include "accounts/SignUpWizard.h"
#include "contacts/AddContactWizard.h"
#include "contacts/CreateGroupWizard.h"
#include "contacts/JoinGroupWizard.h"

#include <new>

ComponentTable& Components()
{
    static ComponentTable table;
    return table;
}

namespace {

template <class Component>
Component* MakeOnce(Component*& slot)
{
    if (!slot)
        slot = new (std::nothrow) Component();
    return slot;
}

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
