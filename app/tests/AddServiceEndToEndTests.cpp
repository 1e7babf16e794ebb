// Adding an account on another network in the running program, signed in as the demo account:
// the main menu's "add service", the network the server offers, its disclaimer, and the form the
// development server describes, filled in and sent until the server holds the new bridge.
#include "ProgramEndToEnd.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <windows.h>

namespace {

class AddServiceProgram : public SignedInProgram {
protected:
    std::u16string Title() { return Utf8ToWide(QV_GetPhrase("add service")); }
    // The wizard's visible windows at that depth below it (1 its own, 2 those of its form).
    std::vector<WindowInfo> WizardChildren(int depth) { return ChildrenOf(Title(), depth); }
    bool WizardShown() { return Find(u"", Title()).has_value(); }
    std::vector<WindowInfo> FormFields() { return EditsOf(Title()); }
};

TEST_P(AddServiceProgram, TheServersFormMakesANewBridge)
{
    ASSERT_TRUE(WaitFor([&] { return ContactsShown(); }));
    // "menu", then "add service", the first of its own items.
    ASSERT_TRUE(SoftKey(1));
    ASSERT_EQ(Device().Call("menu").text, "1");
    // The busy indicator fills the page while the wizard searches; once the search is over the
    // list of networks fills it in its place. The device clock is held until the indicator was
    // seen: the search is timed, and a slow test could otherwise find the list in its place.
    ASSERT_TRUE(Device().Call("clock-hold").ok);
    ASSERT_TRUE(DownToMenuItem("add service (menu)"));
    ASSERT_TRUE(Device().Key(VK_RETURN) && Device().WaitIdle());
    ASSERT_TRUE(WaitFor([&] { return WizardShown(); }));
    HWND busy = nullptr;
    for (const WindowInfo& child : WizardChildren(1))
        if (child.rect.bottom - child.rect.top > 100)
            busy = child.hwnd;
    ASSERT_NE(busy, nullptr) << "the busy indicator while searching";
    ASSERT_TRUE(Device().Call("clock-run").ok);
    std::optional<WindowInfo> list;
    ASSERT_TRUE(WaitFor([&] {
        for (const WindowInfo& child : WizardChildren(1))
            if (child.rect.bottom - child.rect.top > 100 && child.hwnd != busy && child.class_name != u"EDIT")
                list = child;
        return list.has_value();
    }));
    Screenshot("end-to-end-add-service-networks-" + ScreenName() + ".png");
    ASSERT_TRUE(Device().Tap((list->rect.left + list->rect.right) / 2, list->rect.top + 10) && Device().WaitIdle());
    // The disclaimer, then the server's form.
    ASSERT_TRUE(WaitFor([&] {
        for (const WindowInfo& child : WizardChildren(1))
            if (child.class_name == u"EDIT")
                return true;
        return false;
    }));
    ASSERT_TRUE(SoftKey(0));
    ASSERT_TRUE(WaitFor([&] { return FormFields().size() >= 2; }));
    Screenshot("end-to-end-add-service-form-" + ScreenName() + ".png");
    const std::vector<WindowInfo> fields = FormFields();
    ASSERT_TRUE(Type(fields[0], u"newcomer@testnet"));
    ASSERT_TRUE(Type(fields[1], u"secret"));
    ASSERT_TRUE(SoftKey(0));
    // The server took the form: the wizard closes and the account holds the bridge.
    ASSERT_TRUE(WaitFor([&] { return !WizardShown(); }));
    EXPECT_TRUE(WaitFor([&] {
        return Control(R"({"cmd": "bridges", "user": "demo"})").find("\"newcomer@testnet\"") != std::string::npos;
    }));
}

INSTANTIATE_TEST_SUITE_P(Screens, AddServiceProgram, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

}
