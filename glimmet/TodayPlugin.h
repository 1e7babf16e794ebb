// The plug-in object of glimmet.dll in the program's process: it mirrors the primary service, the
// connection state and the unread count into the shared data the home screen draws, and puts the
// item on the home screen or takes it off when the user switches the option, and at uninstall.
#pragma once

#include <api/Library.h>
#include <api/OwnedSubscription.h>
#include <api/Types.h>

class TodayPluginDeletion {
public:
    virtual ~TodayPluginDeletion() = default;
};

class TodayPlugin final : public Plugin, public TodayPluginDeletion {
public:
    TodayPlugin() = default;
    ~TodayPlugin() override;
    TodayPlugin(const TodayPlugin&) = delete;
    TodayPlugin& operator=(const TodayPlugin&) = delete;

    void Start() override;
    void Stop() override;
    const char* Name() override { return ""; }

private:
    static intptr_t OnServiceChanged(void* context, void* parameter);
    static intptr_t OnUnreadChanged(void* context, void* parameter);
    static intptr_t OnGlimmetEnabled(void* context, void* parameter);
    static intptr_t OnUninstall(void* context, void* parameter);
    // Whether the item is on the home screen of this kind of phone.
    static bool IsItemInstalled();
    void Unsubscribe();

    OwnedSubscription m_serviceSubscription;
    OwnedSubscription m_stateSubscription;
    OwnedSubscription m_unreadSubscription;
    OwnedSubscription m_enabledSubscription;
    OwnedSubscription m_uninstallSubscription;
};

// The one plug-in object, made on first use.
TodayPlugin& GetTodayPlugin();
// Deletes it when it exists.
void DeleteTodayPlugin();
