#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>

#include "ToolkitTest.h"

#include <DeviceTest.h>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kBasic = "2048";      // privileges of an account without the premium state
constexpr const char* kPremium = "1050624"; // 0x800 | 0x100000

intptr_t CountRaise(void* context, void*)
{
    ++*static_cast<int*>(context);
    return 0;
}

class ThemeManagerTest : public ToolkitTest {
protected:
    void TearDown() override
    {
        if (refreshSubscription)
            QV_EventUnsubscribe(refreshSubscription);
        ToolkitTest::TearDown();
    }

    void CountRefreshes() { refreshSubscription = QV_EventSubscribe(CountRaise, "GUIRefresh", &refreshes, 0); }
    static std::string StoredTheme()
    {
        char stored[64] = {};
        QV_GetSettingString("Display/Theme", "<none>", stored, sizeof(stored));
        return stored;
    }
    static std::string Name(const Theme* theme)
    {
        char name[260] = {};
        return const_cast<Theme*>(theme)->Name(name, sizeof(name));
    }

    int refreshes { 0 };
    Subscription* refreshSubscription { nullptr };
};

TEST_F(ThemeManagerTest, ListsTheFiveThemesInOrder)
{
    ThemeManager* manager = GetThemeManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(GetThemeManager(), manager) << "one per module";
    EXPECT_EQ(manager->CurrentIndex(), 0u) << "classic until a theme is chosen";
    const char* names[] = { "classic", "ice", "terminal", "cute", "summer" };
    ASSERT_EQ(manager->ThemeCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        char name[260] = "untouched";
        manager->GetThemeName(i, name, sizeof(name));
        EXPECT_STREQ(name, names[i]);
    }
    char name[260] = "untouched";
    manager->GetThemeName(5, name, sizeof(name));
    EXPECT_STREQ(name, "untouched");
    char version[16] = {};
    EXPECT_STREQ(manager->CurrentTheme()->Version(version, sizeof(version)), "V1.0");
    char cut[4] = {};
    manager->GetThemeName(2, cut, sizeof(cut));
    EXPECT_STREQ(cut, "ter") << "a short buffer gets a cut, terminated name";
}

TEST_F(ThemeManagerTest, StartsWithTheStoredThemeWhateverThePremiumState)
{
    struct Case {
        const char* stored;
        const char* privileges;
        uint32_t index;
    };
    const Case cases[] = {
        { "terminal", kBasic, 2 }, { "terminal", "", 2 }, { "summer", kPremium, 4 }, { "cute", kBasic, 3 },
        { "Terminal", kPremium, 0 }, { "nothing", kPremium, 0 }, { "", kPremium, 0 },
    };
    for (const Case& c : cases) {
        ReleaseThemeManager();
        QV_API_Cleanup();
        QV_SetSettingString("Display/Theme", c.stored);
        QV_SetVariantString("my_profile/privileges", c.privileges);
        ThemeManager* manager = GetThemeManager();
        EXPECT_EQ(manager->CurrentIndex(), c.index) << c.stored;
        char expected[260] = {};
        manager->GetThemeName(c.index, expected, sizeof(expected));
        EXPECT_EQ(Name(manager->CurrentTheme()), expected);
    }
}

TEST_F(ThemeManagerTest, SelectThemeFollowsThePremiumRules)
{
    struct Case {
        const char* privileges;
        uint32_t from, to;
        bool changes;
    };
    const Case cases[] = {
        { kPremium, 0, 1, true },  { kPremium, 1, 2, true }, { kPremium, 4, 0, true },
        { kBasic, 0, 1, false },   { "", 0, 3, false },      { kBasic, 2, 0, true }, { "", 4, 0, true },
        { kPremium, 2, 2, false }, { kPremium, 0, 5, false }, { kBasic, 0, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.privileges) + " " + std::to_string(c.from) + " -> " + std::to_string(c.to));
        ReleaseThemeManager();
        QV_API_Cleanup();
        char fromName[260] = {};
        QV_SetVariantString("my_profile/privileges", kPremium);
        GetThemeManager()->GetThemeName(c.from, fromName, sizeof(fromName));
        ReleaseThemeManager();
        QV_SetSettingString("Display/Theme", fromName);
        QV_SetVariantString("my_profile/privileges", c.privileges);
        ThemeManager* manager = GetThemeManager();
        ASSERT_EQ(manager->CurrentIndex(), c.from);
        refreshes = 0;
        CountRefreshes();

        manager->SelectTheme(c.to);

        uint32_t now = c.changes ? c.to : c.from;
        EXPECT_EQ(manager->CurrentIndex(), now);
        char nowName[260] = {};
        manager->GetThemeName(now, nowName, sizeof(nowName));
        EXPECT_EQ(Name(manager->CurrentTheme()), nowName);
        EXPECT_EQ(StoredTheme(), nowName);
        EXPECT_EQ(refreshes, c.changes ? 1 : 0);
        QV_EventUnsubscribe(refreshSubscription);
        refreshSubscription = nullptr;
    }
}

TEST_F(ThemeManagerTest, GoingOnlineTakesPremiumLooksFromOtherAccounts)
{
    struct Case {
        const char* privileges;
        int32_t state;
        bool reverts;
    };
    const Case cases[] = {
        { kBasic, 100, true }, { "", 100, true }, { kPremium, 100, false }, { kBasic, 40, false }, { kBasic, 130, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.privileges) + " state " + std::to_string(c.state));
        ReleaseThemeManager();
        QV_API_Cleanup();
        ResetFonts();
        QV_SetSettingString("Display/Theme", "cute");
        SetFontName(u"DejaVu Serif");
        QV_SetVariantString("my_profile/privileges", c.privileges);
        ThemeManager* manager = GetThemeManager();
        ASSERT_EQ(manager->CurrentIndex(), 3u);
        EXPECT_EQ(GetFontName(), u"DejaVu Serif");
        refreshes = 0;
        CountRefreshes();

        QV_SetVariantLong("connection.state", c.state);

        EXPECT_EQ(manager->CurrentIndex(), c.reverts ? 0u : 3u);
        EXPECT_EQ(GetFontName(), c.reverts ? u"Tahoma" : u"DejaVu Serif");
        EXPECT_EQ(StoredTheme(), c.reverts ? "classic" : "cute");
        EXPECT_EQ(refreshes, c.reverts ? 2 : 0) << "the face and the theme each refresh once";
        QV_EventUnsubscribe(refreshSubscription);
        refreshSubscription = nullptr;
    }
}

TEST_F(ThemeManagerTest, AReleasedManagerStopsListeningAndComesBackFresh)
{
    QV_SetSettingString("Display/Theme", "ice");
    GetThemeManager();
    ReleaseThemeManager();
    QV_SetVariantString("my_profile/privileges", kBasic);
    QV_SetVariantLong("connection.state", 100); // would crash in a dangling subscription
    EXPECT_EQ(StoredTheme(), "ice");
    EXPECT_EQ(GetThemeManager()->CurrentIndex(), 1u);
}

}
