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

// A caption and a value field for each entry of a caption table, made in the table's order. The
// fields are read-only but the one at `editable`, which shows `cue` while empty.
template <size_t N>
struct CaptionedFields {
    CaptionedFields(HWND parent, const char* const (&captions)[N], size_t editable = N, const char* cue = nullptr);

    std::unique_ptr<ScrollingLabel> labels[N];
    std::unique_ptr<EditControl> values[N];
};

// A page that shows the contact of its profile window.
class ContactProfilePage : public ScrollPanelPage {
protected:
    explicit ContactProfilePage(ContactProfileWindow* window);

    ContactProfileWindow* m_window;
};

class ContactGeneralPage : public ContactProfilePage {
public:
    enum Field : size_t { CustomNickname, Nickname, StatusMessage, UserId, Device, FieldCount };

    explicit ContactGeneralPage(ContactProfileWindow* window);

    void Apply() override;
    void Fill() override;
    void Layout() override;
    void OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    const char* GetTitleKey() override { return "general"; }
    const char* GetHeadingKey() override { return "contact profile"; }

    EditControl& FieldEdit(Field field) { return *m_fields.values[field]; }
    ListControl& Tags() { return *m_tags; }

private:
    std::unique_ptr<ImageControl> m_avatar;
    ContactHandle m_shown { nullptr }; // not owned: tells a new contact from a refresh
    CaptionedFields<FieldCount> m_fields;
    std::unique_ptr<ScrollingLabel> m_tagsLabel;
    std::unique_ptr<ListControl> m_tags;
};

class ContactAboutPage : public ContactProfilePage {
public:
    enum Field : size_t { FirstName, MiddleName, Surname, Relationship, Gender, Age, LocalTime, Dob, FieldCount };

    explicit ContactAboutPage(ContactProfileWindow* window);

    void Fill() override;
    void Layout() override;
    void OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    const char* GetTitleKey() override { return "about me"; }
    const char* GetHeadingKey() override { return "my profile"; }

    EditControl& FieldEdit(Field field) { return *m_fields.values[field]; }
    EditControl& About() { return *m_about; }
    EditControl& Hometown() { return *m_hometownField; }
    PushButton& ViewMap() { return *m_viewMap; }
    CheckBox& LookingFor(size_t bit) { return *m_lookingFor[bit]; }
    ListControl& Tags() { return *m_tags; }
    ListControl& Websites() { return *m_websites; }

private:
    LocationData m_hometown {};
    CaptionedFields<FieldCount> m_fields;
    std::unique_ptr<ScrollingLabel> m_lookingForLabel;
    std::unique_ptr<CheckBox> m_lookingFor[4];
    std::unique_ptr<EditControl> m_about;
    std::unique_ptr<PushButton> m_viewMap;
    std::unique_ptr<EditControl> m_hometownField;
    std::unique_ptr<ListControl> m_websites;
    std::unique_ptr<ListControl> m_tags;
};

class ContactLocationPage : public ContactProfilePage {
public:
    explicit ContactLocationPage(ContactProfileWindow* window);

    void Fill() override;
    const char* GetTitleKey() override { return "location"; }
    const char* GetHeadingKey() override { return "where am i"; }

    MapView& Map() { return *m_map; }
    EditControl& Address() { return *m_address; }

private:
    std::unique_ptr<MapView> m_map;
    std::unique_ptr<EditControl> m_address;
};
