// The touch keyboard in the running program, used as a user with no other keyboard uses it: an
// address, a link and a smiley typed into the first-start wizard by taps on the input panel's
// keys, then the panel put away so that what lay under it can be tapped, and brought back by a
// tap on the field.
#include "ProgramEndToEnd.h"

#include <common/TextConversion.h>

#include <windows.h>

namespace {

// The keys as the panel shows them: four rows of ten in each layer, then Shift, the layer
// switch, space, backspace, Enter and "Hide".
constexpr const char16_t* kLetters[] = { u"1234567890", u"qwertyuiop", u"asdfghjkl'", u"zxcvbnm,.?" };
constexpr const char16_t* kSymbols[] = { u"1234567890", u"!@#$%^&*()", u"-_=+;:\"/\\'", u"<>[]{}~|,?" };
enum { kLayerKey = 1, kSpaceKey = 2, kHideKey = 5, kBottomKeys = 6 };

class InputPanelProgram : public ProgramOnScreen {
protected:
    std::optional<WindowInfo> Panel()
    {
        for (const WindowInfo& window : Windows())
            if (window.depth == 0 && window.class_name == u"SipWndClass")
                return window;
        return std::nullopt;
    }
    bool PanelShown()
    {
        std::optional<WindowInfo> panel = Panel();
        return panel && panel->visible;
    }

    // Taps the centre of a key: `column` of `columns` in `row` of the panel's five.
    bool TapKey(const WindowInfo& panel, int row, int column, int columns)
    {
        const int width = panel.rect.right - panel.rect.left;
        const int height = (panel.rect.bottom - panel.rect.top) / 5;
        const int keyWidth = width / columns;
        return Device().Tap(panel.rect.left + column * keyWidth + keyWidth / 2, panel.rect.top + row * height + height / 2)
            && Device().WaitIdle();
    }

    // Types the text by taps, switching layers where a character is only on the other one.
    void TypeOnPanel(const std::u16string& text)
    {
        std::optional<WindowInfo> panel = Panel();
        ASSERT_TRUE(panel && panel->visible);
        for (char16_t c : text) {
            if (c == u' ') {
                ASSERT_TRUE(TapKey(*panel, 4, kSpaceKey, kBottomKeys));
                continue;
            }
            auto find = [&](const char16_t* const* rows, int& row, int& column) {
                for (row = 0; row < 4; ++row) {
                    const std::u16string_view keys = rows[row];
                    if (const size_t at = keys.find(c); at != keys.npos) {
                        column = static_cast<int>(at);
                        return true;
                    }
                }
                return false;
            };
            int row = 0, column = 0;
            if (!find(m_symbols ? kSymbols : kLetters, row, column)) {
                ASSERT_TRUE(find(m_symbols ? kLetters : kSymbols, row, column)) << "no key for " << int(c);
                ASSERT_TRUE(TapKey(*panel, 4, kLayerKey, kBottomKeys));
                m_symbols = !m_symbols;
            }
            ASSERT_TRUE(TapKey(*panel, row, column, 10));
        }
    }

    bool m_symbols { false };
};

TEST_P(InputPanelProgram, AddressesLinksAndSmileysAreTypedByTapsAndThePanelGoesAwayAndComesBack)
{
    StartServer();
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return WizardOpen(); }));
    ASSERT_EQ(Fields().size(), 1u);
    ASSERT_TRUE(Tap(Fields()[0]));
    ASSERT_TRUE(WaitFor([&] { return PanelShown(); }));

    const std::u16string typed = u"me@x.org http://x/a-b :) (hi!); ";
    ASSERT_NO_FATAL_FAILURE(TypeOnPanel(typed));
    EXPECT_EQ(Fields().at(0).text, typed);
    Screenshot("end-to-end-input-panel-symbols-" + ScreenName() + ".png");

    // Put away, it leaves what it covered to the stylus: a tap where its "?" was types nothing.
    const WindowInfo panel = *Panel();
    ASSERT_TRUE(TapKey(panel, 4, kHideKey, kBottomKeys));
    EXPECT_FALSE(PanelShown());
    ASSERT_TRUE(TapKey(panel, 3, 9, 10));
    EXPECT_EQ(Fields().at(0).text, typed);

    // A tap on the field brings it back, in the layer it was left in.
    ASSERT_TRUE(Tap(Fields()[0]));
    ASSERT_TRUE(WaitFor([&] { return PanelShown(); }));
    ASSERT_NO_FATAL_FAILURE(TypeOnPanel(u"ok"));
    // The tap put the caret where it landed; the letters go there.
    const std::u16string now = Fields().at(0).text;
    EXPECT_EQ(now.size(), typed.size() + 2) << WideToUtf8(now);
    EXPECT_NE(now.find(u"ok"), std::u16string::npos) << WideToUtf8(now);
}

INSTANTIATE_TEST_SUITE_P(Screens, InputPanelProgram, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

}
