// The tabs along the top of the contact list: the home page, the user's contacts (of every
// account or of one), then the group chats, one tab each or one tab with a drop-down of them all
// ("Clist/TabPerGroup"). Choosing a tab shows its page; the tabs are made anew when groups,
// accounts or the signed-in user change.
#pragma once

#include <toolkit/ScrollingTabStrip.h>

#include <api/OwnedHandle.h>
#include <api/OwnedSubscription.h>
#include <api/Types.h>

#include <cstdint>
#include <string>
#include <vector>

class ContactTabStrip : public ScrollingTabStrip {
public:
    explicit ContactTabStrip(HWND parent);
    ~ContactTabStrip() override;

    // Makes the tabs anew and keeps the selection within them.
    virtual void Rebuild();
    // Shows the page of the tab at `index`.
    virtual void Select(int index);
    // Makes the tabs anew and shows the first one, the home page.
    void RebuildOnFirstTab();

    void NotifySelectionChanged(int index) override;
    bool PerGroupTabs() const { return m_perGroupTabs; }

protected:
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;

private:
    static intptr_t OnGroupsOrServicesChanged(void* context, void* parameter);
    static intptr_t OnUserChanged(void* context, void* parameter);

    bool m_perGroupTabs { false };
    OwnedSubscription m_groupsChangedSubscription;
    OwnedSubscription m_servicesChangedSubscription;
    OwnedSubscription m_userChangedSubscription;
};

// The home page's tab: the program's icon alone.
class OverviewTab : public TabIcon {
public:
    static constexpr UINT kIconResource = 174;
    OverviewTab();

    int Width() override;
};

// A text tab that opens a popup of choices on Enter or a tap on its drop-down mark.
class DropDownTab : public TextTab {
public:
    using TextTab::TextTab;

    void Draw(HDC dc, const RECT& rect) override;
    int Width() override;
    void OnStylusDown(HWND strip, BOOL doubleTap, int x, int y, UINT keys) override;

protected:
    // Runs a popup at the bottom-left of the strip's selected tab; the chosen command or 0.
    static UINT TrackBelowTab(HWND strip, HMENU menu);
    // The icon part loaded from a module's resources; the program's icon shown already stays.
    void SetIconResource(HMODULE module, LPCWSTR resource);
    // A reference to this tab while a popup's modal loop runs: a rebuild meanwhile drops the
    // strip's own. Empty when the strip holds it no more.
    SharedHandle<Tab> Hold();
    bool Listed();

private:
    // Which resource the icon was loaded from (a number, or a name kept as text), and its size.
    HMODULE m_iconModule { nullptr };
    int m_iconSize { 0 };
    uintptr_t m_iconNumber { 0 };
    std::u16string m_iconName;
};

// The user's contacts, of every account or of the one chosen in its popup.
class ServicesTab : public DropDownTab {
public:
    static constexpr int kMostServices = 32;

    ServicesTab();

    void OnKey(HWND strip, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    // Shows the contacts of the service at `index` (out of range: of every service).
    void Show(int index);

    int CurrentIndex() const { return m_currentIndex; }
    int ServiceCount() const { return static_cast<int>(m_services.size()); }
    // The popup's command of the service at `index`; "all services" is 1.
    static UINT CommandOf(int index) { return static_cast<UINT>(index + 2); }

private:
    int32_t m_currentIndex { -1 };
    std::vector<OwnedService> m_services;
};

// One group chat.
class GroupTab : public TextTab {
public:
    explicit GroupTab(GroupHandle group);

    GroupHandle Group() const { return m_group.Get(); }

private:
    OwnedGroup m_group;
};

// Every group chat behind one tab: the one shown, and the others in its popup.
class GroupsTab : public DropDownTab {
public:
    GroupsTab();

    void OnKey(HWND strip, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    // Shows the group of that id.
    void SelectGroup(int64_t id);

    GroupHandle Group() const { return m_group.Get(); }
    int64_t GroupId() const { return m_groupId; }

private:
    OwnedGroup m_group;
    int64_t m_groupId { 0 };
    // The popup's commands, by position: the group ids in the order shown.
    std::vector<int64_t> m_popupIds;
};
