// The tabs over the contact list in the running program, with a group whose name is far longer
// than the screen is wide: the name is shortened, so Home, Contacts and the group's drop-down
// arrow stay on the strip and the keys always leave a tab highlighted on it.
#include "ProgramEndToEnd.h"

#include <toolkit/ThemeManager.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kLongGroupName = "Neighbours of the allotments by the old canal lock";

class LongGroupName : public SignedInProgram {
protected:
    // The demo's group chat under the long name.
    void AmendServerData(const std::string& dataFile) override
    {
        const std::string shortName = "\"Test room\"";
        std::stringstream text;
        text << std::ifstream(dataFile).rdbuf();
        std::string data = text.str();
        const size_t at = data.find(shortName);
        ASSERT_NE(at, std::string::npos);
        data.replace(at, shortName.size(), std::string("\"") + kLongGroupName + "\"");
        std::ofstream(dataFile, std::ios::trunc) << data;
    }

    bool Key(UINT key) { return Device().Key(key) && Device().WaitIdle(); }

    // The main window's tab strip: its topmost child.
    std::optional<WindowInfo> Strip()
    {
        std::optional<WindowInfo> strip;
        for (const WindowInfo& window : ChildrenOf(u"Yarvo", 1))
            if (!strip || window.rect.top < strip->rect.top)
                strip = window;
        return strip;
    }
    // Pixels in from the strip's left or right end, by the screen's scale.
    int FromLeft(int pixels) { return Strip()->rect.left + pixels * GetParam().dpi / 96; }
    int FromRight(int pixels) { return Strip()->rect.right - 1 - pixels * GetParam().dpi / 96; }

    // Whether the tab at column x is the highlighted one: the top of its face there has the
    // selected tab's colour.
    bool HighlightedAt(int x)
    {
        const std::optional<WindowInfo> strip = Strip();
        const ColourTriple& top = GetThemeManager()->CurrentTheme()->SelectedTabGradient.top;
        for (int y = strip->rect.top; y < strip->rect.bottom; ++y)
            if (Device().Pixel(x, y) == RGB(top.red, top.green, top.blue))
                return true;
        return false;
    }
    bool TapStrip(int x)
    {
        const std::optional<WindowInfo> strip = Strip();
        return Device().Tap(x, (strip->rect.top + strip->rect.bottom) / 2) && Device().WaitIdle();
    }
};

TEST_P(LongGroupName, IsShortenedSoHomeContactsAndTheGroupArrowStayOnTheStrip)
{
    ASSERT_TRUE(WaitFor([&] { return ContactsShown(); }));
    ASSERT_TRUE(Strip());

    // Right to the group's tab: highlighted, and ending at the strip's right end, where its
    // arrow opens the list of groups.
    ASSERT_TRUE(Key(VK_RIGHT));
    ASSERT_TRUE(WaitFor([&] { return HighlightedAt(FromRight(4)); }));
    Screenshot("end-to-end-long-group-tab-" + ScreenName() + ".png");
    ASSERT_TRUE(TapStrip(FromRight(4)));
    ASSERT_EQ(Device().Call("menu").text, "1") << "the group's arrow opened its list";
    const std::string items = Device().Call("menu-items").text;
    EXPECT_NE(items.find(kLongGroupName), std::string::npos) << items;
    ASSERT_TRUE(Device().Call("menu-dismiss").ok && Device().WaitIdle());

    // Right wraps to Home and Left back to the group, each highlighted where it stands.
    ASSERT_TRUE(Key(VK_RIGHT));
    EXPECT_TRUE(WaitFor([&] { return HighlightedAt(FromLeft(4)); })) << "Home";
    ASSERT_TRUE(Key(VK_LEFT));
    EXPECT_TRUE(WaitFor([&] { return HighlightedAt(FromRight(4)); })) << "the group";

    // With the group's tab chosen, Home and Contacts are still there to be tapped.
    ASSERT_TRUE(TapStrip(FromLeft(4)));
    EXPECT_TRUE(WaitFor([&] { return HighlightedAt(FromLeft(4)); })) << "Home";
    ASSERT_TRUE(Key(VK_LEFT));
    ASSERT_TRUE(WaitFor([&] { return HighlightedAt(FromRight(4)); }));
    ASSERT_TRUE(ShowContactsTab());
    EXPECT_FALSE(HighlightedAt(FromRight(4))) << "Contacts took the highlight";
    EXPECT_FALSE(HighlightedAt(FromLeft(4)));
}

INSTANTIATE_TEST_SUITE_P(Screens, LongGroupName, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

}
