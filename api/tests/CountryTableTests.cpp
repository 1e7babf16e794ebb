#include <api/Countries.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

struct FlagCase {
    const char* code;
    int32_t x;
    int32_t width;
};

TEST(CountryFlags, CellsOfTellingCodes)
{
    const FlagCase cases[] = {
        { "AD", 0, 16 },    { "GB", 1184, 16 }, { "GG", 1184, 16 }, { "IM", 1184, 16 }, { "JE", 1184, 16 },
        { "CH", 658, 11 },  { "NP", 2579, 9 },  { "ZW", 3840, 16 }, { "BL", 16 * 72, 16 },
        { "FR", 16 * 72, 16 }, { "MF", 16 * 159, 16 }, { "NL", 16 * 159, 16 }, { "AQ", 16 * 9, 16 },
    };
    for (const FlagCase& c : cases) {
        int32_t x = -1, y = -1, width = -1, height = -1;
        ASSERT_EQ(QV_GetCountryFlagOffset(c.code, &x, &y, &width, &height), 1) << c.code;
        EXPECT_EQ(x, c.x) << c.code;
        EXPECT_EQ(y, 0) << c.code;
        EXPECT_EQ(width, c.width) << c.code;
        EXPECT_EQ(height, 11) << c.code;
    }
}

TEST(CountryFlags, UnknownCodesWriteNothing)
{
    for (const char* code : { "gb", "GBR", "", "G", "CS", " GB", "XK" }) {
        int32_t x = 7, y = 7, width = 7, height = 7;
        EXPECT_EQ(QV_GetCountryFlagOffset(code, &x, &y, &width, &height), 0) << code;
        EXPECT_EQ(x + y + width + height, 28) << code;
    }
}

// Every code of the table has a flag inside the strip, and apart from the five borrowed flags no
// two codes share a cell.
TEST(CountryFlags, EveryCodeHasItsOwnCellInsideTheStrip)
{
    std::set<int32_t> cells;
    int known = 0;
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            const char code[3] = { a, b, 0 };
            int32_t x = 0, y = 0, width = 0, height = 0;
            if (!QV_GetCountryFlagOffset(code, &x, &y, &width, &height))
                continue;
            ++known;
            EXPECT_LE(x + width, 3856) << code;
            std::string text(code);
            if (text != "BL" && text != "GG" && text != "IM" && text != "JE" && text != "MF") {
                EXPECT_TRUE(cells.insert(x / 16).second) << code;
            }
        }
    }
    EXPECT_EQ(known, 246);
    EXPECT_EQ(cells.size(), 241u);
}

struct CentroidCase {
    const char* code;
    float latitude;
    float longitude;
    int32_t zoom;
};

TEST(CountryCentroids, TellingRows)
{
    const CentroidCase cases[] = {
        { "GB", 55.3781f, -3.43597f, 4 }, { "US", 37.0902f, -95.7129f, 2 }, { "RU", 61.524f, 105.319f, 1 },
        { "AQ", -75.251f, -0.071389f, 1 }, { "FR", 46.2276f, 2.21375f, 4 }, { "CH", 46.8182f, 8.22751f, 6 },
        { "GI", 36.1377f, -5.34537f, 12 }, { "VA", 41.9039f, 12.452f, 14 },
        // Unknown codes.
        { "gb", 0, 0, 1 }, { "GBR", 0, 0, 1 }, { "", 0, 0, 1 },
    };
    for (const CentroidCase& c : cases) {
        float latitude = -1, longitude = -1;
        int32_t zoom = -1;
        QV_GetCountryCentroid(c.code, &latitude, &longitude, &zoom);
        EXPECT_FLOAT_EQ(latitude, c.latitude) << c.code;
        EXPECT_FLOAT_EQ(longitude, c.longitude) << c.code;
        EXPECT_EQ(zoom, c.zoom) << c.code;
    }
}

TEST(CountryCentroids, EveryFlagCodeHasAPlausibleCentre)
{
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            const char code[3] = { a, b, 0 };
            int32_t x, y, width, height;
            if (!QV_GetCountryFlagOffset(code, &x, &y, &width, &height))
                continue;
            float latitude = 0, longitude = 0;
            int32_t zoom = 0;
            QV_GetCountryCentroid(code, &latitude, &longitude, &zoom);
            EXPECT_TRUE(latitude != 0 || longitude != 0) << code;
            EXPECT_LE(std::abs(latitude), 90.0f) << code;
            EXPECT_LE(std::abs(longitude), 180.0f) << code;
            EXPECT_GE(zoom, 1) << code;
            EXPECT_LE(zoom, 14) << code;
        }
    }
}

}
