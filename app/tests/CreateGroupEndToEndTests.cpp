// Creating a group in the running program with a name that is taken: the server's refusal heads
// the page on as many lines as it needs, and the name stays on the form to be changed, not typed
// again.
#include "ProgramEndToEnd.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <toolkit/ThemeManager.h>

#include <windows.h>

#include <algorithm>
#include <utility>

namespace {

std::u16string Phrase(const char* key)
{
    return Utf8ToWide(QV_GetPhrase(key));
}

class CreateGroupProgram : public SignedInProgram {
protected:
    std::vector<WindowInfo> Fields() { return EditsOf(Phrase("create a group")); }

    // The lines of heading text in the wizard's heading bar (from its top to its page) and the
    // rightmost column they reach.
    std::pair<int, int> HeadingLines()
    {
        std::optional<WindowInfo> wizard = TopLevel(Phrase("create a group"));
        std::vector<WindowInfo> page = ChildrenOf(Phrase("create a group"), 1);
        if (!wizard || page.empty())
            return { 0, 0 };
        const COLORREF text = GetThemeManager()->CurrentTheme()->HeadingText;
        int lines = 0, rightmost = -1;
        bool inLine = false;
        for (int y = wizard->rect.top; y < page.front().rect.top; ++y) {
            bool inked = false;
            for (int x = wizard->rect.left; x < wizard->rect.right; ++x)
                if (Device().Pixel(x, y) == text) {
                    inked = true;
                    rightmost = std::max(rightmost, x);
                }
            lines += inked && !inLine ? 1 : 0;
            inLine = inked;
        }
        return { lines, rightmost };
    }
};

TEST_P(CreateGroupProgram, ATakenNameStaysOnTheFormUnderAHeadingThatSaysWhyWhole)
{
    ASSERT_TRUE(WaitFor([&] { return ContactsShown(); }));
    // "menu", then "groups" and its second item.
    ASSERT_TRUE(SoftKey(1));
    ASSERT_EQ(Device().Call("menu").text, "1");
    ASSERT_TRUE(DownToMenuItem("groups (menu)"));
    ASSERT_TRUE(Device().Key(VK_RIGHT) && Device().WaitIdle());
    ASSERT_TRUE(Device().Call("menu-choose 1").ok && Device().WaitIdle());
    ASSERT_TRUE(WaitFor([&] { return Fields().size() == 2; }));

    ASSERT_TRUE(Type(Fields().at(0), u"test room"));
    ASSERT_TRUE(SoftKey(0));
    ASSERT_TRUE(WaitFor([&] {
        return Control(R"({"cmd": "received", "user": "demo", "command": "GROUP CREATE"})").find("test room")
            != std::string::npos;
    }));
    ASSERT_TRUE(WaitFor([&] { return Fields().size() == 2; }));
    EXPECT_EQ(Fields().at(0).text, u"test room") << "kept, to be changed";
    EXPECT_EQ(Fields().at(1).text, Phrase("chat group"));
    // "A group of that name exists already" is longer than the small screen is wide.
    const auto [lines, rightmost] = HeadingLines();
    EXPECT_GE(lines, 1);
    if (GetParam().width == 240) {
        EXPECT_EQ(lines, 2);
    }
    EXPECT_LT(rightmost, TopLevel(Phrase("create a group"))->rect.right - 2) << "nothing runs off the bar";
    Screenshot("end-to-end-group-exists-" + ScreenName() + ".png");

    // The name put right goes through; a second tap on the spot at once would be a double tap,
    // which selects the word.
    ASSERT_TRUE(Device().Call("clock-advance 1000").ok);
    ASSERT_TRUE(Type(Fields().at(0), u" two"));
    ASSERT_TRUE(SoftKey(0));
    EXPECT_TRUE(WaitFor([&] {
        return Control(R"({"cmd": "received", "user": "demo", "command": "GROUP CREATE"})").find("test room two")
            != std::string::npos;
    }));
}

INSTANTIATE_TEST_SUITE_P(Screens, CreateGroupProgram, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

}
