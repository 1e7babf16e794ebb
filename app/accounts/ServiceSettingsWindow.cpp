#include "accounts/ServiceSettingsWindow.h"

#include "accounts/BlockedContactsPage.h"
#include "accounts/BridgeAccountPage.h"
#include "accounts/IdentityPage.h"
#include "accounts/MyLocationPage.h"
#include "accounts/ProfileEditPage.h"
#include "accounts/RegisterPage.h"
#include "accounts/SignInPage.h"
#include "shell/MainWindow.h"

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

namespace {

HWND MainWindowHandle()
{
    MainWindow* main = Components().mainWindow;
    return main ? main->hwnd() : nullptr;
}

}

ServiceSettingsWindow::ServiceSettingsWindow()
    : TabbedForm(Phrase("edit service").c_str(), MainWindowHandle())
    , SingleInstance(Components().serviceSettingsWindow)
{
}

ServiceSettingsWindow::~ServiceSettingsWindow()
{
    RemovePages();
}

void ServiceSettingsWindow::OnInit()
{
    InitDialogMenuBar();
}

void ServiceSettingsWindow::SetService(ServiceHandle service, int32_t presence)
{
    RemovePages();
    m_service.ResetShared(service);

    ServiceData record = ServiceDataOf(m_service.Get());
    OwnedService primary(QV_GetPrimaryService());
    const bool isPrimary = primary.Get() == m_service.Get();
    if (record.state != kPresenceOffline) {
        AddPageOf<IdentityPage>(*this, m_service.Get());
        if (isPrimary) {
            AddPageOf<ProfileEditPage>(*this);
            AddPageOf<MyLocationPage>(*this);
            AddPageOf<BlockedContactsPage>(*this);
        }
    } else if (isPrimary) {
        AddPageOf<SignInPage>(*this, presence);
        AddPageOf<RegisterPage>(*this);
    } else {
        AddPageOf<BridgeAccountPage>(*this, m_service.Get());
    }
}
