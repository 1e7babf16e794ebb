// The pages of a contact's profile window: general (names, account, device, privileges, avatar
// and the user's own nickname for the contact), about me (the public profile) and location.
#pragma once

#include "map/MapView.h"

#include <toolkit/CheckBox.h>
#include <toolkit/EditControl.h>
#include <toolkit/ImageControl.h>
#include <toolkit/ListControl.h>
#include <toolkit/PushButton.h>
#include <toolkit/ScrollPanelPage.h>
#include <toolkit/ScrollingLabel.h>

#include <api/Location.h>
#include <api/Types.h>

#include <memory>

class ContactProfileWindow;

class ContactGeneralPage : public ScrollPanelPage {
public:
    enum Field : size_t { CustomNickname, Nickname, StatusMessage, UserId, Device, FieldCount };

    explicit ContactGeneralPage(ContactProfileWindow* window);

    void Apply() override;
    void Fill() override;
    void Layout() override;
    void OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    const char* GetTitleKey() override { return "general"; }
    const char* GetHeadingKey() override { return "contact profile"; }

    EditControl& FieldEdit(Field field) { return *m_edits[field]; }
    ListControl& Tags() { return *m_tags; }

private:
    ContactProfileWindow* m_window;
    std::unique_ptr<ImageControl> m_avatar;
    ContactHandle m_shown { nullptr }; // not owned: tells a new contact from a refresh
    std::unique_ptr<ScrollingLabel> m_labels[FieldCount];
    std::unique_ptr<EditControl> m_edits[FieldCount];
    std::unique_ptr<ScrollingLabel> m_tagsLabel;
    std::unique_ptr<ListControl> m_tags;
};

class ContactAboutPage : public ScrollPanelPage {
public:
    enum Field : size_t { FirstName, MiddleName, Surname, Relationship, Gender, Age, LocalTime, Dob, FieldCount };

    explicit ContactAboutPage(ContactProfileWindow* window);

    void Fill() override;
    void Layout() override;
    void OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    const char* GetTitleKey() override { return "about me"; }
    const char* GetHeadingKey() override { return "my profile"; }

    EditControl& FieldEdit(Field field) { return *m_values[field]; }
    EditControl& About() { return *m_about; }
    EditControl& Hometown() { return *m_hometownField; }
    PushButton& ViewMap() { return *m_viewMap; }
    CheckBox& LookingFor(size_t bit) { return *m_lookingFor[bit]; }
    ListControl& Tags() { return *m_tags; }
    ListControl& Websites() { return *m_websites; }

private:
    ContactProfileWindow* m_window;
    LocationData m_hometown {};
    std::unique_ptr<ScrollingLabel> m_labels[FieldCount];
    std::unique_ptr<EditControl> m_values[FieldCount];
    std::unique_ptr<ScrollingLabel> m_lookingForLabel;
    std::unique_ptr<CheckBox> m_lookingFor[4];
    std::unique_ptr<EditControl> m_about;
    std::unique_ptr<PushButton> m_viewMap;
    std::unique_ptr<EditControl> m_hometownField;
    std::unique_ptr<ListControl> m_websites;
    std::unique_ptr<ListControl> m_tags;
};

class ContactLocationPage : public ScrollPanelPage {
public:
    explicit ContactLocationPage(ContactProfileWindow* window);

    void Fill() override;
    const char* GetTitleKey() override { return "location"; }
    const char* GetHeadingKey() override { return "where am i"; }

    MapView& Map() { return *m_map; }
    EditControl& Address() { return *m_address; }

private:
    ContactProfileWindow* m_window;
    std::unique_ptr<MapView> m_map;
    std::unique_ptr<EditControl> m_address;
};
