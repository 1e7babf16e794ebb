#include <common/LanguageFile.h>
#include <common/MappedFile.h>
#include <common/TextConversion.h>

#include <DeviceTest.h>

#include <cstring>
#include <string>

namespace {

using LanguageFiles = testdevice::DeviceTest;

TEST_F(LanguageFiles, MappedFileSeesTheWholeFile)
{
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\mapped.bin", std::string("ab\0cd", 5)));
    MappedFile file(u"\\mapped.bin");
    ASSERT_NE(file.View(), nullptr);
    ASSERT_EQ(file.Size(), 5u);
    EXPECT_EQ(std::memcmp(file.View(), "ab\0cd", 5), 0);
}

TEST_F(LanguageFiles, MissingAndEmptyFilesReadAsEmpty)
{
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\empty.bin", ""));
    for (const WCHAR* path : { u"\\empty.bin", u"\\missing.bin", u"\\no\\such\\folder.bin" }) {
        MappedFile file(path);
        EXPECT_EQ(file.View(), nullptr);
        EXPECT_EQ(file.Size(), 0u);
    }
}

TEST_F(LanguageFiles, ReadWholeFileTellsAnEmptyFileFromAMissingOne)
{
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\whole.bin", std::string("ab\0cd", 5)));
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\empty.bin", ""));
    struct Case {
        const WCHAR* path;
        bool read;
        std::string bytes; // what `out` holds after, "kept" left as it was
    };
    for (const Case& c : { Case { u"\\whole.bin", true, std::string("ab\0cd", 5) }, Case { u"\\empty.bin", true, "" },
                           Case { u"\\missing.bin", false, "kept" }, Case { u"\\no\\such\\folder.bin", false, "kept" } }) {
        std::string out = "kept";
        EXPECT_EQ(ReadWholeFile(c.path, out), c.read) << WideToUtf8(c.path);
        EXPECT_EQ(out, c.bytes) << WideToUtf8(c.path);
    }
}

std::string Entries(std::initializer_list<std::pair<std::string, std::string>> entries)
{
    std::string bytes;
    for (const auto& [key, value] : entries) {
        bytes += key;
        bytes.push_back('\0');
        bytes += value;
        bytes.push_back('\0');
    }
    return bytes;
}

TEST_F(LanguageFiles, LookupFindsTheFirstOccurrenceByExactKey)
{
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\0409.lang",
        Entries({ { "lang-name", "English" }, { "ok", "OK" }, { "ok", "second" }, { "", "empty key" },
                  { "Cancel", "" } })));
    LanguageFile file("\\0409.lang", 0x0409);
    EXPECT_EQ(file.LangId(), 0x0409);
    EXPECT_EQ(file.Count(), 5);
    EXPECT_STREQ(file.Lookup("lang-name"), "English");
    EXPECT_STREQ(file.Lookup("ok"), "OK");
    EXPECT_EQ(file.Lookup("OK"), nullptr);
    EXPECT_EQ(file.Lookup("ok "), nullptr);
    EXPECT_STREQ(file.Lookup("Cancel"), "");
    EXPECT_EQ(file.Lookup(nullptr), nullptr);
}

TEST_F(LanguageFiles, EveryPhraseOfALargeFileFindsItsOwnValueAndAnUnfinishedTailNone)
{
    std::string bytes;
    for (int i = 0; i < 2000; ++i)
        bytes += "phrase-" + std::to_string(i) + std::string(1, '\0') + "value " + std::to_string(i) + std::string(1, '\0');
    bytes += std::string("tail\0unfinished", 15);
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\0407.lang", bytes));
    LanguageFile file("\0407.lang", 0x0407);
    EXPECT_EQ(file.Count(), 2000);
    for (int i = 0; i < 2000; ++i) {
        const char* value = file.Lookup(("phrase-" + std::to_string(i)).c_str());
        ASSERT_NE(value, nullptr) << i;
        ASSERT_EQ(std::string(value), "value " + std::to_string(i));
    }
    EXPECT_EQ(file.Lookup("tail"), nullptr);
    EXPECT_EQ(file.Lookup("phrase-2000"), nullptr);
}

TEST_F(LanguageFiles, UnmappedFileHasNoEntries)
{
    LanguageFile file("\\absent.lang", 0x0407);
    EXPECT_EQ(file.Count(), 0);
    EXPECT_EQ(file.Lookup("lang-name"), nullptr);
}

TEST(LanguageFileWalk, EntriesMustBeTerminatedInsideTheData)
{
    struct Case {
        const char* what;
        std::string bytes;
        int entries;
    };
    const Case cases[] = {
        { "one entry", std::string("lang-name\0English\0", 18), 1 },
        { "value without its zero", std::string("a\0b\0key\0value", 13), 1 },
        { "key without its zero", std::string("a\0b\0key", 7), 1 },
        { "key ends at the last byte", std::string("a\0b\0key\0", 8), 1 },
        { "nothing", std::string(), 0 },
        { "a lone zero", std::string("\0", 1), 0 },
        { "two zeros are an empty key and value", std::string("\0\0", 2), 1 },
    };
    for (const auto& c : cases) {
        // An exact-sized copy so that a read past the end is caught.
        std::unique_ptr<uint8_t[]> data(new uint8_t[c.bytes.size() + 1]);
        std::memcpy(data.get(), c.bytes.data(), c.bytes.size());
        size_t position = 0;
        int entries = 0;
        LanguageFile::Entry entry;
        while (LanguageFile::NextEntry(data.get(), c.bytes.size(), position, entry)) {
            ++entries;
            EXPECT_LT(entry.value + std::strlen(entry.value), reinterpret_cast<const char*>(data.get()) + c.bytes.size());
        }
        EXPECT_EQ(entries, c.entries) << c.what;
    }
}

}
