#include "NormalizePng.h"
#include "PngBuilder.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

namespace {

using testdevice::ReadDeviceFile;

// Offset of the first IDAT chunk's length field.
size_t DataChunkAt(const std::string& png) { return png.find("IDAT") - 4; }

std::string Replace(std::string png, size_t at, const std::string& bytes)
{
    png.replace(at, bytes.size(), bytes);
    return png;
}

} // namespace

TEST(NormalizePng, RewritesTheZlibHeaderAndTheDataCrcOnly)
{
    const std::string png = PngBuilder::Picture(9);
    const size_t at = DataChunkAt(png);
    ASSERT_EQ(uint8_t(png[at + 8]), 0x78);
    ASSERT_EQ(uint8_t(png[at + 9]), 0xDA);

    std::string out;
    ASSERT_EQ(NormalizePngBytes(png, out), kPngRewritten);
    ASSERT_EQ(out.size(), png.size());
    EXPECT_EQ(uint8_t(out[at + 8]), 0x78);
    EXPECT_EQ(uint8_t(out[at + 9]), 0x9C);
    EXPECT_EQ(out.substr(0, at + 8), png.substr(0, at + 8));
    // The rewritten copy is itself a valid picture whose header is already right.
    std::string again;
    EXPECT_EQ(NormalizePngBytes(out, again), kPngAlreadyNormal);
    const size_t dataLength = PngBuilder::Pixels(4, 4, 9).size();
    EXPECT_EQ(out.substr(at + 12 + dataLength), png.substr(at + 12 + dataLength));
}

struct RefusalCase {
    const char* name;
    std::string png;
    int32_t code;
};

class NormalizePngRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(NormalizePngRefusal, AnswersItsCode)
{
    std::string out = "untouched";
    EXPECT_EQ(NormalizePngBytes(GetParam().png, out), GetParam().code);
    EXPECT_EQ(out, "untouched");
}

std::vector<RefusalCase> RefusalCases()
{
    using B = PngBuilder;
    const std::string good = B::Picture(9);
    const size_t idat = DataChunkAt(good);
    const std::string tail = B::Chunk("IDAT", B::Pixels(4, 4, 9)) + B::Chunk("IEND", "");
    auto withHeader = [&](const std::string& header) {
        return B::Signature() + B::Chunk("IHDR", header) + tail;
    };
    return {
        { "sixty_bytes", good.substr(0, 60), kPngNotPng },
        { "no_signature", Replace(good, 0, "GIF89a"), kPngNotPng },
        { "first_chunk_not_header", B::Signature() + B::Chunk("tEXt", std::string(13, 'x')) + tail,
            kPngBadHeaderChunk },
        { "header_crc", B::Signature() + B::Chunk("IHDR", B::Header(4, 4, 8, 2), false) + tail, kPngHeaderCrc },
        { "zero_width", withHeader(B::Header(0, 4, 8, 2)), kPngBadSize },
        { "top_bit_height", withHeader(B::Header(4, 0x80000000u, 8, 2)), kPngBadSize },
        { "row_overflows", withHeader(B::Header(0x7FFFFFFFu, 1, 16, 6)), kPngBadSize },
        { "rows_overflow", withHeader(B::Header(0x01000000u, 0x100, 8, 6)), kPngBadSize },
        { "colour_type_5", withHeader(B::Header(4, 4, 8, 5)), kPngBadColourType },
        { "rgb_depth_4", withHeader(B::Header(4, 4, 4, 2)), kPngBadDepthOrDataCrc },
        { "palette_depth_16", withHeader(B::Header(4, 4, 16, 3)), kPngBadDepthOrDataCrc },
        { "data_crc", B::Signature() + B::Chunk("IHDR", B::Header(4, 4, 8, 2))
                + B::Chunk("IDAT", B::Pixels(4, 4, 9), false) + B::Chunk("IEND", ""),
            kPngBadDepthOrDataCrc },
        { "text_chunk_crc", B::Signature() + B::Chunk("IHDR", B::Header(4, 4, 8, 2))
                + B::Chunk("tEXt", std::string(30, 'c'), false) + tail,
            kPngTruncated },
        { "no_data_chunk", B::Signature() + B::Chunk("IHDR", B::Header(4, 4, 8, 2))
                + B::Chunk("tEXt", std::string(40, 'c')) + B::Chunk("IEND", ""),
            kPngTruncated },
        { "ends_inside_data", good.substr(0, idat + 20), kPngTruncated },
        // A length the file cannot hold is refused before anything is allocated for it.
        { "data_length_4gb", Replace(good, idat, B::Big32(0xFFFFFFF0u)), kPngTruncated },
        { "data_length_past_end", Replace(good, idat, B::Big32(0x7FFFFFFFu)), kPngTruncated },
        { "already_normal", B::Picture(6), kPngAlreadyNormal },
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, NormalizePngRefusal, testing::ValuesIn(RefusalCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NormalizePng, CopiesBetweenDeviceFilesAndLeavesARefusedDestinationEmpty)
{
    testdevice::MakeRoot();
    CreateDirectoryW(u"\\Temp", nullptr);
    const std::string png = PngBuilder::Picture(9);
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\Temp\\in.png", png));

    EXPECT_EQ(NormalizePng("\\Temp\\in.png", "\\Temp\\out.png"), kPngRewritten);
    std::string expected;
    ASSERT_EQ(NormalizePngBytes(png, expected), kPngRewritten);
    EXPECT_EQ(ReadDeviceFile(u"\\Temp\\out.png"), expected);

    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\Temp\\in.png", PngBuilder::Picture(6)));
    EXPECT_EQ(NormalizePng("\\Temp\\in.png", "\\Temp\\out.png"), kPngAlreadyNormal);
    EXPECT_EQ(ReadDeviceFile(u"\\Temp\\out.png"), "");

    EXPECT_EQ(NormalizePng("\\Temp\\missing.png", "\\Temp\\out.png"), kPngSourceUnreadable);
    EXPECT_EQ(NormalizePng("\\Temp\\in.png", "\\No Such Folder\\out.png"), kPngDestinationUnwritable);
}
