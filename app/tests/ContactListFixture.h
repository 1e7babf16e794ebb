// The contact list in the test's own process: the main window with its page of a group, contacts
// made in the store and put in groups, and readers of what the page shows.
#pragma once

#include "contacts/ContactItem.h"
#include "contacts/ContactList.h"
#include "contacts/ContactListView.h"
#include "contacts/ContactTabStrip.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"

#include "NearbyLocations.h"
#include "../../toolkit/tests/MenuDriver.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <DeviceTest.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// A section's header as Shown lists it.
inline std::string Header(const char* titleKey)
{
    return std::string("[") + QV_GetPhrase(titleKey) + "]";
}

struct Person {
    const char* name;
    int32_t status { 1 };
    int32_t member { 0 };
    int32_t blocked { 0 };
    double miles { -1 }; // north of the user; none when negative
    const char* customName { nullptr };
    const char* statusMessage { nullptr };
    int32_t deviceType { 0 };
};

// The position of the contact row of that display name among the view's rows, or -1.
inline int ContactRowIndex(ContactListView& view, const std::string& name)
{
    auto& rows = view.GetRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* row = dynamic_cast<ContactItem*>(rows[i].Get());
        if (row && WideToUtf8(row->DisplayName()) == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Opens a popup menu by `open` and chooses the item at `position` (separators count; -1
// dismisses it); returns how many items the menu showed.
inline int ChooseFromMenu(int position, const std::function<void()>& open)
{
    int items = 0;
    MenuDriver driver;
    driver.Post([&] {
        RECT item {};
        while (platform_test::PopupMenuItemRect(0, items, item))
            ++items;
        if (position < 0)
            platform_test::DismissPopupMenu();
        else
            platform_test::ChoosePopupMenuItem(position);
    });
    open();
    PlatformTest_RunUntilIdle();
    return items;
}

// Opens the menu of the view's row at `index` as a tap and hold does and chooses the item at
// `position` (separators count); returns how many items the menu showed.
inline int ChooseFromRowMenu(ListControl& view, int index, int position)
{
    RECT rect = view.GetItemRect(index);
    POINT at { rect.left + 30, (rect.top + rect.bottom) / 2 };
    ClientToScreen(view.hwnd(), &at);
    return ChooseFromMenu(position, [&] {
        SendMessageW(view.hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view.hwnd()), MAKELPARAM(at.x, at.y));
    });
}

// `count` unread messages from a contact, or in a group chat.
inline void AddUnread(HandleBlock* from, int count, bool group = false)
{
    for (int i = 0; i < count; ++i) {
        MessageData record {};
        record.size = sizeof record;
        record.mask = kMessageMaskSender | kMessageMaskTarget | kMessageMaskIsGroup;
        record.sender = group ? nullptr : reinterpret_cast<ContactHandle>(from);
        record.target = group ? from : nullptr;
        record.isGroup = group ? 1 : 0;
        MessageHandle message = QV_CreateMessage(&record);
        QV_UnreadMessageAdd(message);
        QV_ReleaseMessage(message);
    }
}

class ContactListTest : public testdevice::DeviceTest {
protected:
    ContactListTest()
    {
        // An account is stored: no sign-up wizard comes up over the list.
        QV_SetSettingString("connection.user", "demo");
        window = GetMainWindow();
        nearby::SetOwnLocation();
    }
    ~ContactListTest() override
    {
        testdevice::SaveScreenshotOnFailure("contact-list-");
        DeleteComponent(Components().contactList);
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
        for (ContactHandle contact : contacts)
            QV_ReleaseContact(contact);
        QV_API_Cleanup();
        platform_test::ResetShell();
    }

    ContactHandle Add(const Person& person, int64_t groupId = 0)
    {
        ContactData data {};
        data.size = sizeof data;
        data.mask = kContactMaskNickname | kContactMaskOnlineStatus | kContactMaskBlocked | kContactMaskCustomNickname;
        data.nickname = person.name;
        data.customNickname = person.customName ? person.customName : "";
        data.onlineStatus = person.status;
        data.blocked = person.blocked;
        if (person.statusMessage) {
            data.mask |= kContactMaskStatusMessage;
            data.statusMessage = person.statusMessage;
        }
        data.mask |= kContactMaskDeviceType;
        data.deviceType = person.deviceType;
        if (person.miles >= 0) {
            data.mask |= kContactMaskUserData;
            data.userData = nearby::UserDataMilesNorth(person.miles);
        }
        ContactHandle contact = QV_CreateContact(&data);
        if (data.userData)
            QV_ReleaseDataMap(data.userData);
        GroupHandle group = QV_GetGroup(groupId, 1);
        QV_SetGroupMember(group, contact, &person.member);
        QV_ReleaseGroup(group);
        contacts.push_back(contact);
        return contact;
    }

    // Opens the list on its contacts tab and paints it, which populates its page.
    ContactListView& Open()
    {
        ContactList* list = GetContactList();
        EXPECT_NE(list, nullptr);
        ShowContactsTab();
        return Paint();
    }

    // The contacts tab, as the user chooses it; the list starts on its home page.
    static void ShowContactsTab()
    {
        Components().contactList->TabStrip()->SelectTab(1);
    }

    // The group of that id, named; the caller releases it.
    static GroupHandle Room(int64_t id, const char* name, const char* description = nullptr)
    {
        GroupHandle room = QV_GetGroup(id, 1);
        GroupData data {};
        data.size = sizeof data;
        data.mask = kGroupMaskName | (description ? kGroupMaskDescription : 0);
        data.name = name;
        data.description = description;
        QV_SetGroupData(room, &data);
        return room;
    }

    ContactListView& Paint()
    {
        ContactListView& view = *Components().contactList->CurrentView();
        PlatformTest_RunUntilIdle();
        UpdateWindow(view.hwnd());
        PlatformTest_RunUntilIdle();
        return view;
    }

    // The names in each section, in order, by section key.
    static std::map<std::string, std::vector<std::string>> Sections(ContactListView& view)
    {
        std::map<std::string, std::vector<std::string>> sections;
        for (SharedHandle<ListSection>& section : view.Sections()) {
            auto& names = sections[section->key];
            for (SharedHandle<ListItem>& row : section->rows) {
                if (auto* contact = dynamic_cast<ContactItem*>(row.Get()))
                    names.push_back(WideToUtf8(contact->DisplayName()));
                else
                    names.push_back("<group>");
            }
        }
        return sections;
    }

    // What the list shows: headers as [title] and contact names.
    static std::vector<std::string> Shown(ContactListView& view)
    {
        std::vector<std::string> shown;
        for (SharedHandle<ListItem>& row : view.GetRows()) {
            if (auto* contact = dynamic_cast<ContactItem*>(row.Get()))
                shown.push_back(WideToUtf8(contact->DisplayName()));
            else if (auto* header = dynamic_cast<SectionHeaderItem*>(row.Get()))
                shown.push_back("[" + WideToUtf8(header->Text()) + "]");
            else
                shown.push_back("<group>");
        }
        return shown;
    }

    MainWindow* window { nullptr };
    std::vector<ContactHandle> contacts;
};
