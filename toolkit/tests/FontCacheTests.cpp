#include <toolkit/FontCache.h>

#include <api/Api.h>

#include "ToolkitTest.h"

#include <DeviceTest.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FontHeights, FollowTheScreenDensity)
{
    struct Case {
        int dpi, steps;
        LONG height;
    };
    const Case cases[] = {
        { 96, 16, -10 }, { 96, 18, -12 }, { 96, 20, -13 }, { 96, 14, -9 }, { 96, 24, -16 }, { 192, 16, -21 },
        { 192, 20, -26 }, { 131, 16, -14 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontHeightForSteps(c.dpi, c.steps), c.height) << c.dpi << " dpi, " << c.steps << " steps";
}

class FontCacheTest : public ToolkitTest {
protected:
    static LOGFONTW Described(Font* font)
    {
        LOGFONTW description {};
        if (font)
            GetObjectW(font->Handle(), sizeof(description), &description);
        return description;
    }
};

TEST_F(FontCacheTest, SizeSettingPicksTheSteps)
{
    struct Case {
        int setting;
        LONG normal, small, large;
    };
    const Case cases[] = { { 0, -10, -9, -13 }, { 1, -12, -10, -14 }, { 2, -13, -12, -16 }, { 5, -10, -9, -13 } };
    for (const Case& c : cases) {
        QV_SetSettingLong("Core/Display/Font/Size", c.setting);
        ResetFonts();
        EXPECT_EQ(Described(GetNormalFont()).lfHeight, c.normal) << c.setting;
        EXPECT_EQ(Described(GetSmallFont()).lfHeight, c.small) << c.setting;
        EXPECT_EQ(Described(GetLargeBoldFont()).lfHeight, c.large) << c.setting;
        EXPECT_EQ(Described(GetBoldFont()).lfWeight, FW_BOLD);
        EXPECT_EQ(Described(GetLinkFont()).lfUnderline, 1);
    }
}

TEST_F(FontCacheTest, DenserScreensGetLargerFonts)
{
    testdevice::ScreenScope screen(480, 640, 192, u"PocketPC");
    EXPECT_EQ(GetLogPixelsY(), 192);
    EXPECT_EQ(Described(GetNormalFont()).lfHeight, -21);
}

intptr_t CountRaise(void* context, void*)
{
    ++*static_cast<int*>(context);
    return 0;
}

TEST_F(FontCacheTest, NewFaceNameRecreatesFontsAndRefreshes)
{
    int refreshes = 0;
    Subscription* subscription = QV_EventSubscribe(CountRaise, kEventGuiRefresh, &refreshes, 0);
    EXPECT_EQ(GetFontName(), u"Tahoma");
    SetFontName(u"Tahoma");
    EXPECT_EQ(refreshes, 0);

    SetFontName(u"DejaVu Sans");
    EXPECT_EQ(refreshes, 1);
    char stored[64] = {};
    QV_GetSettingString("Core/Display/Font/Name", "", stored, sizeof(stored));
    EXPECT_STREQ(stored, "DejaVu Sans");
    EXPECT_EQ(std::u16string(Described(GetNormalFont()).lfFaceName), u"DejaVu Sans");
    QV_EventUnsubscribe(subscription);
}

TEST_F(FontCacheTest, LineHeightsAreMeasuredFromInk)
{
    int normal = GetLineHeight();
    int small = GetSmallLineHeight();
    EXPECT_GT(normal, 3);
    EXPECT_GT(small, 3);
    EXPECT_GE(normal, small);

    // After a reset the next call measures again, now at the larger size.
    QV_SetSettingLong("Core/Display/Font/Size", 2);
    ResetFonts();
    EXPECT_GT(GetLineHeight(), normal);
}

TEST_F(FontCacheTest, ShownTextDiffersFromTheDefaultCharacter)
{
    EXPECT_FALSE(FontCanDisplayText(u""));
    EXPECT_TRUE(FontCanDisplayText(u"Hello"));
    EXPECT_FALSE(FontCanDisplayText(u"\uE000\uE001"));
}

}
