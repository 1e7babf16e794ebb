// The plug-in object of updates.dll. Every five minutes while the user is signed in, and at most
// once every two hours, it asks the update service for a newer build; it offers the update on the
// home window, downloads it when the user asks (or at once with automatic downloads), and starts
// the installer, asking the program to close. At start it cleans up after an installation and
// offers an installation that is still pending.
#pragma once

#include "UpdateSession.h"

#include <api/Library.h>
#include <common/TextConversion.h>
#include <toolkit/Timer.h>

#include <memory>

// Integer, seconds since 1970 of the last check; 0 checks at the next tick.
inline constexpr const char* kSettingUpdatesLastCheck = "Updates/LastCheck";
// Integer: 1 while a downloaded update waits to be installed.
inline constexpr const char* kSettingUpdatesPendingInstall = "Updates/PendingInstallFlag";
// Integer: the version id of the build that last ran.
inline constexpr const char* kSettingUpdatesVersionId = "updates.versionid";
// Integer, default 0: nonzero downloads an update as soon as a check finds it.
inline constexpr const char* kSettingAutoDownloadUpdates = "Connection/AutoDownloadUpdates";
// Text and integer: the update service.
inline constexpr const char* kSettingUpdatesHost = "Updates/ServerHost";
inline constexpr const char* kSettingUpdatesPort = "Updates/ServerPort";

class UpdatePluginDeletion {
public:
    virtual ~UpdatePluginDeletion() = default;
};

class UpdatePlugin final : public Plugin, public UpdatePluginDeletion, public UpdateSession::Owner {
public:
    static constexpr int32_t kVersionId = 31;
    static constexpr UINT kCheckPeriod = 300000;
    static constexpr int32_t kCheckSpacing = 7200;

    UpdatePlugin() = default;
    ~UpdatePlugin() override;
    UpdatePlugin(const UpdatePlugin&) = delete;
    UpdatePlugin& operator=(const UpdatePlugin&) = delete;

    void Start() override;
    void Stop() override;
    const char* Name() override { return ""; }

    // The periodic check.
    void OnTimer();
    void SetUpdateAvailable(bool flag, uint32_t size) override;
    void OnUpdateDownloaded() override;
    // The user asked for the download of the update on offer.
    void StartDownload();
    // Starts the installer of the downloaded update and asks the program to close.
    void Install();

    bool UpdateAvailable() const { return m_updateAvailable; }
    bool UpdateDownloaded() const { return m_updateDownloaded; }
    bool Installing() const { return m_installing; }
    UpdateSession* Session() const { return m_session.get(); }

private:
    class CheckTimer final : public Timer {
    public:
        explicit CheckTimer(UpdatePlugin& plugin) : m_plugin(plugin) { }
        void OnTimer() override { m_plugin.OnTimer(); }

    private:
        UpdatePlugin& m_plugin;
    };

    void CheckPendingInstall();
    void KillCheckTimer();

    CheckTimer m_timer { *this };
    std::unique_ptr<UpdateSession> m_session;
    bool m_updateAvailable { false };
    bool m_updateDownloaded { false };
    bool m_installing { false };
};

// The one plug-in object, made on first use.
UpdatePlugin& GetUpdatePlugin();
// Deletes it when it exists (stopping it first).
void DeleteUpdatePlugin();

// Deletes every file of the folder (with its trailing backslash) whose name matches the pattern.
void DeleteMatchingFiles(const WideString& folder, const WideString& pattern);
