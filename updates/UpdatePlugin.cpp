#include "UpdatePlugin.h"

#include "ChangelogDialog.h"
#include "UpdateOverviewItem.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <common/TimeOfDay.h>
#include <language/Phrase.h>
#include <language/ProgramFolder.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

namespace {

UpdatePlugin* s_plugin = nullptr;

int32_t Now()
{
    TimeOfDay now;
    return CurrentTime(now).seconds;
}

void ShowItem(const char* titleKey, const std::string& text)
{
    const std::string title = QV_GetPhrase(titleKey);
    GetUpdateOverviewItem().Show(title.c_str(), text.c_str());
}

}

UpdatePlugin& GetUpdatePlugin()
{
    if (!s_plugin)
        s_plugin = new UpdatePlugin();
    return *s_plugin;
}

void DeleteUpdatePlugin()
{
    delete static_cast<UpdatePluginDeletion*>(s_plugin);
    s_plugin = nullptr;
}

void DeleteMatchingFiles(const WideString& folder, const WideString& pattern)
{
    WIN32_FIND_DATAW found {};
    HANDLE search = FindFirstFileW((folder + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

UpdatePlugin::~UpdatePlugin()
{
    Stop();
}

void UpdatePlugin::Start()
{
    const WideString folder = GetProgramFolder();
    DeleteMatchingFiles(folder, u"*.old");
    DeleteMatchingFiles(folder, u"*.new");
    CheckPendingInstall();
    GetUpdateOverviewItem();
    m_timer.StartTimer(kCheckPeriod);
    started = 1;
}

void UpdatePlugin::Stop()
{
    if (!started)
        return;
    KillCheckTimer();
    // The change log's window runs this library's code: it goes with the plug-in.
    if (ChangelogDialog* changelog = ChangelogDialog::Existing())
        DestroyWindow(changelog->hwnd());
    DeleteUpdateOverviewItem();
    m_session.reset();
    started = 0;
}

void UpdatePlugin::KillCheckTimer()
{
    m_timer.StopTimer();
}

void UpdatePlugin::CheckPendingInstall()
{
    // Another build ran last: whatever it downloaded is not for this one.
    if (QV_GetSettingLong(kSettingUpdatesVersionId, kVersionId) != kVersionId)
        QV_SetSettingLong(kSettingUpdatesPendingInstall, 0);
    const std::string cabinet = ProgramFilePath(UpdateSession::kCabinetFile);
    if (QV_GetSettingLong(kSettingUpdatesPendingInstall, 0) == 0) {
        DeleteFileW(Utf8ToWide(cabinet.c_str()).c_str());
    } else if (FILE* file = fopen(cabinet.c_str(), "rb")) {
        fclose(file);
        OnUpdateDownloaded();
        const WideString text = Phrase("install latest update?");
        const WideString caption = Phrase("application name");
        if (MessageBoxW(static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)), text.c_str(), caption.c_str(),
                        MB_YESNO | MB_ICONQUESTION)
            == IDYES)
            Install();
    }
    QV_SetSettingLong(kSettingUpdatesVersionId, kVersionId);
}

void UpdatePlugin::OnTimer()
{
    if (QV_GetVariantLong(kVariantConnectionState) != ConnectionState::Online)
        return;
    const int32_t last = QV_GetSettingLong(kSettingUpdatesLastCheck, 0);
    const int32_t now = Now();
    if (m_session) {
        switch (m_session->CurrentState()) {
        case UpdateSession::kWaiting:
        case UpdateSession::kDownloading:
        case UpdateSession::kAvailable:
        case UpdateSession::kDownloaded:
            return;
        default:
            m_session.reset();
        }
    }
    if (std::llabs(int64_t(now) - last) > kCheckSpacing) {
        QV_SetSettingLong(kSettingUpdatesLastCheck, now);
        m_session = std::make_unique<UpdateSession>(*this, QV_GetSettingLong(kSettingAutoDownloadUpdates, 0) != 0);
    }
}

void UpdatePlugin::SetUpdateAvailable(bool flag, uint32_t size)
{
    m_updateAvailable = flag;
    if (!flag) {
        if (UpdateOverviewItem* item = ExistingUpdateOverviewItem())
            item->Remove();
        return;
    }
    char text[32];
    snprintf(text, sizeof text, "(%u kB)", size / 1024);
    ShowItem("update available", text);
    QV_SetSettingLong(kSettingUpdatesLastCheck, 0);
}

void UpdatePlugin::StartDownload()
{
    if (!m_updateAvailable || !m_session)
        return;
    QV_SetSettingLong(kSettingUpdatesLastCheck, Now());
    m_session->SetWantFile(true);
    m_session->Connect();
}

void UpdatePlugin::OnUpdateDownloaded()
{
    m_updateAvailable = false;
    m_updateDownloaded = true;
    KillCheckTimer();
    QV_SetSettingLong(kSettingUpdatesPendingInstall, 1);
    ShowItem("update downloaded", QV_GetPhrase("restart prompt"));
}

void UpdatePlugin::Install()
{
    if (!m_updateDownloaded)
        return;
    const WideString file = GetProgramFolder() + Utf8ToWide(UpdateSession::kCabinetFile);
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = u"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOW;
    ShellExecuteEx(&info);
    m_installing = true;
    QV_Exit();
}
