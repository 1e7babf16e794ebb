#include "ControlFixture.h"
#include "PictureFolder.h"

#include <toolkit/FileBrowserList.h>
#include <toolkit/FileItem.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kPhotos = u"\\My Documents\\Photos";

std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// Close enough for a colour that went through JPEG and scaling.
bool Near(COLORREF seen, COLORREF wanted)
{
    auto near = [](int a, int b) { return std::abs(a - b) <= 40; };
    return near(GetRValue(seen), GetRValue(wanted)) && near(GetGValue(seen), GetGValue(wanted))
        && near(GetBValue(seen), GetBValue(wanted));
}

class FileBrowserTest : public ControlTest {
protected:
    FileBrowserTest()
    {
        picturefolder::Fill(kPhotos);
        list = std::make_unique<FileBrowserList>(host.hwnd());
        MoveWindow(list->hwnd(), 0, 0, 240, 320, TRUE);
        list->SetFolder(kPhotos);
    }

    void Reload()
    {
        list->Reload();
        UpdateWindow(list->hwnd());
        PlatformTest_RunUntilIdle();
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (auto& row : list->GetRows())
            names.push_back(Narrow(static_cast<FileItem&>(*row).Name()));
        return names;
    }
    int IndexOf(const std::string& name)
    {
        std::vector<std::string> names = Names();
        auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }
    FileItem& Row(int index) { return static_cast<FileItem&>(*list->GetRows()[static_cast<size_t>(index)]); }
    // Brings the row into view and gives the middle of it.
    POINT Middle(int index)
    {
        list->EnsureVisible(index);
        UpdateWindow(list->hwnd());
        PlatformTest_RunUntilIdle();
        RECT row = list->GetItemRect(index);
        return POINT { (row.left + row.right) / 2, (row.top + row.bottom) / 2 };
    }

    std::unique_ptr<FileBrowserList> list;
};

TEST_F(FileBrowserTest, ListsFoldersFirstThenFilesHidingHiddenAndDotFiles)
{
    struct Case {
        std::vector<std::u16string> filters;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        { {}, { "..", "Album", "beach.JPG", "broken.jpg", "flower.png", "logo.gif", "notes.txt", "photo.jpg.zip", "scan.bmp",
                "strip.png" } },
        // Lower-cased substrings: upper-case names match, and so does a name that only holds ".jpg".
        { { u"*.JPG" }, { "..", "Album", "beach.JPG", "broken.jpg", "photo.jpg.zip" } },
        { { u"*.png", u"*.gif" }, { "..", "Album", "flower.png", "logo.gif", "strip.png" } },
        { { u"*.doc" }, { "..", "Album" } },
    };
    for (const Case& c : cases) {
        list->ClearFilters();
        for (const std::u16string& filter : c.filters)
            list->AddFilter(filter);
        Reload();
        EXPECT_EQ(Names(), c.names) << c.filters.size() << " filters";
        EXPECT_EQ(list->Selection(), 0);
    }

    // The root has nothing above it; a folder that cannot be listed keeps only its way up.
    list->SetFolder(u"");
    Reload();
    ASSERT_FALSE(Names().empty());
    EXPECT_NE(Names().front(), "..");
    EXPECT_NE(IndexOf("My Documents"), -1);
    list->SetFolder(std::u16string(kPhotos) + u"\\Gone");
    Reload();
    EXPECT_EQ(Names(), std::vector<std::string> { ".." });
}

TEST_F(FileBrowserTest, PicturesShowTheirMiddleCoveringTheSquareAndOthersTheShellIcon)
{
    Reload();
    const int edge = ItemHeightForLines(2);
    const int small = GetSystemMetrics(SM_CXSMICON);
    struct Case {
        const char* name;
        bool thumbnail;
        COLORREF middle;
    };
    const Case cases[] = {
        { "beach.JPG", true, picturefolder::kJpegMiddle }, { "flower.png", true, picturefolder::kPngMiddle },
        { "logo.gif", true, picturefolder::kGifMiddle },   { "scan.bmp", true, picturefolder::kBmpMiddle },
        { "broken.jpg", false, 0 },                        { "strip.png", false, 0 },
        { "notes.txt", false, 0 },                         { "Album", false, 0 },
    };
    for (const Case& c : cases) {
        const int index = IndexOf(c.name);
        ASSERT_GE(index, 0) << c.name;
        const POINT middle = Middle(index);
        FileItem& row = Row(index);
        ASSERT_NE(row.Icon(), nullptr) << c.name;
        EXPECT_EQ(row.IconSize(), c.thumbnail ? edge : small) << c.name;
        EXPECT_GE(row.Height(), row.IconSize() + 2) << c.name;
        if (!c.thumbnail)
            continue;
        // The whole square is the picture's middle band: the outer bands are cut off, nothing shows through.
        const RECT rect = list->GetItemRect(index);
        const int centreX = rect.left + edge / 2;
        for (int dy : { -edge * 2 / 5, 0, edge * 2 / 5 }) {
            for (int dx : { -edge * 2 / 5, 0, edge * 2 / 5 }) {
                COLORREF seen = Pixel(list->hwnd(), centreX + dx, middle.y + dy);
                EXPECT_TRUE(Near(seen, c.middle)) << c.name << " at " << dx << "," << dy << ": " << std::hex << seen;
            }
        }
    }
}

TEST_F(FileBrowserTest, ThumbnailPlacementCoversTheSquareAndRefusesStrips)
{
    struct Case {
        uint64_t width, height;
        bool placed;
        RECT place;
    };
    const Case cases[] = {
        { 200, 100, true, { -20, 0, 60, 40 } },
        { 100, 200, true, { 0, -20, 40, 60 } },
        { 640, 480, true, { -6, 0, 46, 40 } },
        { 40, 40, true, { 0, 0, 40, 40 } },
        { 700, 100, true, { -120, 0, 160, 40 } },
        { 800, 100, false, {} },
        { 60000, 1, false, {} },
        { 1, 60000, false, {} },
        // A header may claim sizes whose product with the edge does not fit 32 bits.
        { 3000000000ull, 2000000000ull, true, { -10, 0, 50, 40 } },
        { 0, 100, false, {} },
        { 100, 0, false, {} },
    };
    for (const Case& c : cases) {
        std::optional<RECT> place = ThumbnailPlacement(c.width, c.height, 40);
        ASSERT_EQ(place.has_value(), c.placed) << c.width << "x" << c.height;
        if (place) {
            EXPECT_EQ(place->left, c.place.left) << c.width << "x" << c.height;
            EXPECT_EQ(place->top, c.place.top) << c.width << "x" << c.height;
            EXPECT_EQ(place->right, c.place.right) << c.width << "x" << c.height;
            EXPECT_EQ(place->bottom, c.place.bottom) << c.width << "x" << c.height;
        }
    }
}

TEST_F(FileBrowserTest, ATapSelectsADoubleTapOrEnterOpensAndDotDotLeadsUp)
{
    Reload();
    const std::u16string photos = kPhotos;
    int album = IndexOf("Album");
    POINT at = Middle(album);
    Tap(list->hwnd(), at.x, at.y);
    EXPECT_EQ(list->Selection(), album);
    EXPECT_EQ(list->Folder(), photos);

    DoubleTap(list->hwnd(), at.x, at.y);
    EXPECT_EQ(list->Folder(), photos + u"\\Album");
    EXPECT_EQ(Names(), (std::vector<std::string> { "..", "inside.png" }));
    EXPECT_EQ(list->Selection(), 0);

    SetFocus(list->hwnd());
    Press(VK_RETURN); // on ".."
    EXPECT_EQ(list->Folder(), photos);
    EXPECT_EQ(IndexOf("Album"), album);
    EXPECT_TRUE(host.commands.empty());

    // A file is the parent's business: the list's command, code 0, and no change of folder.
    int notes = IndexOf("notes.txt");
    at = Middle(notes);
    DoubleTap(list->hwnd(), at.x, at.y);
    EXPECT_EQ(list->Folder(), photos);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].id, GetDlgCtrlID(list->hwnd()));
    EXPECT_EQ(host.commands[0].control, list->hwnd());

    // The selected path, only when it fits whole.
    const std::u16string path = photos + u"\\notes.txt";
    WCHAR buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    size_t size = path.size();
    EXPECT_FALSE(list->GetSelectedPath(buffer, size));
    EXPECT_EQ(size, path.size() + 1);
    EXPECT_EQ(buffer[0], u'#');
    EXPECT_TRUE(list->GetSelectedPath(buffer, size));
    EXPECT_EQ(std::u16string(buffer), path);
}

}
