// The contact list's home page: the user's unread conversations, accounts and profile in sections
// of its own, and the sections plug-ins make and fill through the named functions
// "Overview/CreateSection", "Overview/AddStaticItem", "Overview/UpdateStaticItem" and
// "Overview/DeleteItem", whose rows raise the "Overview/Item/..." events their owners answer.
#pragma once

#include <toolkit/SectionedListControl.h>
#include <toolkit/TextItem.h>

#include <api/HomeWindow.h>
#include <api/OwnedSubscription.h>
#include <api/Types.h>

#include <memory>
#include <vector>

class OverviewWindow : public SectionedListControl {
public:
    static constexpr const char* kMessagesSection = "MESSAGES";
    static constexpr const char* kServicesSection = "SERVICES";
    static constexpr const char* kProfileSection = "PROFILE";
    // The program's picture drawn in the list's corner by themes that have one.
    static constexpr UINT kBackgroundResource = 114;

    explicit OverviewWindow(HWND parent);
    ~OverviewWindow() override;

    // The first section of that key, or null.
    ListSection* FindSection(const char* key);
    // Each built-in section's rows made anew from the store, then the list rebuilt.
    void RebuildMessages();
    void RebuildServices();
    void RebuildProfile();
    // A service has a type this program does not support: the services section says so.
    bool UnsupportedNotice() const { return m_unsupportedNotice; }

    // The named functions; each finds the overview through the contact list and returns 0
    // without one.
    static intptr_t CreateSection(void* context, void* parameter);
    static intptr_t AddStaticItem(void* context, void* parameter);
    static intptr_t UpdateStaticItem(void* context, void* parameter);
    static intptr_t DeleteItem(void* context, void* parameter);

protected:
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;

private:
    void FillMessages(ListSection& section);
    void FillServices(ListSection& section);
    void FillProfile(ListSection& section);
    void Refill(const char* key, void (OverviewWindow::*fill)(ListSection&));
    SharedHandle<ListSection> AppendSection(const char* key, const char* title, bool first);
    // The section a plug-in's handle stands for, or null when the handle is none of this window's.
    ListSection* SectionOfHandle(const void* handle);

    static intptr_t OnServicesChanged(void* context, void* parameter);
    static intptr_t OnServiceUnsupported(void* context, void* parameter);
    static intptr_t OnUserChanged(void* context, void* parameter);

    OwnedSubscription m_unreadSubscription;
    OwnedSubscription m_unsupportedSubscription;
    OwnedSubscription m_supportedListSubscription;
    OwnedSubscription m_servicesSubscription;
    OwnedSubscription m_primaryServiceSubscription;
    OwnedSubscription m_userSubscription;
    bool m_unsupportedNotice { false };
    // The cells handed to plug-ins as section handles; each holds its section while the window lives.
    std::vector<std::unique_ptr<SharedHandle<ListSection>>> m_sectionHandles;
};

// A plug-in's row: an icon, a title and a subtitle, whose Enter, taps and menu request are raised
// as the "Overview/Item/..." events with the row itself as the item handle.
class OverviewStaticItem : public TextItem {
public:
    OverviewStaticItem(const char* title, const char* subtitle, HMODULE iconModule, LPCWSTR iconResource);

    void Activate() override;
    void OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys) override;
    void ContextMenu(POINT screen) override;

    // Null texts and an incomplete icon leave what the row shows.
    void Update(const char* title, const char* subtitle, HMODULE iconModule, LPCWSTR iconResource);
    const std::u16string& Title() const { return m_firstLine; }
    const std::u16string& Subtitle() const { return m_secondLine; }
    HICON Icon() const { return m_icon.Get(); }

    // The icon edge of every overview row: by the height of two small lines.
    static int RowIconSize();
};
