// The user's public profile, as others see it in a contact's profile: names, gender,
// relationship, what they look for, date of birth and the age it gives, hometown (set with the
// geotag wizard), a text about themselves, tags and web sites, and who may see it all. It is the
// profile section "ext", written whole on "ok".
#pragma once

#include "accounts/ProfileVisibility.h"

#include <toolkit/CheckBox.h>
#include <toolkit/ComboBox.h>
#include <toolkit/EditControl.h>
#include <toolkit/ListControl.h>
#include <toolkit/PushButton.h>
#include <toolkit/ScrollPanelPage.h>
#include <toolkit/ScrollingLabel.h>

#include <api/Location.h>
#include <api/OwnedHandle.h>
#include <api/Types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ProfileEditPage : public ScrollPanelPage {
public:
    explicit ProfileEditPage(TabbedForm* host);

    void Apply() override;
    void Fill() override;
    const char* GetTitleKey() override { return "about me"; }
    const char* GetHeadingKey() override { return "my profile"; }
    void OnCommand(HWND window, WORD id, HWND control, WORD code) override;

    int32_t YearBase() const { return m_yearBase; }
    const LocationData& Hometown() const { return m_hometown; }
    // The names and the date of birth, in the order the page shows them.
    enum NamePart : size_t { Given, Middle, Family, NameCount };
    enum DobPart : size_t { DobDay, DobMonth, DobYear, DobCount };
    EditControl& FirstName() { return *m_names[Given]; }
    EditControl& MiddleName() { return *m_names[Middle]; }
    EditControl& Surname() { return *m_names[Family]; }
    EditControl& About() { return *m_aboutEdit; }
    EditControl& AgeField() { return *m_ageField; }
    EditControl& HometownField() { return *m_hometownField; }
    EditControl& TagEdit() { return *m_tags.edit; }
    EditControl& WebsiteEdit() { return *m_websites.edit; }
    PushButton& AddTagButton() { return *m_tags.add; }
    PushButton& AddWebsiteButton() { return *m_websites.add; }
    PushButton& GeotagButton() { return *m_editGeotagButton; }
    ListControl& Tags() { return *m_tags.list; }
    ListControl& Websites() { return *m_websites.list; }
    ComboBox& Visibility() { return m_visibility->Chooser(); }
    ComboBox& Gender() { return *m_genderChooser; }
    ComboBox& Relationship() { return *m_relationshipChooser; }
    ComboBox& Day() { return *m_dob[DobDay]; }
    ComboBox& Month() { return *m_dob[DobMonth]; }
    ComboBox& Year() { return *m_dob[DobYear]; }
    enum Box : size_t { Friendship, Dating, RelationshipBox, Networking, HideDob, HideAge, BoxCount };
    CheckBox& Check(Box box) { return *m_boxes[box]; }

private:
    // An edit whose "add" button appends its text as a removable line of the list under them.
    struct LineEditor {
        const char* heading;
        const char* key; // the profile entry that holds the lines
        std::unique_ptr<EditControl> edit;
        std::unique_ptr<PushButton> add;
        std::unique_ptr<ListControl> list;
    };

    void AddRows();
    // The chosen day, month or year of birth as stored; 0 for none.
    int DobValue(DobPart part);
    void UpdateDays();
    void UpdateAge();
    void AddLine(LineEditor& lines);
    void ShowHometown();
    // The own contact's user data; null without one.
    DataMapHandle OwnUserData() const;

    OwnedContact m_ownContact;
    int32_t m_yearBase { 0 };
    LocationData m_hometown {};
    std::unique_ptr<VisibilityChooser> m_visibility;
    std::vector<std::unique_ptr<ScrollingLabel>> m_captions;
    std::unique_ptr<EditControl> m_names[NameCount];
    std::unique_ptr<PushButton> m_editGeotagButton;
    std::unique_ptr<EditControl> m_hometownField;
    std::unique_ptr<ComboBox> m_relationshipChooser;
    std::unique_ptr<ComboBox> m_genderChooser;
    std::unique_ptr<EditControl> m_aboutEdit;
    std::unique_ptr<EditControl> m_ageField;
    std::unique_ptr<CheckBox> m_boxes[BoxCount];
    std::unique_ptr<ComboBox> m_dob[DobCount];
    LineEditor m_tags { "tags", "tags", {}, {}, {} };
    LineEditor m_websites { "websites", "urls", {}, {}, {} };
};
