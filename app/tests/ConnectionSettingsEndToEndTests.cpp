// The settings' connection tab in the running program: an HTTPS proxy switched on is taken only
// with a host and a port it can reach; until then "ok" says what is missing and stores nothing.
#include "ProgramEndToEnd.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <windows.h>

namespace {

std::u16string Phrase(const char* key)
{
    return Utf8ToWide(QV_GetPhrase(key));
}

class ConnectionSettingsProgram : public SignedInProgram {
protected:
    std::vector<WindowInfo> PageControls() { return ChildrenOf(Phrase("settings"), 2); }
    std::optional<WindowInfo> PageControl(const std::u16string& text)
    {
        for (const WindowInfo& control : PageControls())
            if (control.text == text)
                return control;
        return std::nullopt;
    }
    // The page's visible edit fields, top to bottom: the proxy's host and port.
    std::vector<WindowInfo> Fields() { return EditsOf(Phrase("settings")); }
    // "ok", and the message box it brings up, answered.
    std::string Confirm()
    {
        if (!SoftKey(0))
            return "<no soft key>";
        const std::string box = Box();
        if (!box.empty())
            AnswerBox(IDOK);
        return box;
    }
    // A setting as the program stored it in the device's registry; nothing of it stays cached in
    // this process for the tests after this one.
    static int32_t Stored(const char* name)
    {
        QV_API_Cleanup();
        const int32_t value = QV_GetSettingLong(name, 0);
        QV_API_Cleanup();
        return value;
    }
    static int32_t StoredProxyType() { return Stored("Connection/Proxy/Type"); }
};

TEST_P(ConnectionSettingsProgram, AProxyWithoutAHostOrAPortIsRefusedWithTheReason)
{
    ASSERT_TRUE(WaitFor([&] { return ContactsShown(); }));
    // "menu", "settings" (two above the last, "exit"), then Left from its first tab to its last,
    // "connection".
    ASSERT_TRUE(SoftKey(1));
    ASSERT_EQ(Device().Call("menu").text, "1");
    ASSERT_TRUE(Device().Key(VK_UP) && Device().Key(VK_UP) && Device().Key(VK_UP) && Device().Key(VK_RETURN)
                && Device().WaitIdle());
    ASSERT_TRUE(WaitFor([&] { return TopLevel(Phrase("settings")).has_value(); }));
    ASSERT_TRUE(Device().Key(VK_LEFT) && Device().WaitIdle());
    ASSERT_TRUE(WaitFor([&] { return PageControl(Phrase("https proxy")).has_value(); }));
    ASSERT_TRUE(Tap(*PageControl(Phrase("https proxy"))));
    ASSERT_EQ(Fields().size(), 2u) << "host and port";

    const std::string caption = WideToUtf8(Phrase("https proxy")) + "\n";
    EXPECT_EQ(Confirm(), caption + QV_GetPhrase("proxy host missing"));
    ASSERT_TRUE(TopLevel(Phrase("settings"))) << "still open";
    EXPECT_EQ(StoredProxyType(), 0);
    ASSERT_TRUE(Type(Fields().at(0), u"proxy.example.org"));
    ASSERT_TRUE(Type(Fields().at(1), u"0"));
    EXPECT_EQ(Confirm(), caption + QV_GetPhrase("proxy port invalid"));
    EXPECT_EQ(StoredProxyType(), 0);
    Screenshot("end-to-end-proxy-port-" + ScreenName() + ".png");

    // The port field has the focus with its text selected: the right one replaces it.
    ASSERT_TRUE(Device().Text(u"3128") && Device().WaitIdle());
    EXPECT_EQ(Confirm(), "");
    ASSERT_TRUE(WaitFor([&] { return !TopLevel(Phrase("settings")); }));
    EXPECT_EQ(StoredProxyType(), 1);
    EXPECT_EQ(Stored("Connection/Proxy/Port"), 3128);
}

INSTANTIATE_TEST_SUITE_P(Screens, ConnectionSettingsProgram, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

}
