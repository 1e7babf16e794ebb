// The program's one record of the components that exist once. A getter makes its component on
// first use; the component's single-instance marker empties the slot when it goes, so a form that
// deleted itself is made anew by the next request.
#pragma once

#include <cstdint>
#include <new>

class AddContactWizard;
class AddServiceWizard;
class ServiceSettingsWindow;
class ChatHost;
class ChatWindowClass;
class ChatModule;
class ContactList;
class CreateGroupWizard;
class JoinGroupWizard;
class LocationDetailsForm;
class MainWindow;
class NewMessageNotifier;
class SignUpWizard;
class TimeZoneReporter;
class TrayIcon;
class VoicePlayer;
class VoicePlayerWindow;
class SettingsWindow;
class AboutWindow;

struct ComponentTable {
    MainWindow* mainWindow { nullptr };
    TrayIcon* trayIcon { nullptr };
    ContactList* contactList { nullptr };
    SignUpWizard* signUpWizard { nullptr };
    ChatModule* chatModule { nullptr };
    ChatHost* chatHost { nullptr };
    ChatWindowClass* chatWindowClass { nullptr };
    NewMessageNotifier* newMessageNotifier { nullptr };
    VoicePlayer* voicePlayer { nullptr };
    VoicePlayerWindow* voicePlayerWindow { nullptr };
    SettingsWindow* settingsWindow { nullptr };
    AboutWindow* aboutWindow { nullptr };
    TimeZoneReporter* timeZoneReporter { nullptr };
    CreateGroupWizard* createGroupWizard { nullptr };
    JoinGroupWizard* joinGroupWizard { nullptr };
    AddContactWizard* addContactWizard { nullptr };
    LocationDetailsForm* locationDetailsForm { nullptr };
    AddServiceWizard* addServiceWizard { nullptr };
    ServiceSettingsWindow* serviceSettingsWindow { nullptr };
};

ComponentTable& Components();

// The second base of every component kept in the table.
template <class Component>
class SingleInstance {
public:
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

protected:
    explicit SingleInstance(Component*& slot)
        : m_slot(slot)
    {
    }
    ~SingleInstance() { m_slot = nullptr; }

private:
    Component*& m_slot;
};

// The slot's component, made on first call; null when it cannot be made.
template <class Component>
Component* MakeOnce(Component*& slot)
{
    if (!slot)
        slot = new (std::nothrow) Component();
    return slot;
}

MainWindow* GetMainWindow();
SignUpWizard* GetSignUpWizard();
CreateGroupWizard* GetCreateGroupWizard();
JoinGroupWizard* GetJoinGroupWizard();
AddContactWizard* GetAddContactWizard();
AddServiceWizard* GetAddServiceWizard();
ServiceSettingsWindow* GetServiceSettingsWindow();

// Deletes the component of a slot, when there is one.
template <class Component>
void DeleteComponent(Component*& slot)
{
    delete slot;
    slot = nullptr;
}

// Shutdown, after the message loop: the long-lived components go in an order in which none
// outlives what it uses, and the theme manager last, while the api state still stands.
void DeleteComponentsAtShutdown();
