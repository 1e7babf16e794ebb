// The "[loc]" key: what it expands to, how it meets the identity page's field list, and when it
// makes the services send their identities again.
#include "LocationTest.h"

#include "LocationAutotextItem.h"

#include <memory>

namespace {

using locationtest::LocationTest;

class AutotextItemTest : public LocationTest {
protected:
    void SetUp() override
    {
        LocationTest::SetUp();
        OwnedService primary(QV_GetPrimaryService());
        QV_RegisterFunction(ServiceFunctionName(kServiceSetIdentity, primary.Get()).c_str(), &AutotextItemTest::OnSetIdentity,
                            this);
        item = std::make_unique<LocationAutotextItem>();
    }

    void TearDown() override
    {
        item.reset();
        LocationTest::TearDown();
    }

    static std::string Expand(const char* text)
    {
        AutoTextParse parse { text, {} };
        QV_EventRaise(kEventAutoTextParse, &parse);
        return parse.result;
    }

    void UseOutline(const char* status)
    {
        OwnedService primary(QV_GetPrimaryService());
        ExtendedServiceData outlines {};
        outlines.size = sizeof outlines;
        outlines.mask = kExtendedMaskStatusOutline;
        outlines.statusOutline = status;
        QV_SetExtendedServiceData(primary.Get(), &outlines);
    }

    void PlaceUser(const char* name, const char* country)
    {
        QV_RemoveDataMapEntry(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), "loc");
        SetOwnLocation(51.54f, -0.14f, name, country);
        QV_EventRaise(kEventUserDataUpdated, nullptr);
    }

    std::unique_ptr<LocationAutotextItem> item;
    std::vector<std::string> identities;

private:
    static intptr_t OnSetIdentity(void* context, void* parameter)
    {
        auto* record = static_cast<IdentityRecord*>(parameter);
        static_cast<AutotextItemTest*>(context)->identities.push_back(
            std::string(record->nickname ? record->nickname : "-") + "|" + (record->statusMessage ? record->statusMessage : "-"));
        return 1;
    }
};

TEST_F(AutotextItemTest, TheKeyStandsForTheNamedPlace)
{
    const struct {
        const char* name;
        const char* country;
        const char* text;
        const char* expanded;
    } cases[] = {
        { "Camden", "GB", "at [loc]", "at [Camden, GB]" },
        { "Camden", nullptr, "at [loc]", "at [Camden]" },
        { nullptr, "GB", "at [loc]", "at [Unknown]" },
        { "Camden", "GB", "[loc] or [loc]", "[Camden, GB] or [loc]" },
        { "Camden", "GB", "no key here", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PlaceUser(c.name, c.country);
        EXPECT_EQ(Expand(c.text), c.expanded);
    }
    QV_RemoveDataMapEntry(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), "loc");
    QV_EventRaise(kEventUserDataUpdated, nullptr);
    EXPECT_EQ(Expand("[loc]"), "[Unknown]") << "no location at all";
}

TEST_F(AutotextItemTest, AnExpansionIsCutTo127BytesOnACharacterBoundary)
{
    PlaceUser("Abcde\xC3\xB6", "DE");
    std::string text(120, 'x');
    text += "[loc]";
    const std::string expanded = Expand(text.c_str());
    // 120 x and "[Abcde" take 126 bytes: the umlaut's two would pass 127.
    EXPECT_EQ(expanded, std::string(120, 'x') + "[Abcde");
    EXPECT_LE(expanded.size(), AutotextItem::kLongestResult);
}

TEST_F(AutotextItemTest, FollowsTheItemsBeforeIt)
{
    PlaceUser("Camden", "GB");
    AutoTextParse parse { "[loc] [loc]", {} };
    std::snprintf(parse.result, sizeof parse.result, "%s", "[Camden, GB] [loc]");
    QV_EventRaise(kEventAutoTextParse, &parse);
    EXPECT_STREQ(parse.result, "[Camden, GB] [Camden, GB]") << "an earlier subscriber's output is expanded further";
}

TEST_F(AutotextItemTest, ListedInTheFieldsWhileThereIsRoom)
{
    AutotextFields fields {};
    QV_EventRaise(kEventAutoTextFields, &fields);
    ASSERT_EQ(fields.count, 1);
    EXPECT_STREQ(fields.key[0], "[loc]");
    EXPECT_STREQ(fields.description[0], QV_GetPhrase("my location"));

    AutotextFields full {};
    full.count = kAutotextMostFields;
    QV_EventRaise(kEventAutoTextFields, &full);
    EXPECT_EQ(full.count, kAutotextMostFields) << "a ninth item is not listed";
}

TEST_F(AutotextItemTest, ANewPlaceResendsTheIdentitiesThatUseTheKey)
{
    QV_EventRaise(kEventUserDataUpdated, nullptr);
    EXPECT_TRUE(identities.empty()) << "no outline uses the key";

    UseOutline("Out and about near [loc]");
    item = std::make_unique<LocationAutotextItem>();
    QV_EventRaise(kEventUserDataUpdated, nullptr);
    EXPECT_EQ(identities.size(), 1u) << "the first update after the start always checks";
    PlaceUser("Camden", "GB");
    ASSERT_EQ(identities.size(), 2u);
    EXPECT_EQ(identities.back(), "|Out and about near [loc]") << "the outline goes as it is, to be expanded when sent";
    PlaceUser("Camden", "GB");
    EXPECT_EQ(identities.size(), 2u) << "the same text sends nothing";
    PlaceUser("Hampstead", "GB");
    EXPECT_EQ(identities.size(), 3u);
}

}
