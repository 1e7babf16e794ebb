// The rows of the home page's own sections: a conversation with unread messages, an account with
// its state, the notice of an unsupported account, the row that adds an account, and the user's
// own profile. Each keeps what it shows (a duplicated handle) and asks its list to rebuild when
// that changes.
#pragma once

#include <toolkit/IconHandle.h>
#include <toolkit/ListItem.h>

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <api/OwnedSubscription.h>
#include <common/TextConversion.h>

#include <string>
#include <vector>

class OverviewWindow;

// A row of the page: a double tap and the menu request both activate it unless it says otherwise.
class OverviewRow : public ListItem {
public:
    void OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys) override;
    void ContextMenu(POINT screen) override;
};

// A conversation with unread messages: its name over their count, beside an envelope.
class UnreadItem : public OverviewRow {
public:
    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    int Height() override;

    // The first and second lines.
    virtual WideString Name() const = 0;
    virtual WideString Detail() const = 0;
};

class UnreadContactItem : public UnreadItem {
public:
    UnreadContactItem(OverviewWindow* owner, ContactHandle contact);

    void Activate() override;
    void ContextMenu(POINT screen) override;

    ContactHandle Contact() const { return m_contact.Get(); }
    WideString Name() const override;
    WideString Detail() const override;

    enum Command : UINT { ViewMessages = 1 };

private:
    OverviewWindow* m_owner { nullptr };
    OwnedContact m_contact;
};

class UnreadGroupItem : public UnreadItem {
public:
    UnreadGroupItem(OverviewWindow* owner, GroupHandle group);

    void Activate() override;
    void ContextMenu(POINT screen) override;

    GroupHandle Group() const { return m_group.Get(); }
    WideString Name() const override;
    WideString Detail() const override;

    enum Command : UINT { ViewMessages = 1 };

private:
    OverviewWindow* m_owner { nullptr };
    OwnedGroup m_group;
};

class ServiceItem : public OverviewRow {
public:
    enum class Condition { Offline, SignedIn, LoggingIn, LoggingOut };

    ServiceItem(OverviewWindow* owner, ServiceHandle service);

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    int Height() override;
    void Activate() override;
    void OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys) override;
    void ContextMenu(POINT screen) override;

    ServiceHandle Service() const { return m_service.Get(); }
    Condition CurrentCondition() const;
    // The three lines; the third is empty unless the account is offline.
    std::vector<WideString> Lines() const;
    // The menu box at the top right, in the row's coordinates.
    static RECT MenuBox(const RECT& row);

private:
    bool IsPrimary() const { return m_data.type == nullptr; }
    HICON LoadIcon(int size) const;
    static intptr_t OnServiceChanged(void* context, void* parameter);

    OverviewWindow* m_owner { nullptr };
    OwnedService m_service;
    ServiceData m_data {};
    ServiceTypeData m_typeData {};
    OwnedSubscription m_subscription;
};

class UnsupportedServiceItem : public OverviewRow {
public:
    explicit UnsupportedServiceItem(OverviewWindow* owner) : m_owner(owner) { }

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    int Height() override;
    void Activate() override;

private:
    OverviewWindow* m_owner { nullptr };
};

class AddServiceItem : public OverviewRow {
public:
    // The main menu's command that opens the add-service wizard.
    static constexpr WORD kAddServiceCommand = 40023;

    explicit AddServiceItem(OverviewWindow* owner) : m_owner(owner) { }

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    int Height() override;
    void Activate() override;

    // The networks the user can add, four at most, read once.
    const WideString& Networks();

private:
    OverviewWindow* m_owner { nullptr };
    WideString m_networks;
    bool m_networksRead { false };
};

class MyProfileItem : public OverviewRow {
public:
    explicit MyProfileItem(OverviewWindow* owner);

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    int Height() override;
    void Activate() override;

    ContactHandle OwnContact() const { return m_contact.Get(); }

private:
    static intptr_t OnContactChanged(void* context, void* parameter);
    void DropIcon();

    OverviewWindow* m_owner { nullptr };
    OwnedContact m_contact;
    int32_t m_iconSize { 0 };
    IconHandle m_icon;
    OwnedSubscription m_subscription;
};

// The row's text for a network list: the names of at most four types, the common ones first.
WideString NetworkListText(const std::vector<std::pair<int32_t, WideString>>& types, size_t read);
