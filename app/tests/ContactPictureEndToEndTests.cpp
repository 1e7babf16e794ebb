// A contact's picture in the running program's contact list stays the picture while the user
// narrows the list by typing, clears it, and moves between the tabs.
#include "ProgramEndToEnd.h"

#include <windows.h>

namespace {

// Alice's picture in the demo data: a red disc on light grey.
constexpr COLORREF kAlicesRed = RGB(200, 60, 60);

class ContactPicture : public SignedInProgram {
protected:
    // Whether the picture's red shows in the icon column at the left of the page's rows.
    bool AlicesPictureShown()
    {
        const std::optional<WindowInfo> list = ContactListWindow();
        if (!list)
            return false;
        const int scale = GetParam().dpi / 96;
        for (int column : { 8, 12, 16 })
            for (int y = list->rect.top; y < list->rect.bottom; ++y)
                if (Device().Pixel(list->rect.left + column * scale, y) == kAlicesRed)
                    return true;
        return false;
    }
    bool Key(UINT key) { return Device().Key(key) && Device().WaitIdle(); }
    bool Typed(const std::u16string& text) { return Device().Text(text) && Device().WaitIdle(); }
};

TEST_P(ContactPicture, StaysThroughTypingAndTabSwitches)
{
    ASSERT_TRUE(WaitFor([&] { return ContactsShown(); }));
    // Her message read, the row shows her picture rather than the unread mark.
    ReadContactList();
    ASSERT_TRUE(WaitFor([&] { return AlicesPictureShown(); }));

    // Each step shows the picture at once: it is on the device by now.
    ASSERT_TRUE(Typed(u"3246")); // "echo": Alice's row goes
    EXPECT_FALSE(AlicesPictureShown());
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Key(VK_BACK));
    EXPECT_TRUE(AlicesPictureShown()) << "back after typing";
    ASSERT_TRUE(Typed(u"2")); // Alice's row stays
    EXPECT_TRUE(AlicesPictureShown()) << "narrowed to her";
    ASSERT_TRUE(Key(VK_BACK));
    ASSERT_TRUE(Key(VK_LEFT));
    ASSERT_TRUE(Key(VK_RIGHT));
    EXPECT_TRUE(AlicesPictureShown()) << "home and back";
    ASSERT_TRUE(Key(VK_RIGHT));
    EXPECT_TRUE(AlicesPictureShown()) << "on the group's page, where she is a member";
    ASSERT_TRUE(Key(VK_LEFT));
    EXPECT_TRUE(AlicesPictureShown()) << "the group's page and back";
    Screenshot("end-to-end-contact-picture-" + ScreenName() + ".png");
}

INSTANTIATE_TEST_SUITE_P(Screens, ContactPicture, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

}
