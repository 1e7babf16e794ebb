// The main window of the running program, signed in as the demo account and tried as a user
// would: the contacts in their sections and order, type-ahead (also right after a tap on the
// contacts tab), and "exit" with its question.
#include "ProgramEndToEnd.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <windows.h>

namespace {

const std::vector<std::u16string> kDemoContacts {
    u"|", u"Alice", u"Dave", u"Echo Bot", u"Testnet Echo", // online, by name
    u"|", u"Bob",                                          // offline
};

TEST_P(SignedInProgram, ShowsTheContactsInTheirSectionsInOrderAndNarrowsThemByTypeAhead)
{
    // Presence comes in after the sign-in: the list is read until it settles.
    ASSERT_TRUE(WaitFor([&] { return ReadContactList() == kDemoContacts; }))
        << WideToUtf8(Join(ReadContactList()));
    Device().Key(VK_HOME);
    Device().WaitIdle();
    Screenshot("end-to-end-contactlist-" + ScreenName() + ".png");

    // Keypad digits as letters: 3-2-4-6 is "echo", at the start of a word.
    ASSERT_TRUE(Device().Text(u"3246"));
    ASSERT_TRUE(Device().WaitIdle());
    Screenshot("end-to-end-typeahead-" + ScreenName() + ".png");
    EXPECT_EQ(ReadContactList(), (std::vector<std::u16string> { u"|", u"Echo Bot", u"Testnet Echo" }));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Device().Key(VK_BACK));
    ASSERT_TRUE(Device().WaitIdle());
    EXPECT_EQ(ReadContactList(), kDemoContacts);
}

TEST_P(SignedInProgram, ExitAsksFirstWhileSignedInThenEndsInOrder)
{
    const std::string question = WideToUtf8(Utf8ToWide(QV_GetPhrase("confirm exit (title)")) + u"\n"
                                             + Utf8ToWide(QV_GetPhrase("confirm exit (prompt)")));
    // Once the user sees the contacts: the program has signed in too, not only the server.
    ASSERT_TRUE(WaitFor([&] { return ContactsShown(); }));
    // "menu", then the last item, "exit", as a keypad user reaches it.
    auto chooseExit = [&] {
        ASSERT_TRUE(SoftKey(1));
        ASSERT_EQ(Device().Call("menu").text, "1");
        ASSERT_TRUE(Device().Key(VK_UP) && Device().WaitIdle());
        ASSERT_TRUE(Device().Key(VK_RETURN));
        ASSERT_TRUE(Device().WaitIdle());
    };
    chooseExit();
    ASSERT_EQ(Box(), question);
    ASSERT_TRUE(AnswerBox(IDNO));
    EXPECT_TRUE(Running());
    EXPECT_TRUE(Find(u"", u"Yarvo"));
    EXPECT_TRUE(Online("demo"));

    chooseExit();
    ASSERT_EQ(Box(), question);
    Device().Call("box-answer " + std::to_string(IDYES));
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_TRUE(WaitFor([&] { return !Online("demo"); })) << "signed out as it ended";
}

// A tap on the contacts tab hands the keys to the list, as Left and Right do: typing narrows it.
TEST_P(SignedInProgram, TheContactsTabTappedHandsTypingToTheList)
{
    ASSERT_TRUE(WaitFor([&] { return ReadContactList() == kDemoContacts; }))
        << WideToUtf8(Join(ReadContactList()));
    ASSERT_TRUE(Device().Key(VK_LEFT) && Device().WaitIdle()) << "back to the home page";
    ASSERT_TRUE(ShowContactsTab());
    const std::optional<WindowInfo> list = ContactListWindow();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->focus) << "the list has the keys";
    ASSERT_TRUE(Device().Text(u"3246") && Device().WaitIdle());
    EXPECT_EQ(ReadContactList(), (std::vector<std::u16string> { u"|", u"Echo Bot", u"Testnet Echo" }));
}

INSTANTIATE_TEST_SUITE_P(Screens, SignedInProgram, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

}
