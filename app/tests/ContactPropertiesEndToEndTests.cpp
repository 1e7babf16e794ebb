// A contact's properties as a user opens them from the contact list: tap and hold the contact,
// "Properties" from its menu, then tap a tab of the window that opened.
#include "ProgramEndToEnd.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <windows.h>

#include <sstream>

namespace {

class ContactPropertiesEndToEnd : public SignedInProgram {
protected:
    // The visible top-level window of that title.
    std::optional<WindowInfo> TopLevel(const std::u16string& title)
    {
        for (const WindowInfo& window : Windows())
            if (window.depth == 0 && window.visible && window.text == title)
                return window;
        return std::nullopt;
    }
    // The visible windows at `depth` inside the top-level window `top`, in the tree's order.
    std::vector<WindowInfo> Inside(HWND top, int depth)
    {
        std::vector<WindowInfo> found;
        bool inside = false;
        for (const WindowInfo& window : Windows()) {
            if (window.depth == 0)
                inside = window.hwnd == top;
            else if (inside && window.depth == depth && window.visible)
                found.push_back(window);
        }
        return found;
    }
    // The page on show: the largest window below the tab strip.
    std::optional<WindowInfo> Page(HWND top)
    {
        auto area = [](const RECT& r) { return static_cast<long>(r.right - r.left) * (r.bottom - r.top); };
        std::optional<WindowInfo> page;
        for (const WindowInfo& window : Inside(top, 1))
            if (!page || area(window.rect) > area(page->rect))
                page = window;
        return page;
    }
    // Holds the stylus on a contact until its menu opens, lifts it and chooses "properties"; the
    // window that opens.
    std::optional<WindowInfo> OpenPropertiesByHolding(int x, int y)
    {
        const std::string at = " " + std::to_string(x) + " " + std::to_string(y);
        if (!Device().Call("down" + at).ok || !WaitFor([&] { return Device().Call("menu").text == "1"; }))
            return std::nullopt;
        Device().Call("up" + at);
        Device().WaitIdle();
        std::istringstream items(Device().Call("menu-items").text);
        std::string item;
        int position = 0;
        while (std::getline(items, item) && item != QV_GetPhrase("properties"))
            ++position;
        if (item != QV_GetPhrase("properties") || !Device().Call("menu-choose " + std::to_string(position)).ok)
            return std::nullopt;
        std::optional<WindowInfo> opened;
        WaitFor([&] {
            for (const WindowInfo& window : Windows())
                if (window.depth == 0 && window.visible && !window.text.empty() && window.text != u"Yarvo"
                    && !Inside(window.hwnd, 1).empty())
                    opened = window;
            return opened.has_value();
        });
        return opened;
    }
};

TEST_P(ContactPropertiesEndToEnd, TheWindowOpenedFromATapAndHoldMenuTakesTheFirstTapAndShowsThePictureWhole)
{
    ShowContactsTab();
    std::optional<WindowInfo> list = FocusContactList();
    ASSERT_TRUE(list);
    // Home selects the first section's header; Down the first contact under it.
    ASSERT_TRUE(Device().Key(VK_HOME) && Device().Key(VK_DOWN) && Device().WaitIdle());
    const std::optional<std::pair<int, int>> row = SelectionBand(*list, ListColumns(*list));
    ASSERT_TRUE(row);
    std::optional<WindowInfo> properties
        = OpenPropertiesByHolding((list->rect.left + list->rect.right) / 2, (row->first + row->second) / 2);
    ASSERT_TRUE(properties);
    ASSERT_TRUE(Device().WaitIdle());
    const std::string softKeys = Device().Call("softkeys").text;
    const std::optional<WindowInfo> general = Page(properties->hwnd);
    ASSERT_TRUE(general);

    // The picture heads the first page in rows of its own height, not cut down to one text field's.
    const std::vector<WindowInfo> controls = Inside(properties->hwnd, 2);
    ASSERT_GE(controls.size(), 3u);
    const WindowInfo& picture = controls.front();
    const auto field = std::find_if(controls.begin(), controls.end(), [](const WindowInfo& w) { return w.class_name == u"EDIT"; });
    ASSERT_NE(field, controls.end());
    EXPECT_GE(picture.rect.bottom - picture.rect.top, 2 * (field->rect.bottom - field->rect.top));
    Screenshot("end-to-end-contact-properties-" + ScreenName() + ".png");

    // One tap on the second tab shows its page and leaves the window in front.
    std::vector<WindowInfo> strip = Inside(properties->hwnd, 1);
    ASSERT_FALSE(strip.empty());
    const WindowInfo& tabs = *std::min_element(strip.begin(), strip.end(),
                                               [](const WindowInfo& a, const WindowInfo& b) { return a.rect.top < b.rect.top; });
    const int width = tabs.rect.right - tabs.rect.left;
    ASSERT_TRUE(Device().Tap(tabs.rect.left + width * 38 / 100, (tabs.rect.top + tabs.rect.bottom) / 2));
    ASSERT_TRUE(Device().WaitIdle());
    EXPECT_TRUE(TopLevel(properties->text).has_value());
    EXPECT_EQ(Device().Call("softkeys").text, softKeys) << "the properties window stays active";
    const std::optional<WindowInfo> shown = Page(properties->hwnd);
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->hwnd, general->hwnd) << "the first tap chose the tab";
}

INSTANTIATE_TEST_SUITE_P(Screens, ContactPropertiesEndToEnd, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

}
